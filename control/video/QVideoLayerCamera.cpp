#include "QVideoLayerCamera.h"

#include "AdminManagerInterface.h"
#include "CurrentItemInterface.h"
#include "GridLayoutSettingsInterfaceEx.h"
#include "IconManagerInterface.h"
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "KovInterface.h"
#include "MainApplicationWindowInterface.h"
#include "QSetStreamAction.h"
#include "QVideoRectAnimator.h"
#include "QVideoUtils.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"
#include "VideoRendererTextureYUVInterface.h"
#include "WindowManagerInterface.h"
#include "WindowStateInterface.h"

#include <QAction>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>

namespace {

constexpr int kZoomTicks = 10;

int roundUpToEven(int value)
{
    return value + (value & 1);
}

QAction* header(KovInterface* kov, const char* text)
{
    auto* action = new QAction(QCoreApplication::translate("QVideoLayerCamera", text));
    if (IconManagerInterface* icons = kov ? kov->iconManager() : nullptr)
        action->setIcon(icons->icon(QStringLiteral("disconnect"), 0));
    action->setEnabled(false);
    QFont font = action->font();
    font.setBold(true);
    action->setFont(font);
    return action;
}

} // namespace

struct QVideoLayerCamera::Item
{
    explicit Item(const qint64* clock) : zoom(clock) { zoom.setEasingCurve(QEasingCurve::OutCirc); }
    ~Item()
    {
        if (frame)
            frame->decRef();
    }
    Q_DISABLE_COPY(Item)

    std::unique_ptr<VideoRendererTextureRGBInterface> rgb;
    std::unique_ptr<VideoRendererTextureYUVInterface> yuv;
    QRect usedZoom;
    QVideoRectAnimator zoom;
    // One reference.
    IfFrame* frame = nullptr;
};

QVideoLayerCamera::QVideoLayerCamera(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov), m_widget(widget), m_display(display), m_renderer(display ? display->renderer() : nullptr)
{
    if (auto* layout = m_display ? dynamic_cast<QObject*>(m_display->layoutSettings()) : nullptr)
        connect(layout, SIGNAL(zoomChanged(int,QRect)), this, SLOT(setZoom(int,QRect)));
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    m_utils = std::make_unique<QVideoUtils>(app ? app->frameAllocator() : nullptr);
}

QVideoLayerCamera::~QVideoLayerCamera() = default;

void QVideoLayerCamera::initialize(IfTaskScheduler*)
{
    m_shaders = m_renderer && m_renderer->supportsShaders();
}

void QVideoLayerCamera::rebuild()
{
    m_items.clear();
    const int count = m_display->itemCount();
    GridLayoutSettingsInterface* layout = m_display->layoutSettings();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<Item>(m_display->animationClock());
        item->zoom.setRect(layout ? QRectF(layout->zoom(i)) : QRectF());
        m_items.push_back(std::move(item));
    }
}

void QVideoLayerCamera::frameReceived(int index, IfFrame* frame)
{
    if (index < 0 || index >= int(m_items.size()) || !frame || !frame->meta() || !m_renderer)
        return;
    Item& item = *m_items[size_t(index)];
    const int format = frame->meta()->format();
    if (format != IfFrameMeta::FormatYuv420) {
        // The status banner shows instead of a stale picture.
        if (format == IfFrameMeta::FormatText) {
            item.rgb.reset();
            item.yuv.reset();
        }
        return;
    }
    const QRect zoom = item.zoom.value().toRect();
    const QRect rect = m_display->itemRect(index);
    const int width = roundUpToEven(rect.width());
    const int height = roundUpToEven(rect.height());
    if (m_shaders) {
        if (!item.yuv)
            item.yuv.reset(m_renderer->createTextureYUV(width, height));
        if (item.yuv)
            m_utils->uploadYuv(frame, zoom, item.yuv.get());
    } else {
        if (!item.rgb)
            item.rgb.reset(m_renderer->createTextureRGB(width, height));
        if (item.rgb)
            m_utils->uploadRgb(frame, zoom, item.rgb.get());
    }
    item.usedZoom = zoom;
    if (item.frame != frame) {
        frame->incRef();
        if (item.frame)
            item.frame->decRef();
        item.frame = frame;
    }
}

void QVideoLayerCamera::paint()
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        Item& item = *m_items[size_t(i)];
        // A zoom animation re-crops a still picture on every tick.
        if (item.frame && item.zoom.value().toRect() != item.usedZoom)
            frameReceived(i, item.frame);
        VideoRendererTextureInterface* texture =
            m_shaders ? static_cast<VideoRendererTextureInterface*>(item.yuv.get()) : item.rgb.get();
        if (texture)
            texture->draw(m_display->itemRect(i), m_display->itemOpacity(i));
    }
}

