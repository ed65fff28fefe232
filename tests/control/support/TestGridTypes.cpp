/*
 * Holds the grid-type catalogue as two lazily built static tables: the group texts and the types
 * that point into them by index. Each type gives its grid width and height in cells, its area
 * count and the rectangles of its larger areas in cell units. Every other cell of the grid is an
 * area of one cell. Both functions return references to function-local statics, so callers may
 * keep the references for the rest of the run.
 */
#include "TestGridTypes.h"

const QVector<const char*>& testGridTypeGroups()
{
    // Built once on the first call; C++ initialises function-local statics once even when several
    // threads call at once.
    static const QVector<const char*> groups = {"Standard layouts", "4x3 display and 16x9 cameras",
                                                "16x9 display and 4x3 cameras"};
    return groups;
}

const QVector<TestGridType>& testGridTypes()
{
    // Areas equal the larger rectangles plus the cells they leave free. For example, grid4x4c7 has
    // 16 cells, and its three 2x2 blocks cover 12 of them, leaving 4 single cells, so 3 + 4 = 7
    // areas. For grid8x8c16, one 7x7 block covers 49 of 64 cells, leaving 15, so 16 areas. An
    // empty list means every area is one cell, as in 2x2 with 4 areas.
    static const QVector<TestGridType> types = {
        {0, "layout.grid2x2c4", "2x2 grid, 4 cameras", 2, 2, 4, {}},
        {0, "layout.grid4x4c7", "4x4 grid, 7 cameras", 4, 4, 7, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}}},
        {0, "layout.grid4x4c8", "4x4 grid, 8 cameras", 4, 4, 8, {{0, 0, 3, 3}}},
        {0, "layout.grid4x4c8v2", "4x4 grid, 8 cameras", 4, 4, 8, {{0, 0, 3, 3}}},
        {0, "layout.grid3x3c9", "3x3 grid, 9 cameras", 3, 3, 9, {}},
        {0, "layout.grid4x4c10", "4x4 grid, 10 cameras", 4, 4, 10, {{0, 0, 2, 2}, {2, 0, 2, 2}}},
        {0, "layout.grid4x4c13", "4x4 grid, 13 cameras", 4, 4, 13, {{1, 1, 2, 2}}},
        {0, "layout.grid4x4c16", "4x4 grid, 16 cameras", 4, 4, 16, {}},
        {0, "layout.grid8x8c16", "8x8 grid, 16 cameras", 8, 8, 16, {{0, 0, 7, 7}}},
        {0, "layout.grid8x8c19", "8x8 grid, 19 cameras", 8, 8, 19, {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}}},
        {0, "layout.grid5x5c25", "5x5 grid, 25 cameras", 5, 5, 25, {}},
        {0, "layout.grid8x8c34", "8x8 grid, 34 cameras", 8, 8, 34, {{0, 0, 4, 4}, {4, 0, 4, 4}}},
        {0, "layout.grid6x6c36", "6x6 grid, 36 cameras", 6, 6, 36, {}},
        {0, "layout.grid7x7c49", "7x7 grid, 49 cameras", 7, 7, 49, {}},
        {0, "layout.grid8x8c49", "8x8 grid, 49 cameras", 8, 8, 49, {{2, 2, 4, 4}}},
        {0, "layout.grid8x8c49v2", "8x8 grid, 49 cameras", 8, 8, 49, {{0, 0, 4, 4}}},
        {0, "layout.grid8x8c64", "8x8 grid, 64 cameras", 8, 8, 64, {}},
        {1, "layout.grid4x3c5", "4x5 grid, 5 cameras", 4, 5, 5, {{0, 0, 4, 4}}},
        {1, "layout.grid4x5c8", "4x5 grid, 8 cameras", 4, 5, 8, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}}},
        {1, "layout.grid3x4c12", "3x4 grid, 12 cameras", 3, 4, 12, {}},
        {1, "layout.grid4x5c20", "4x5 grid, 20 cameras", 4, 5, 20, {}},
        {1, "layout.grid5x7c35", "5x7 grid, 35 cameras", 5, 7, 35, {}},
        {1, "layout.grid7x9c63", "7x9 grid, 63 cameras", 7, 9, 63, {}},
        {2, "layout.grid5x4c5", "5x4 grid, 5 cameras", 5, 4, 5, {{0, 0, 4, 4}}},
        {2, "layout.grid5x4c8", "5x4 grid, 8 cameras", 5, 4, 8, {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}}},
        {2, "layout.grid4x3c12", "4x3 grid, 12 cameras", 4, 3, 12, {}},
        {2, "layout.grid5x4c20", "5x4 grid, 20 cameras", 5, 4, 20, {}},
        {2, "layout.grid7x5c35", "7x5 grid, 35 cameras", 7, 5, 35, {}},
        {2, "layout.grid9x7c63", "9x7 grid, 63 cameras", 9, 7, 63, {}},
    };
    // The group field of each entry is 0, 1 or 2, matching the three texts above.
    return types;
}
