#pragma once

#include <QList>
#include <QtPlugin>

class IfFrame;
class IfTaskScheduler;
class QAction;
class QEvent;
class QPoint;

// One layer of a video display's stack. The display owns its layers and
// drives them in stack order (bottom first), except for events, which the
// top layer sees first. Everything but event and contextActions runs in the
// display thread with the display mutex held. The slot order is binding.
class VideoLayerInterface
{
public:
    virtual ~VideoLayerInterface() = default;
    // GUI thread; true consumes the event.
    virtual bool event(QEvent* event) = 0;
    // GUI thread; the entries this layer adds to the cell menu for the
    // widget position and the item under it.
    virtual QList<QAction*> contextActions(const QPoint& pos, int item) = 0;
    // Once, when the display starts, with its renderer current; the
    // scheduler of the display thread, for the layer's own callbacks.
    virtual void initialize(IfTaskScheduler* scheduler) = 0;
    // Every frame a channel helper delivers for the item: a picture
    // (format 0) or a status text (format 20).
    virtual void frameReceived(int item, IfFrame* frame) = 0;
    virtual void paint() = 0;
    // After the item rectangles changed.
    virtual void geometryChanged() = 0;
    // After the items were made anew.
    virtual void rebuild() = 0;
    // When the display stops, with its renderer current: drop textures.
    virtual void clear() = 0;
};

Q_DECLARE_INTERFACE(VideoLayerInterface, "com.ordex.Kov.VideoLayerInterface/1.0")
