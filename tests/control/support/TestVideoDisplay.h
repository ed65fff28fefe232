/*
 * Implements the display interface over plain public fields that a test fills in. items holds each
 * tile's rectangle, view name, channel, grid cell and archive or waiting flags, and the queries
 * read straight from it. Out-of-range item indices yield empty or false values instead of failing.
 * setGrid rebuilds items as equal cells from the current displaySize and grid, so displaySize must
 * be set before calling it. Both thread checks answer true and there are no layers, so everything
 * runs in the test's thread.
 */
#pragma once

#include "IfVideoChannel.h"
#include "VideoDisplayInterfaceEx.h"

#include <QMutex>
#include <QRect>
#include <QVector>

// A display model a test sets up by hand: items with rectangles, views and
// channels, a grid, a size and a tick clock the test advances itself, so a
// layer can be driven call by call in one thread.
class TestVideoDisplay : public VideoDisplayInterfaceEx
{
public:
    // One tile. A null rect makes it count as hidden, and a non-null channel makes it count as
    // video.
    struct Item
    {
        QRect rect;
        QString view;
        IfVideoChannel* channel = nullptr; // not owned
        QRect gridRect;
        bool archive = false;
        bool waiting = false;
    };

    bool start() override { return true; }
    void setSize(const QSize& size) override { displaySize = size; }
    bool event(QEvent*) override { return false; }
    // One rectangle per item, hidden ones included, in item order.
    QList<QRect> areaRects() override
    {
        QList<QRect> out;
        for (const Item& item : items)
            out << item.rect;
        return out;
    }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    // No notifiers exist, so callers get null from both.
    IfNotify* rebuiltNotify() override { return nullptr; }
    IfNotify* geometryNotify() override { return nullptr; }

    bool isGuiThread() override { return true; }
    bool isRenderThread() override { return true; }
    int layerCount() override { return 0; }
    VideoLayerInterface* layer(int) override { return nullptr; }
    VideoRendererInterface* renderer() override { return rendererPtr; }
    GridLayoutSettingsInterface* layoutSettings() override { return layout; }
    // Returns the address of ticks, so whoever reads through it sees each value the test sets.
    const qint64* animationClock() override { return &ticks; }
    QMutex* mutex() override { return &lock; }
    QSize size() override { return displaySize; }
    int itemCount() override { return items.size(); }
    QList<int> videoItems() override
    {
        QList<int> out;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].channel)
                out << i;
        return out;
    }
    // Visible means only a non-null rect; the rect is not checked against the display size.
    QList<int> visibleItems() override
    {
        QList<int> out;
        for (int i = 0; i < items.size(); ++i)
            if (!items[i].rect.isNull())
                out << i;
        return out;
    }
    QRect itemRect(int item) override { return in(item) ? items[item].rect : QRect(); }
    QString itemView(int item) override { return in(item) ? items[item].view : QString(); }
    bool hasItemChannel(int item) override { return in(item) && items[item].channel; }
    // Gives the caller a reference of its own on the channel to release. False for a bad index, a
    // null out or an item without a channel.
    bool itemChannel(int item, IfVideoChannel** out) override
    {
        if (!out || !hasItemChannel(item))
            return false;
        *out = items[item].channel;
        (*out)->incRef();
        return true;
    }
    bool isItemArchive(int item) override { return in(item) && items[item].archive; }
    bool isItemWaiting(int item) override { return in(item) && items[item].waiting; }
    // -1 for an out-of-range index or an item without a channel.
    int itemStreamCount(int item) override { return hasItemChannel(item) ? items[item].channel->streamCount() : -1; }
    QSize gridSize() override { return grid; }
    QRect itemGridRect(int item) override { return in(item) ? items[item].gridRect : QRect(); }
    // Cells of equal size, no spacing.
    QRect cellRect(const QRect& cells) override
    {
        // A null cells rect or a grid with a zero side gives an empty rect; this also keeps the
        // divisions below from dividing by zero.
        if (cells.isNull() || grid.isEmpty())
            return QRect();
        // Integer division: 1280x960 over a 3x3 grid gives 426x320 cells. Cell (2,2) then spans x
        // 852..1277 and y 640..959, leaving the display's last 2 px of width uncovered.
        const int w = displaySize.width() / grid.width();
        const int h = displaySize.height() / grid.height();
        return QRect(cells.x() * w, cells.y() * h, cells.width() * w, cells.height() * h);
    }
    // Every valid item is fully opaque.
    double itemOpacity(int item) override { return in(item) ? 1.0 : 0.0; }
    // Returns the first item, in index order, whose non-null rect contains the point; -1 when none
    // does.
    int indexAt(const QPoint& pos) override
    {
        for (int i = 0; i < items.size(); ++i)
            if (!items[i].rect.isNull() && items[i].rect.contains(pos))
                return i;
        return -1;
    }
    bool isAdminMode() override { return admin; }
    InputContext inputContext() override { return context; }

    // Items of a columns x rows grid over the display size.
    void setGrid(int columns, int rows)
    {
        // Replaces all items, so any views, channels or flags set earlier are lost.
        grid = QSize(columns, rows);
        items.clear();
        // Row-major order: the item index is y * columns + x, so in a 2x2 grid item 2 is the
        // bottom-left cell.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                Item item;
                item.gridRect = QRect(x, y, 1, 1);
                item.rect = cellRect(item.gridRect);
                items << item;
            }
    }

    QVector<Item> items;
    // setGrid uses whatever size this holds at the moment it is called.
    QSize displaySize{1280, 960};
    QSize grid;
    qint64 ticks = 0;
    bool admin = false;
    InputContext context = InputContextDefault;
    // Both are null until a test sets them, and are returned as they are.
    VideoRendererInterface* rendererPtr = nullptr;
    GridLayoutSettingsInterface* layout = nullptr;
    // Recursive, so the thread already holding it may lock it again.
    QMutex lock{QMutex::Recursive};

private:
    bool in(int item) const { return item >= 0 && item < items.size(); }
};
