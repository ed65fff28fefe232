#include "QVideoDisplay.h"

#include "ChannelAddress.h"
#include "CmdLineInterface.h"
#include "GridLayoutSettingsInterface.h"
#include "IfApp.h"
#include "IfFrame.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "KovInterface.h"
#include "QAdminManager.h"
#include "QCoreClock.h"
#include "QCoreTask.h"
#include "QCoreTaskScheduler.h"
#include "QInputDeviceContext.h"
#include "QVideoChannelHelper.h"
#include "QVideoValueAnimator.h"
#include "VideoLayerInterface.h"
#include "VideoRendererInterface.h"

#include <QEvent>
#include <QMutexLocker>
#include <QThread>
#include <QWidget>

namespace {

constexpr int kDefaultRefreshInterval = 17;
// Every rebuilt item fades in from 0.4 to 1.0 in thirty ticks.
constexpr double kFadeFrom = 0.4;
constexpr double kFadeTo = 1.0;
constexpr double kFadeSpeed = 0.02;
// The zoom rectangle of an area is in 1/10000 of the picture, as the camera
// layer draws it.
constexpr qint64 kDisplayZoomUnits = 10000;
// The largest side a stream subscription asks for.
constexpr qint64 kDisplayMaxRequest = 65535;

// The side a cell of `cell` pixels needs when it shows `shown` zoom units of
// the picture: enlarged so that the part shown keeps about one picture pixel
// per screen pixel.
int displayZoomedSide(int cell, int shown)
{
    if (cell <= 0 || shown <= 0 || shown >= kDisplayZoomUnits)
        return cell;
    const qint64 side = (qint64(cell) * kDisplayZoomUnits + shown - 1) / shown;
    return int(qMin(side, kDisplayMaxRequest));
}

} // namespace

struct QVideoDisplay::Item
{
    explicit Item(const qint64* clock) : opacity(clock) {}
    ~Item()
    {
        if (channel)
            channel->decRef();
    }
    Q_DISABLE_COPY(Item)

    IfVideoStream* videoStream() const { return channel ? channel->stream(stream) : nullptr; }

    bool isArchive = false;
    bool waiting = false;
    int stream = 0;
    QRect rect;
    QRect gridRect;
    QString view;
    QContextData context;
    QVideoValueAnimator opacity;
    // One reference.
    IfVideoChannel* channel = nullptr;
    std::unique_ptr<QVideoChannelHelper> helper;
};

QVideoDisplay::QVideoDisplay(KovInterface* kov, QCoreTaskScheduler* scheduler, VideoRendererInterface* renderer,
                             GridLayoutSettingsInterface* layoutSettings, QWidget* widget,
                             const QVariantHash& context)
    : m_kov(kov), m_widget(widget), m_guiThread(QThread::currentThread()), m_context(context), m_call(scheduler),
      m_renderer(renderer), m_scheduler(scheduler), m_layoutSettings(layoutSettings)
{
    if (m_widget)
        m_background = m_widget->palette().color(m_widget->backgroundRole());
    if (CmdLineInterface* cmdLine = m_kov ? m_kov->cmdLine() : nullptr) {
        bool ok = false;
        const int interval = cmdLine->value(QStringLiteral("refreshInterval"), kDefaultRefreshInterval).toInt(&ok);
        // A tick needs time to pass between two runs.
        m_refreshInterval = ok && interval > 0 ? interval : kDefaultRefreshInterval;
    }
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr) {
        m_adminMode = admin->isLoggedIn();
        connect(admin, &QAdminManager::loginChanged, this, &QVideoDisplay::onAdminMode, Qt::DirectConnection);
    }
    if (QInputDeviceContext* input = m_kov ? m_kov->input() : nullptr) {
        m_inputContext = input->context();
        connect(input, &QInputDeviceContext::contextChanged, this, &QVideoDisplay::onInputContextChanged,
                Qt::DirectConnection);
    }
    if (auto* layout = dynamic_cast<QObject*>(m_layoutSettings)) {
        connect(layout, SIGNAL(streamChanged(int,int)), this, SLOT(onStreamChanged(int,int)), Qt::DirectConnection);
        connect(layout, SIGNAL(gridChanged()), this, SLOT(onGridChanged()), Qt::DirectConnection);
        connect(layout, SIGNAL(viewChanged(int,QString)), this, SLOT(onViewChanged(int,QString)),
                Qt::DirectConnection);
        connect(layout, SIGNAL(contextChanged(int)), this, SLOT(onContextChanged(int)), Qt::DirectConnection);
        connect(layout, SIGNAL(zoomChanged(int,QRect)), this, SLOT(onZoomChanged(int,QRect)), Qt::DirectConnection);
    }
    m_refreshTask = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(m_scheduler));
    m_refreshTask->setMethod(this, &QVideoDisplay::tick);
    m_streamCallbacks = std::make_unique<QCoreCallback>(m_scheduler);
}

