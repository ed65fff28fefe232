#pragma once

#include <QStringList>
#include <QVariantHash>
#include <QtPlugin>

class GridLayoutSettingsInterfaceEx;
class KovInterface;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoLayerFactoryInterface;
class VideoRendererFactoryInterface;

// Turns grid widgets into video displays: keeps the renderer factories (by
// index) and the layer factories (by order key), and the one thread on which
// every display does its timed work. Used in the GUI thread.
class VideoDisplayFactoryInterface
{
public:
    virtual ~VideoDisplayFactoryInterface() = default;

    // Takes ownership; the same factory twice is kept once.
    virtual void addRenderer(VideoRendererFactoryInterface* factory) = 0;
    // Takes ownership; lower keys give lower layers.
    virtual void addLayerFactory(int key, VideoLayerFactoryInterface* factory) = 0;
    virtual QStringList rendererNames() = 0;
    virtual void setDefaultRenderer(int renderer) = 0;
    virtual int defaultRenderer() = 0;
    // A new display over the widget, owned by the caller; null for a renderer
    // index outside the registered renderers.
    virtual VideoDisplayInterfaceEx* createDisplay(KovInterface* kov, int renderer, GridLayoutSettingsInterfaceEx* layout,
                                                   QWidget* widget, const QVariantHash& context) = 0;
};

Q_DECLARE_INTERFACE(VideoDisplayFactoryInterface, "com.ordex.Kov.VideoDisplayFactoryInterface/1.0")
