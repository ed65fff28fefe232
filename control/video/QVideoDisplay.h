#pragma once

#include "QContextData.h"
#include "QCoreCallback.h"
#include "QCoreFunction.h"
#include "QNotify.h"
#include "QVideoChannelHelperObserver.h"
#include "QVideoRedraw.h"
#include "VideoDisplayInterfaceEx.h"

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QVariantHash>

#include <atomic>
#include <memory>
#include <vector>

class GridLayoutSettingsInterface;
class KovInterface;
class QCoreTask;
class QCoreTaskScheduler;
class QThread;
class QVideoChannelHelper;
class QVideoValueAnimator;
class QWidget;

// The model and render loop of one grid widget: one item per layout area,
// each video item fed by a channel helper, a stack of layers that turn
// frames into pixels, and a fixed-rate tick in the display thread that
// presents what the tick before drew and, when anything shown changed (a new
// picture, an animation, an input, a new size or layout, an expose), clears
// and lets the layers paint; otherwise the screen keeps its picture. Layout
// changes only set a flag; the next tick makes the items anew. The GL
// context is used in the display thread only, from start to the stop.
// Intervals are measured on the monotonic clock: setting the wall clock
// neither stalls nor rushes the ticks.
class QVideoDisplay : public QObject, public QVideoChannelHelperObserver, public VideoDisplayInterfaceEx
{
    Q_OBJECT
    Q_INTERFACES(VideoDisplayInterfaceEx)
    Q_DISABLE_COPY(QVideoDisplay)

public:
    // Takes ownership of the renderer. Nothing runs before start.
    QVideoDisplay(KovInterface* kov, QCoreTaskScheduler* scheduler, VideoRendererInterface* renderer,
                  GridLayoutSettingsInterface* layoutSettings, QWidget* widget, const QVariantHash& context);
    // Stops in the display thread and waits; then deletes the layers and the
    // renderer.
    ~QVideoDisplay() override;

    // How the owner lets the display go. A layer may be handling input in an
    // event loop of its own (a drag), further up the stack, and goes on
    // using itself and the display once that loop returns: then the display
    // stops now, so that the widget's next display can take the GL context,
    // ends that input walk, and deletes itself when the walk returns.
    // Otherwise it is deleted at once.
    void dispose();

    // On top of the stack, owned; false for null.
    bool addLayer(VideoLayerInterface* layer);

    void onChannelFrame(IfFrame* frame, int stream, int item) override;

    bool start() override;
    void setSize(const QSize& size) override;
    // Input a widget hands to its display's layers; whatever else reaches
    // a layer or the display is addressed to that object itself.
    static bool isInputEvent(const QEvent* event);

    bool event(QEvent* event) override;
    QList<QRect> areaRects() override;
    QList<QAction*> contextActions(const QPoint& pos, int item) override;
    IfNotify* rebuiltNotify() override { return &m_rebuiltNotify; }
    IfNotify* geometryNotify() override { return &m_geometryNotify; }

    bool isGuiThread() override;
    bool isRenderThread() override;
    int layerCount() override { return int(m_layers.size()); }
    VideoLayerInterface* layer(int index) override;
    VideoRendererInterface* renderer() override { return m_renderer; }
    GridLayoutSettingsInterface* layoutSettings() override { return m_layoutSettings; }
    const qint64* animationClock() override { return &m_animationClock; }
    QMutex* mutex() override { return &m_mutex; }
    QSize size() override { return m_size; }
    int itemCount() override { return int(m_items.size()); }
    QList<int> videoItems() override { return m_videoItems; }
    QList<int> visibleItems() override { return m_visibleItems; }
    QRect itemRect(int item) override;
    QString itemView(int item) override;
    bool hasItemChannel(int item) override;
    bool itemChannel(int item, IfVideoChannel** out) override;
    bool isItemArchive(int item) override;
    bool isItemWaiting(int item) override;
    int itemStreamCount(int item) override;
    QSize gridSize() override { return m_gridSize; }
    QRect itemGridRect(int item) override;
    QRect cellRect(const QRect& cells) override;
    double itemOpacity(int item) override;
    int indexAt(const QPoint& pos) override;
    bool isAdminMode() override { return m_adminMode; }
    InputContext inputContext() override { return m_inputContext; }