QVideoDisplay::~QVideoDisplay()
{
    stop();
    m_refreshTask.reset();
    m_streamCallbacks.reset();
    for (VideoLayerInterface* layer : m_layers)
        delete layer;
    m_layers.clear();
    delete m_renderer;
    m_renderer = nullptr;
    m_items.clear();
}

void QVideoDisplay::dispose()
{
    if (m_inputWalks == 0) {
        delete this;
        return;
    }
    m_disposed = true;
    stop();
}

void QVideoDisplay::stop()
{
    // A second stop procedure would hand back a GL context that the
    // widget's next display holds by then.
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_scheduler && m_scheduler->isRunning())
        m_call.call(this, &QVideoDisplay::stopProcedure);
    else
        stopProcedure();
}

bool QVideoDisplay::addLayer(VideoLayerInterface* layer)
{
    if (!layer)
        return false;
    m_layers.push_back(layer);
    return true;
}

bool QVideoDisplay::start()
{
    // A running display keeps running: a second start changes nothing.
    if (m_started)
        return true;
    return m_call.call(this, &QVideoDisplay::startProcedure);
}

bool QVideoDisplay::startProcedure()
{
    if (m_started)
        return true;
    m_renderThread = QThread::currentThread();
    if (m_renderer) {
        m_renderer->begin();
        m_renderer->clear(m_background);
    }
    QMutexLocker lock(&m_mutex);
    for (VideoLayerInterface* layer : m_layers)
        layer->initialize(m_scheduler);
    m_startTime = QCoreClock::now();
    m_tickCount = 0;
    // The first tick draws the whole picture; nothing drawn waits to show.
    m_presentPending = false;
    m_redraw.request();
    // This rebuild takes whatever change came before it.
    m_rebuildNeeded.store(false);
    rebuild();
    m_refreshTask->post();
    m_started = true;
    return true;
}

bool QVideoDisplay::stopProcedure()
{
    const bool wasStarted = m_started;
    m_started = false;
    m_refreshTask->stop();
    m_streamCallbacks->disconnectAll();
    QMutexLocker lock(&m_mutex);
    dropItems();
    if (wasStarted)
        for (VideoLayerInterface* layer : m_layers)
            layer->clear();
    // Hands the GL context back, also when the display never started.
    if (m_renderer)
        m_renderer->doneCurrent();
    return true;
}

