#pragma once

#include "InputContext.h"
#include "VideoDisplayInterface.h"

#include <QString>
#include <QtPlugin>

class GridLayoutSettingsInterface;
class IfVideoChannel;
class QMutex;
class VideoLayerInterface;
class VideoRendererInterface;

// The video display as its layers see it: the items (one per layout area),
// their geometry and state, the renderer and the animation clock. The item
// getters take no lock; callers outside the display thread hold mutex().
// The slot order is binding.
class VideoDisplayInterfaceEx : public VideoDisplayInterface
{
public:
    virtual bool isGuiThread() = 0;
    virtual bool isRenderThread() = 0;
    virtual int layerCount() = 0;
    // Null outside the stack.
    virtual VideoLayerInterface* layer(int index) = 0;
    virtual VideoRendererInterface* renderer() = 0;
    virtual GridLayoutSettingsInterface* layoutSettings() = 0;
    // The tick clock every animation of the display reads.
    virtual const qint64* animationClock() = 0;
    virtual QMutex* mutex() = 0;
    virtual QSize size() = 0;
    virtual int itemCount() = 0;
    // Items whose view resolved to a video channel.
    virtual QList<int> videoItems() = 0;
    // Items whose area is not empty.
    virtual QList<int> visibleItems() = 0;
    virtual QRect itemRect(int item) = 0;
    virtual QString itemView(int item) = 0;
    virtual bool hasItemChannel(int item) = 0;
    // The item's channel with one reference for the caller.
    virtual bool itemChannel(int item, IfVideoChannel** out) = 0;
    virtual bool isItemArchive(int item) = 0;
    virtual bool isItemWaiting(int item) = 0;
    // -1 without a channel.
    virtual int itemStreamCount(int item) = 0;
    virtual QSize gridSize() = 0;
    virtual QRect itemGridRect(int item) = 0;
    // The pixel rectangle of a rectangle of grid cells.
    virtual QRect cellRect(const QRect& cells) = 0;
    virtual double itemOpacity(int item) = 0;
    virtual int indexAt(const QPoint& pos) = 0;
    virtual bool isAdminMode() = 0;
    virtual InputContext inputContext() = 0;
};

Q_DECLARE_INTERFACE(VideoDisplayInterfaceEx, "com.ordex.Kov.VideoDisplayInterfaceEx/1.0")
