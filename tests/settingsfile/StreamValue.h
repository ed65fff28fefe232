#pragma once

#include "VariantStreamCheck.h"

#include <QByteArray>
#include <QVector>

// One stored value as Qt's writer streams it, with what a mutation needs to
// know of its shape: where each value in it lies, and where the counts of
// its containers and the lengths of its strings and byte arrays are.
struct StreamValue
{
    struct Span
    {
        int begin = 0;
        int end = 0;
    };

    QByteArray bytes;
    VariantStreamCheck::Format format = VariantStreamCheck::Format::Qt4;
    // A panorama picture, stored where the program stores one.
    bool panorama = false;
    // Every value in it, the whole first.
    QVector<Span> values;
    QVector<int> counts;
    // Length words of UTF-16 strings (keys, texts, zone names) and of byte
    // arrays.
    QVector<int> texts;
    QVector<int> blocks;
};