void QVideoDisplay::tick()
{
    QMutexLocker lock(&m_mutex);
    if (!m_started)
        return;
    // The picture of the previous tick first: the swap never waits for this
    // tick's drawing. Only a drawn picture is presented, once: the back
    // buffer a swap leaves behind holds nothing to show.
    if (m_presentPending && m_renderer)
        m_renderer->present();
    m_presentPending = false;
    // Taken before the layers paint: what changes while they do is drawn
    // by the next tick. Nothing changed: the screen keeps its picture.
    const bool draw = m_redraw.take(m_drawnAt) || m_relayoutNeeded || m_rebuildNeeded.load();
    if (draw) {
        if (m_renderer)
            m_renderer->clear(m_background);
        if (m_relayoutNeeded)
            relayout();
        if (m_zoomNeeded.exchange(false))
            resubscribe();
        // Taken before the layout is read: a change that lands while the
        // items are made sets the flag again for the next tick.
        if (m_rebuildNeeded.exchange(false))
            rebuild();
        for (VideoLayerInterface* layer : m_layers)
            layer->paint();
        // Rendered while the thread waits; the next tick only shows it.
        if (m_renderer)
            m_renderer->flush();
        m_drawnAt = m_animationClock;
        m_presentPending = true;
        ++m_drawnFrames;
    }

    // A fixed rate from the start: missed ticks are skipped, but each still
    // moves the animation clock, so animations keep real-time speed.
    const qint64 now = QCoreClock::now();
    qint64 next = m_startTime + m_tickCount * m_refreshInterval;
    qint64 due = 1;
    if (next < now) {
        const qint64 missed = (now - next + m_refreshInterval - 1) / m_refreshInterval;
        next += missed * m_refreshInterval;
        due += missed;
    }
    m_tickCount += due;
    m_animationClock += due;
    m_refreshTask->start(next - now);
}

void QVideoDisplay::relayout()
{
    for (const auto& item : m_items)
        item->rect = cellRect(item->gridRect);
    resubscribe();
    if (m_renderer)
        m_renderer->resize(m_size);
    for (VideoLayerInterface* layer : m_layers)
        layer->geometryChanged();
    m_relayoutNeeded = false;
    m_geometryNotify.notify();
}

void QVideoDisplay::resubscribe()
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        Item& item = *m_items[size_t(i)];
        if (IfVideoStream* stream = item.videoStream()) {
            const QSize size = subscriptionSize(i);
            stream->changeSubscription(&item, size.width(), size.height());
        }
    }
}

QSize QVideoDisplay::subscriptionSize(int item) const
{
    const QRect& rect = m_items[size_t(item)]->rect;
    const QRect zoom = m_layoutSettings ? m_layoutSettings->zoom(item) : QRect();
    if (zoom.isEmpty())
        return rect.size();
    return QSize(displayZoomedSide(rect.width(), zoom.width()), displayZoomedSide(rect.height(), zoom.height()));
}

void QVideoDisplay::dropItems()
{
    // Items with a helper hold a subscription; the stop procedure and the
    // next rebuild both come here.
    for (const auto& item : m_items) {
        if (!item->helper)
            continue;
        if (IfVideoStream* stream = item->videoStream())
            stream->unsubscribeLive(item.get());
        item->helper.reset();
    }
}

