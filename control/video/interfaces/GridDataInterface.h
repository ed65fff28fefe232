#pragma once

#include <QIcon>
#include <QList>
#include <QRect>
#include <QSize>
#include <QtPlugin>

// The geometry of one grid layout: columns x rows cells and the areas placed
// on them, each a rectangle in whole cells kept at the index of its top-left
// cell (row * columns + column). A null entry: no area begins at that cell.
// Knows nothing of pixels. The slot order is binding.
class GridDataInterface
{
public:
    virtual ~GridDataInterface() = default;

    // Copies size and areas of the other grid; a null pointer changes nothing.
    virtual void assign(GridDataInterface* other) = 0;
    // Width: columns, height: rows.
    virtual const QSize& size() const = 0;
    // One entry per cell index, null entries included.
    virtual const QList<QRect>& rects() const = 0;
    // The outline picture of the grid.
    virtual QIcon icon() = 0;
    // Whether setRect with the same arguments would be accepted.
    virtual bool checkRect(int index, const QRect& rect) = 0;
    // Changes one area: it may swallow whole areas, never part of one; the
    // cells it gives up become areas of one cell.
    virtual bool setRect(int index, const QRect& rect) = 0;
};

Q_DECLARE_INTERFACE(GridDataInterface, "com.ordex.Kov.GridDataInterface/1.0")