    // The refresh interval in milliseconds and the number of ticks due since
    // the start; for tests and benchmarks.
    int refreshInterval() const { return m_refreshInterval; }
    qint64 tickCount() const { return m_tickCount; }
    bool isStarted() const { return m_started; }
    // The ticks that drew (and will present) a picture; under mutex().
    qint64 drawnFrames() const { return m_drawnFrames; }
    // The picture is out of date (the widget was exposed, say): the next
    // tick draws it whole. Any thread.
    void redraw() { m_redraw.request(); }

public slots:
    void onInputContextChanged(InputContext context);
    void onViewChanged(int area, const QString& view);
    void onStreamChanged(int area, int stream);
    void onContextChanged(int area);
    void onGridChanged();
    void onAdminMode(bool adminMode);
    void onZoomChanged(int area, const QRect& zoom);

private:
    struct Item;

    bool startProcedure();
    // Runs the stop procedure in the display thread, once.
    void stop();
    bool stopProcedure();
    void tick();
    void relayout();
    void rebuild();
    // Sends every item's stream the size its cell needs now.
    void resubscribe();
    // The picture size that gives the cell of `item` about one picture pixel
    // per screen pixel with the area's digital zoom.
    QSize subscriptionSize(int item) const;
    void dropItems();
    void onWaitingChanged(int item);
    void updateWaiting(int item);
    bool inRange(int item) const { return item >= 0 && item < int(m_items.size()); }

    KovInterface* m_kov;
    QMutex m_mutex{QMutex::Recursive};
    QWidget* m_widget;
    QThread* m_guiThread;
    QThread* m_renderThread = nullptr;
    QColor m_background;
    QContextData m_context;
    bool m_started = false;
    bool m_stopped = false;
    // Input walks under way in the GUI thread, and whether the owner let
    // the display go during one.
    int m_inputWalks = 0;
    bool m_disposed = false;
    bool m_adminMode = false;
    InputContext m_inputContext = InputContextDefault;
    std::unique_ptr<QCoreTask> m_refreshTask;
    QNotify m_rebuiltNotify;
    QNotify m_geometryNotify;
    QCoreFunction m_call;
    std::unique_ptr<QCoreCallback> m_streamCallbacks;
    VideoRendererInterface* m_renderer;
    QCoreTaskScheduler* m_scheduler;
    GridLayoutSettingsInterface* m_layoutSettings;
    std::vector<VideoLayerInterface*> m_layers;
    int m_spacing = 1;
    QSize m_size;
    QSize m_gridSize;
    QList<int> m_videoItems;
    QList<int> m_visibleItems;
    std::vector<std::unique_ptr<Item>> m_items;
    // Set by the layout's signals in the GUI thread, taken by the display
    // thread before it reads the layout.
    std::atomic<bool> m_rebuildNeeded{false};
    bool m_relayoutNeeded = false;
    // An area's zoom changed (layout signal, any thread): the next tick
    // sends the subscription sizes again.
    std::atomic<bool> m_zoomNeeded{false};
    int m_refreshInterval = 17;
    // Monotonic milliseconds (QCoreClock) of the start procedure.
    qint64 m_startTime = 0;
    qint64 m_tickCount = 0;
    qint64 m_animationClock = 0;
    QVideoRedraw m_redraw{&m_animationClock};
    // The clock when a tick last drew, and whether that picture still waits
    // for its present.
    qint64 m_drawnAt = -1;
    bool m_presentPending = false;
    qint64 m_drawnFrames = 0;
};