void QVideoDisplay::rebuild()
{
    dropItems();
    m_streamCallbacks->disconnectAll();
    m_items.clear();
    m_videoItems.clear();
    m_visibleItems.clear();

    QList<QRect> rects;
    m_gridSize = QSize();
    if (m_layoutSettings)
        m_layoutSettings->gridData(m_gridSize, rects);
    // A grid has no more areas than cells. A stored list may name more; the
    // work done here under the mutex, and by the layers at every tick, must
    // not grow with it.
    const qint64 cells = qint64(qMax(0, m_gridSize.width())) * qMax(0, m_gridSize.height());
    const int count = int(qMin<qint64>(rects.size(), cells));
    IfObjectManager* objects = m_kov && m_kov->app() ? m_kov->app()->objectManager() : nullptr;
    const QVariantHash defaults = m_context.toHash();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<Item>(&m_animationClock);
        item->context.setDefaults(defaults);
        item->context.setValues(m_layoutSettings->context(i));
        item->stream = m_layoutSettings->stream(i);
        item->view = m_layoutSettings->view(i);
        item->opacity.setSpeed(kFadeSpeed);
        item->opacity.setValue(kFadeFrom);
        item->opacity.animateTo(kFadeTo);
        item->gridRect = rects.at(i);
        item->rect = cellRect(item->gridRect);
        if (!item->gridRect.isNull()) {
            m_visibleItems << i;
            if (item->view.startsWith(QLatin1String("video."))) {
                item->view = item->context.resolveObject(item->view);
                item->isArchive = ChannelAddress(item->view).isArchive();
                void* out = nullptr;
                if (objects && objects->queryObject(item->view, IfVideoChannel::IID, &out) && out) {
                    item->channel = static_cast<IfVideoChannel*>(out);
                    m_videoItems << i;
                }
            }
        }
        m_items.push_back(std::move(item));
    }

    for (int i = 0; i < int(m_items.size()); ++i) {
        Item& item = *m_items[size_t(i)];
        if (!item.channel)
            continue;
        item.helper = std::make_unique<QVideoChannelHelper>(this, item.channel, m_scheduler, i, !item.isArchive);
        item.helper->setStream(item.stream);
        if (IfVideoStream* stream = item.videoStream()) {
            m_streamCallbacks->connect(stream->stoppedNotify(), this, &QVideoDisplay::onWaitingChanged, i);
            const QSize size = subscriptionSize(i);
            stream->subscribeLive(&item, size.width(), size.height());
        }
    }

    for (VideoLayerInterface* layer : m_layers)
        layer->rebuild();

    // A rebuilt grid shows every camera's last picture at once.
    for (int i : qAsConst(m_visibleItems)) {
        Item& item = *m_items[size_t(i)];
        IfVideoStream* stream = item.videoStream();
        IfFrame* last = nullptr;
        if (!stream || !stream->lastFrame(&last) || !last)
            continue;
        updateWaiting(i);
        onChannelFrame(last, item.stream, i);
        last->decRef();
    }
    m_rebuiltNotify.notify();
}

void QVideoDisplay::onWaitingChanged(int item)
{
    QMutexLocker lock(&m_mutex);
    updateWaiting(item);
}

void QVideoDisplay::updateWaiting(int item)
{
    if (!inRange(item))
        return;
    Item& entry = *m_items[size_t(item)];
    if (IfVideoStream* stream = entry.videoStream())
        entry.waiting = stream->isStopped();
    m_redraw.request();
}

void QVideoDisplay::onChannelFrame(IfFrame* frame, int stream, int item)
{
    Q_UNUSED(stream)
    QMutexLocker lock(&m_mutex);
    if (!inRange(item))
        return;
    for (VideoLayerInterface* layer : m_layers)
        layer->frameReceived(item, frame);
    m_redraw.request();
}

void QVideoDisplay::setSize(const QSize& size)
{
    QMutexLocker lock(&m_mutex);
    m_size = size;
    m_relayoutNeeded = true;
}

bool QVideoDisplay::isInputEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool QVideoDisplay::event(QEvent* event)
{
    // The name is also QObject's: the widget hands on only its input, so
    // anything else is the display's own (a queued call, a deferred delete).
    if (!isInputEvent(event))
        return QObject::event(event);
    if (!m_started || m_disposed)
        return false;
    ++m_inputWalks;
    bool taken = false;
    // A layer may run an event loop of its own (a drag) in which the owner
    // lets the display go: the walk ends there, and the display goes once
    // the outermost walk returns.
    for (size_t i = m_layers.size(); i-- > 0 && !taken && !m_disposed;)
        taken = m_layers[i]->event(event);
    // Hovers, presses and drags change what the layers show; a layer's menu
    // or drag ran to its end in this walk.
    m_redraw.request();
    if (--m_inputWalks == 0 && m_disposed)
        delete this;
    return taken;
}

QList<QRect> QVideoDisplay::areaRects()
{
    QMutexLocker lock(&m_mutex);
    QList<QRect> rects;
    for (const auto& item : m_items)
        rects << item->rect;
    return rects;
}

