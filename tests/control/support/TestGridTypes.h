#pragma once

#include <QRect>
#include <QVector>

// The built-in grid types of the layout catalogue as the product defines
// them, for the tests of the catalogue file and of the layout manager.
struct TestGridType
{
    int group; // index into testGridTypeGroups()
    const char* id;
    const char* text;
    int w;
    int h;
    int areas;
    QVector<QRect> larger; // the areas of more than one cell, in row order
};

// The three group texts, in catalogue order.
const QVector<const char*>& testGridTypeGroups();
// The 29 types, in catalogue order.
const QVector<TestGridType>& testGridTypes();
