#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class IfNotify;
class QAction;
class QEvent;
class QPoint;

// The video display as the hosting grid widget sees it. The slot order is
// binding.
class VideoDisplayInterface
{
public:
    virtual ~VideoDisplayInterface() = default;
    // Starts drawing in the display thread and waits until it runs.
    virtual bool start() = 0;
    // The widget's size in pixels; the items follow at the next tick.
    virtual void setSize(const QSize& size) = 0;
    // Offers a widget event to the layers, top layer first.
    virtual bool event(QEvent* event) = 0;
    virtual QList<QRect> areaRects() = 0;
    // The layers' cell menu entries, bottom layer first.
    virtual QList<QAction*> contextActions(const QPoint& pos, int item) = 0;
    // Notified in the display thread after the items were made anew.
    virtual IfNotify* rebuiltNotify() = 0;
    // Notified in the display thread after the item rectangles changed.
    virtual IfNotify* geometryNotify() = 0;
};
