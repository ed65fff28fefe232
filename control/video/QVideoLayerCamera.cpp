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
#include "QVideoRendererGlTextureCrop.h"
#include "QVideoUtils.h"
#include "ShownText.h"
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
// The zoom rectangle is in 1/10000 of the picture.
constexpr double kCameraZoomUnits = 10000.0;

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

    VideoRendererTextureInterface* texture(int slot) const
    {
        if (slot < 0)
            return nullptr;
        return yuv[slot] ? static_cast<VideoRendererTextureInterface*>(yuv[slot].get()) : rgb[slot].get();
    }
    void deleteTextures()
    {
        for (int slot = 0; slot < 2; ++slot) {
            rgb[slot].reset();
            yuv[slot].reset();
            crop[slot] = nullptr;
            madeFor[slot] = QSize();
        }
        shown = -1;
        drawn = -1;
    }

    // Two textures of one kind (YUV with shaders, else RGB), filled in turn.
    std::unique_ptr<VideoRendererTextureRGBInterface> rgb[2];
    std::unique_ptr<VideoRendererTextureYUVInterface> yuv[2];
    // The same textures where they draw a part of their picture; null where
    // the CPU has to cut the zoom out.
    QVideoRendererGlTextureCrop* crop[2] = {nullptr, nullptr};
    // The picture size each texture was made for.
    QSize madeFor[2];
    // The texture holding the newest picture, drawn by the next tick; -1 for
    // none.
    int shown = -1;
    // The texture the last tick drew: its rendering may still be under way
    // until the next present, so no upload goes into it.
    int drawn = -1;
    // The size of the frame in that texture.
    QSize shownFrameSize;
    // A frame came since the last upload.
    bool waiting = false;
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
    m_running = true;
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
            item.deleteTextures();
            item.waiting = false;
        }
        return;
    }
    if (item.frame != frame) {
        frame->incRef();
        if (item.frame)
            item.frame->decRef();
        item.frame = frame;
    }
    item.waiting = true;
    // The first frame since the tick drew is uploaded now, between ticks,
    // into the texture that tick did not draw, so the next tick only draws.
    // Frames that come after it before the tick only wait: the tick uploads
    // the newest of them, so a display running late uploads at most twice
    // per tick, whatever comes in.
    if (m_running && item.shown == item.drawn)
        upload(index, item, item.zoom.value().toRect());
}

bool QVideoLayerCamera::upload(int index, Item& item, const QRect& zoom)
{
    item.waiting = false;
    IfFrame* frame = item.frame;
    const QSize frameSize(frame->meta()->width(), frame->meta()->height());
    if (frameSize.isEmpty())
        return false;
    // YUV: the planes at the picture's own size, cut and scaled by the GL.
    // RGB: the zoomed part scaled to the cell on the CPU, as converting a
    // whole large picture to RGB costs many times more than scaling it down
    // first.
    const QRect cell = m_display->itemRect(index);
    const QSize size = m_shaders ? frameSize : QSize(roundUpToEven(cell.width()), roundUpToEven(cell.height()));
    if (size.isEmpty())
        return false;
    // Not the texture drawn last: its draw may still be under way.
    const int slot = item.drawn == 0 ? 1 : 0;
    // Another stream, a camera set anew or a resized cell may bring another
    // size.
    if (item.madeFor[slot] != size) {
        item.rgb[slot].reset();
        item.yuv[slot].reset();
        item.crop[slot] = nullptr;
        item.madeFor[slot] = QSize();
        if (m_shaders)
            item.yuv[slot].reset(m_renderer->createTextureYUV(size.width(), size.height()));
        else
            item.rgb[slot].reset(m_renderer->createTextureRGB(size.width(), size.height()));
        VideoRendererTextureInterface* made = item.texture(slot);
        if (!made)
            return false;
        item.crop[slot] = m_shaders ? dynamic_cast<QVideoRendererGlTextureCrop*>(made) : nullptr;
        item.madeFor[slot] = size;
    }
    bool taken = false;
    if (item.yuv[slot])
        taken = item.crop[slot] ? item.yuv[slot]->upload(frame) : m_utils->uploadYuv(frame, zoom, item.yuv[slot].get());
    else if (item.rgb[slot])
        taken = m_utils->uploadRgb(frame, zoom, item.rgb[slot].get());
    if (!taken)
        return false;
    item.shown = slot;
    item.shownFrameSize = frameSize;
    item.usedZoom = zoom;
    return true;
}

void QVideoLayerCamera::draw(int index, Item& item)
{
    VideoRendererTextureInterface* texture = item.texture(item.shown);
    if (!texture)
        return;
    item.drawn = item.shown;
    const QRect rect = m_display->itemRect(index);
    const double opacity = m_display->itemOpacity(index);
    QVideoRendererGlTextureCrop* crop = item.crop[item.shown];
    if (!crop) {
        texture->draw(rect, opacity);
        return;
    }
    // The zoom rectangle in the picture's pixels, cut out and scaled to the
    // cell by the GL.
    const QRectF zoom = item.zoom.value();
    const double sx = double(item.shownFrameSize.width()) / kCameraZoomUnits;
    const double sy = double(item.shownFrameSize.height()) / kCameraZoomUnits;
    crop->drawCrop(rect, QRectF(zoom.x() * sx, zoom.y() * sy, zoom.width() * sx, zoom.height() * sy), opacity);
}

void QVideoLayerCamera::paint()
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        Item& item = *m_items[size_t(i)];
        const QRect zoom = item.zoom.value().toRect();
        // Where the CPU cuts the zoom out, a zoom animation re-crops a still
        // picture on every tick.
        const bool cpuZoomChanged = item.shown >= 0 && !item.crop[item.shown] && zoom != item.usedZoom;
        if (item.frame && (item.waiting || cpuZoomChanged))
            upload(i, item, zoom);
        draw(i, item);
    }
}

void QVideoLayerCamera::clear()
{
    m_running = false;
    deleteTextures();
}

void QVideoLayerCamera::deleteTextures()
{
    for (const auto& item : m_items)
        item->deleteTextures();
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
            auto* action = new QAction(ShownText::cut(windows->title(name)));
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
        auto* action = new QAction(ShownText::cut(windows->title(name)));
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
