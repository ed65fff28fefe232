#pragma once

#include "StreamValue.h"

#include <QList>
#include <QVariant>

class FuzzRandom;

// Random stored values of every kind the settings-file check reads, nested
// up to its bound, each streamed by Qt's own writer: the containers' headers
// are Qt's too, only the entries are put together here, so that the place of
// every value in the bytes is known.
class StreamValueGenerator
{
public:
    explicit StreamValueGenerator(FuzzRandom& random);

    StreamValue value(VariantStreamCheck::Format format);
    // A panorama picture as the creator stores it: 32-bit pixels, small.
    StreamValue panorama();
    // One value of a kind that holds no others.
    QVariant leaf();

    static QByteArray streamed(const QVariant& value, VariantStreamCheck::Format format);

private:
    void append(StreamValue& out, int level, int deepest, bool toTheBound);
    void appendLeaf(StreamValue& out, const QVariant& value);
    QString text();
    QDateTime dateTime();

    FuzzRandom& m_random;
    QList<QByteArray> m_zones;
};