void QVideoLayerCamera::clear()
{
    deleteTextures();
}

void QVideoLayerCamera::deleteTextures()
{
    for (const auto& item : m_items) {
        item->rgb.reset();
        item->yuv.reset();
    }
}

void QVideoLayerCamera::setZoom(int area, const QRect& zoom)
{
    QMutexLocker lock(m_display->mutex());
    if (area < 0 || area >= int(m_items.size()))
        return;
    m_items[size_t(area)]->zoom.animateTo(QRectF(zoom), kZoomTicks);
}

QRectF QVideoLayerCamera::zoomRect(int item) const
{
    if (item < 0 || item >= int(m_items.size()))
        return QRectF();
    return m_items[size_t(item)]->zoom.value();
}

void QVideoLayerCamera::removeVideoChannel()
{
    auto* layout = dynamic_cast<GridLayoutSettingsInterfaceEx*>(m_display->layoutSettings());
    if (!layout || m_removalArea < 0 || m_removalArea >= m_display->itemCount())
        return;
    layout->setView(m_removalArea, QString());
}

bool QVideoLayerCamera::event(QEvent* event)
{
    if (!event || event->type() != QEvent::MouseButtonPress)
        return false;
    QMutexLocker lock(m_display->mutex());
    const int item = m_display->indexAt(static_cast<QMouseEvent*>(event)->pos());
    if (item < 0 || !m_display->hasItemChannel(item))
        return false;
    const QString view = m_display->itemView(item);
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    if (view.isEmpty() || !current || current->videoChannel() == view)
        return false;
    current->setVideoChannel(view);
    return true;
}

QList<QAction*> QVideoLayerCamera::contextActions(const QPoint& pos, int area)
{
    QMutexLocker lock(m_display->mutex());
    QList<QAction*> actions;
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    if (admin && admin->isLoggedIn()) {
        GridLayoutSettingsInterface* layout = m_display->layoutSettings();
        if (!dynamic_cast<GridLayoutSettingsInterfaceEx*>(layout) || area < 0 || area >= m_display->itemCount())
            return actions;
        m_removalArea = area;
        auto* remove = new QAction(tr("Remove this camera"));
        if (IconManagerInterface* icons = m_kov->iconManager())
            remove->setIcon(icons->icon(QStringLiteral("delete"), 0));
        connect(remove, &QAction::triggered, this, &QVideoLayerCamera::removeVideoChannel);
        actions << remove;
        auto* separator = new QAction(nullptr);
        separator->setSeparator(true);
        actions << separator;
        for (int stream = 0; stream < m_display->itemStreamCount(area); ++stream)
            actions << new QSetStreamAction(layout, area, stream);
        return actions;
    }
    const int item = m_display->indexAt(pos);
    if (item >= 0)
        addWindowActions(actions, item);
    return actions;
}

void QVideoLayerCamera::addWindowActions(QList<QAction*>& actions, int item)
{
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    const QStringList names = windows ? windows->windows() : QStringList();
    if (names.isEmpty())
        return;
    // Each window entry shows what was chosen on that window.
    const auto windowEntries = [&](const QString& view) {
        for (const QString& name : names) {
            auto* action = new QAction(windows->title(name));
            connect(action, &QAction::triggered, this, [windows, name, view] {
                if (WindowStateInterface* state = windows->windowStateInterface(name))
                    state->setView(view);
            });
            actions << action;
        }
    };
    if (m_display->hasItemChannel(item)) {
        actions << header(m_kov, QT_TR_NOOP("SHOW THIS CAMERA ON"));
        windowEntries(m_display->itemView(item));
    }
    actions << header(m_kov, QT_TR_NOOP("SHOW THIS LAYOUT ON"));
    GridLayoutSettingsInterface* layout = m_display->layoutSettings();
    windowEntries(layout ? layout->id() : QString());
    actions << header(m_kov, QT_TR_NOOP("MONITOR SETTINGS"));
    for (const QString& name : names) {
        auto* app = qobject_cast<MainApplicationWindowInterface*>(windows->window(name));
        if (!app)
            continue;
        auto* action = new QAction(windows->title(name));
        // The submenu has no widget to belong to: it goes with its entry.
        auto* tabs = new QMenu;
        action->setMenu(tabs);
        connect(action, &QObject::destroyed, tabs, [tabs] { delete tabs; });
        const QStringList titles = app->tabList();
        for (int tab = 0; tab < titles.size(); ++tab) {
            // The window is looked up again when chosen: it may be gone by then.
            connect(tabs->addAction(titles.at(tab)), &QAction::triggered, this, [windows, name, tab] {
                if (auto* window = qobject_cast<MainApplicationWindowInterface*>(windows->window(name)))
                    window->setCurrTab(tab);
            });
        }
        actions << action;
    }
}