QList<QAction*> QVideoDisplay::contextActions(const QPoint& pos, int item)
{
    QList<QAction*> actions;
    if (!m_started)
        return actions;
    for (VideoLayerInterface* layer : m_layers)
        actions << layer->contextActions(pos, item);
    return actions;
}

bool QVideoDisplay::isGuiThread()
{
    return QThread::currentThread() == m_guiThread;
}

bool QVideoDisplay::isRenderThread()
{
    return m_renderThread && QThread::currentThread() == m_renderThread;
}

VideoLayerInterface* QVideoDisplay::layer(int index)
{
    if (index < 0 || index >= int(m_layers.size()))
        return nullptr;
    return m_layers[size_t(index)];
}

QRect QVideoDisplay::itemRect(int item)
{
    return inRange(item) ? m_items[size_t(item)]->rect : QRect();
}

QString QVideoDisplay::itemView(int item)
{
    return inRange(item) ? m_items[size_t(item)]->view : QString();
}

bool QVideoDisplay::hasItemChannel(int item)
{
    return inRange(item) && m_items[size_t(item)]->channel;
}

bool QVideoDisplay::itemChannel(int item, IfVideoChannel** out)
{
    if (!out || !inRange(item) || !m_items[size_t(item)]->channel)
        return false;
    *out = m_items[size_t(item)]->channel;
    (*out)->incRef();
    return true;
}

bool QVideoDisplay::isItemArchive(int item)
{
    return inRange(item) && m_items[size_t(item)]->isArchive;
}

bool QVideoDisplay::isItemWaiting(int item)
{
    return inRange(item) && m_items[size_t(item)]->waiting;
}

int QVideoDisplay::itemStreamCount(int item)
{
    if (!inRange(item) || !m_items[size_t(item)]->channel)
        return -1;
    return m_items[size_t(item)]->channel->streamCount();
}

QRect QVideoDisplay::itemGridRect(int item)
{
    return inRange(item) ? m_items[size_t(item)]->gridRect : QRect();
}

QRect QVideoDisplay::cellRect(const QRect& cells)
{
    const int columns = m_gridSize.width();
    const int rows = m_gridSize.height();
    if (cells.isNull() || columns <= 0 || rows <= 0)
        return QRect();
    const int sp = m_spacing;
    const int cellWidth = (m_size.width() - (columns + 1) * sp) / columns;
    const int cellHeight = (m_size.height() - (rows + 1) * sp) / rows;
    return QRect(cells.x() * (cellWidth + sp) + sp, cells.y() * (cellHeight + sp) + sp,
                 cells.width() * (cellWidth + sp) - sp, cells.height() * (cellHeight + sp) - sp);
}

double QVideoDisplay::itemOpacity(int item)
{
    return inRange(item) ? m_items[size_t(item)]->opacity.value() : 0.0;
}

int QVideoDisplay::indexAt(const QPoint& pos)
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QRect& rect = m_items[size_t(i)]->rect;
        // Edges included.
        if (!rect.isNull() && rect.contains(pos))
            return i;
    }
    return -1;
}

void QVideoDisplay::onInputContextChanged(InputContext context)
{
    m_inputContext = context;
    m_redraw.request();
}

void QVideoDisplay::onViewChanged(int, const QString&)
{
    m_rebuildNeeded = true;
}

void QVideoDisplay::onStreamChanged(int, int)
{
    m_rebuildNeeded = true;
}

void QVideoDisplay::onContextChanged(int)
{
    m_rebuildNeeded = true;
}

void QVideoDisplay::onGridChanged()
{
    m_rebuildNeeded = true;
}

void QVideoDisplay::onZoomChanged(int, const QRect&)
{
    m_zoomNeeded = true;
    m_redraw.request();
}

void QVideoDisplay::onAdminMode(bool adminMode)
{
    m_adminMode = adminMode;
    m_redraw.request();
}
