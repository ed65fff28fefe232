#pragma once

#include <QtPlugin>

class KovInterface;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoLayerInterface;

// Makes one layer of its kind for every new video display.
class VideoLayerFactoryInterface
{
public:
    virtual ~VideoLayerFactoryInterface() = default;
    // Null when no layer can be made; the display owns the result.
    virtual VideoLayerInterface* create(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display) = 0;
};

Q_DECLARE_INTERFACE(VideoLayerFactoryInterface, "com.ordex.Kov.VideoLayerFactoryInterface/1.0")
