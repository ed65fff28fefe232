#pragma once

#include "QCoreTaskScheduler.h"
#include "VideoDisplayFactoryInterface.h"

#include <QList>
#include <QObject>

#include <map>

class VideoRendererInterface;

// The root's video display factory: the registries of renderer factories (by
// index, in registration order) and layer factories (by order key), and the
// display thread, one task-scheduler thread on which every video display does
// its timed work and all its drawing. Used in the GUI thread.
class QVideoDisplayFactory : public QObject, public VideoDisplayFactoryInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoDisplayFactoryInterface)
    Q_DISABLE_COPY(QVideoDisplayFactory)

public:
    // Starts the display thread at the inherited priority.
    QVideoDisplayFactory();
    // Drops the tasks still queued, stops the display thread and waits for it.
    ~QVideoDisplayFactory() override;

    void addRenderer(VideoRendererFactoryInterface* factory) override;
    void addLayerFactory(int key, VideoLayerFactoryInterface* factory) override;
    QStringList rendererNames() override;
    int defaultRenderer() override;
    VideoDisplayInterfaceEx* createDisplay(KovInterface* kov, int renderer, GridLayoutSettingsInterfaceEx* layout,
                                           QWidget* widget, const QVariantHash& context) override;

    // The second set-up step, once the root's managers exist: the display
    // thread takes the priority of the start option "videoThreadPriority".
    void init(KovInterface* kov);
    // Deletes every renderer factory, then every layer factory.
    void deleteFactories();

    // The layer factories in the order a display gets their layers: by
    // ascending key, the last registered first among equal keys.
    QList<VideoLayerFactoryInterface*> layerFactories() const;
    // The renderer of factory `index` for the widget. A GL widget's context
    // moves to the display thread, which alone draws with it from now on:
    // released here in the GUI thread, then handed over. The renderer's
    // doneCurrent, in the display thread, hands it back. Null for an index
    // out of range or a widget the factory cannot serve.
    VideoRendererInterface* createRenderer(int index, QWidget* widget);
    QCoreTaskScheduler* displayThread() { return &m_displayThread; }

public slots:
    // Indexes outside the renderers are ignored; any other one is announced,
    // also when it does not change. Nothing is stored.
    void setDefaultRenderer(int renderer) override;

signals:
    void defaultRendererChanged(int renderer);

private:
    int m_defaultRenderer = -1;
    QCoreTaskScheduler m_displayThread;
    QList<VideoRendererFactoryInterface*> m_renderers;
    std::multimap<int, VideoLayerFactoryInterface*> m_layerFactories;
};
