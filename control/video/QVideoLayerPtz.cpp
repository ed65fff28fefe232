/*
 * Overlays PTZ camera control on a video display. Outside PTZ input mode it only marks PTZ cameras
 * with a dim icon. In PTZ mode, a left press held on the current camera's cell drives the camera.
 * For type 2 it aims the camera at the point or at a spot on the panorama strip; otherwise the
 * camera pans and tilts, at a speed set by the pointer's distance from the cell centre, until
 * release. Hovering shows a button pad or, for type 2, a panorama strip fetched from the core by
 * an asynchronous command, and the wheel zooms in short bursts. Handlers, timer slots and the
 * panorama answer run under the display's mutex, and initialize must create buttons and textures
 * before paint draws them.
 */
#include "QVideoLayerPtz.h"

#include "ActionManagerInterface.h"
#include "AdminManagerInterface.h"
#include "CmdLineInterface.h"
#include "CoreMessage.h"
#include "CurrentItemInterface.h"
#include "GridLayoutSettingsInterface.h"
#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfOvraMessages.h"
#include "IfTaskScheduler.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "PTZManagerInterface.h"
#include "QCreatePtzPanoramaAction.h"
#include "QInputDeviceContext.h"
#include "QStopCreatingPtzPanoramaAction.h"
#include "QVideoButton.h"
#include "QVideoPainter.h"
#include "QVideoRedraw.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <QtMath>

#include <cmath>

namespace {

// The zoom value that setZoom receives to show a cell's whole picture again.
const QRect kPtzFullPicture(0, 0, 10000, 10000);
// A press must be held this long before it acts. Releasing earlier stops the timer, so a plain
// click does nothing.
constexpr int kHoldMsecs = 200;
// Each wheel step zooms for this long, then stopZoom halts the zoom.
constexpr int kWheelZoomMsecs = 200;
// Ticks the aim marker takes to grow.
constexpr int kMarkerTicks = 15;
// Number of presets offered when the camera reports none and no "presets" option is set.
constexpr int kPresetsByDefault = 10;
const QSize kButtonSize(24, 24);
const QSize kPtzIconSize(32, 32);
const QSize kPanoramaImageSize(484, 124);

// Indexed by button id. The last, null entry gets a drawn "P" for the presets button instead of an
// image.
const char* const kButtonIcons[QVideoLayerPtz::ButtonCount] = {
    "icons:up.png",        "icons:down.png",     "icons:left.png",      "icons:right.png",
    "icons:up_left.png",   "icons:up_right.png", "icons:down_left.png", "icons:down_right.png",
    "icons:zoom_in.png",   "icons:zoom_out.png", nullptr,
};

// Offsets of each button within the pad. Eight directions sit on a 3 by 3 grid of 28 px steps with
// the centre left empty; zoom in, presets and zoom out share a row at y 88. With 24 px buttons and
// the 4 px margin, the lowest reaches 116 of the pad's 125 px.
const QPoint kButtonPlaces[QVideoLayerPtz::ButtonCount] = {
    {28, 0}, {28, 56}, {0, 28}, {56, 28}, {0, 0}, {56, 0}, {0, 56}, {56, 56}, {0, 88}, {56, 88}, {28, 88},
};

// The channel of a display item with one reference, or null.
QIfPtr<IfVideoChannel> channelOf(VideoDisplayInterfaceEx* display, int item)
{
    QIfPtr<IfVideoChannel> channel;
    IfVideoChannel* out = nullptr;
    // A negative item is never asked for. The reference handed out is adopted, not added to.
    if (item >= 0 && display->itemChannel(item, &out) && out)
        channel.adopt(out);
    return channel;
}

QImage iconTexturePicture(const char* icon, bool ring)
{
    // A 32 px transparent image with an optional grey ring and the icon scaled to 20 px in its
    // middle.
    QImage image(kPtzIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(QColor(96, 96, 96), 2));
    painter.setBrush(Qt::black);
    if (ring)
        painter.drawEllipse(2, 2, 28, 28);
    painter.drawImage(QRect(6, 6, 20, 20), QImage(QString::fromLatin1(icon)));
    return image;
}

} // namespace

QVideoLayerPtz::QVideoLayerPtz(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov), m_widget(widget), m_display(display), m_renderer(display ? display->renderer() : nullptr)
{
    // The display took its context from the input context. Every later
    // request counts, a repeated PTZ one too: it re-announces the cursor.
    m_ptzActive = m_display->inputContext() == InputContextPtz;
    // Without the input device context no mode change arrives, and m_ptzActive keeps its first
    // value.
    if (QInputDeviceContext* input = m_kov ? m_kov->input() : nullptr)
        connect(input, &QInputDeviceContext::setContextInvoked, this, &QVideoLayerPtz::inputContextChanged);
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &QVideoLayerPtz::onMouseButtonTimer);
    m_zoomTimer.setSingleShot(true);
    m_zoomTimer.setInterval(kWheelZoomMsecs);
    connect(&m_zoomTimer, &QTimer::timeout, this, &QVideoLayerPtz::stopZoom);
    // Panorama answers reach onPanoramaDone through this callback.
    m_panoramaCallback = std::make_unique<QCoreCallback>(m_kov ? m_kov->taskScheduler() : nullptr);
    m_presetsMenu = std::make_unique<QMenu>();

    const qint64* clock = m_display->animationClock();
    for (QVideoRectAnimator* rect : {&m_cursorRect, &m_markerRect})
        rect->setClock(clock);
    for (QVideoValueAnimator* value : {&m_markerOpacity, &m_panoramaOpacity, &m_zoomIcon, &m_arrowOpacity})
        value->setClock(clock);
    // The PTZ icon's rectangle, relative to each cell's top-left; inputContextChanged briefly
    // enlarges it.
    m_cursorRect.setRect(QRectF(0, 0, 16, 16));

    m_panoramaImage = QImage(kPanoramaImageSize, QImage::Format_ARGB32);
    m_panoramaImage.fill(Qt::transparent);
    // Source composition replaces pixels instead of blending. The four offset fills therefore
    // leave a shadow that steps from alpha 16 four pixels out to alpha 96 one pixel out. The strip
    // itself is overwritten later by the loading or panorama picture.
    QPainter shadow(&m_panoramaImage);
    shadow.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect strip(0, 0, kPanoramaWidth, kPanoramaHeight);
    shadow.fillRect(strip.translated(4, 4), QColor(0, 0, 0, 16));
    shadow.fillRect(strip.translated(3, 3), QColor(0, 0, 0, 32));
    shadow.fillRect(strip.translated(2, 2), QColor(0, 0, 0, 64));
    shadow.fillRect(strip.translated(1, 1), QColor(0, 0, 0, 96));
}

QVideoLayerPtz::~QVideoLayerPtz()
{
    // Disconnects and cancels any outstanding panorama command so its answer never reaches this
    // object.
    dropPendingPanorama();
}

PTZManagerInterface* QVideoLayerPtz::ptz() const
{
    return m_kov ? m_kov->ptzManager() : nullptr;
}

QVideoButton* QVideoLayerPtz::button(int type) const
{
    // Null for an out-of-range id and before initialize creates the buttons.
    return type >= 0 && type < ButtonCount ? m_buttons[size_t(type)].get() : nullptr;
}

// ---- Geometry

bool QVideoLayerPtz::speedAt(const QPoint& point, const QRect& cell, int& pan, int& tilt)
{
    // A cell with no area gives no speed, and callers then skip the move.
    if (cell.width() <= 0 || cell.height() <= 0)
        return false;
    // Speeds run from -1000 to 1000, with tilt positive upward. Example: for cell (0, 0, 200, 100)
    // and point (150, 25), pan = 50 / 200 * 2000 = 500 and tilt = 25 / 100 * 2000 = 500. Points
    // beyond the cell are clamped.
    const double x = double(point.x() - (cell.x() + cell.width() / 2)) / cell.width() * 2000;
    const double y = double((cell.y() + cell.height() / 2) - point.y()) / cell.height() * 2000;
    pan = qBound(-1000, int(x), 1000);
    tilt = qBound(-1000, int(y), 1000);
    return true;
}

QRect QVideoLayerPtz::buttonsArea(const QRect& cell)
{
    // The pad is 95 by 125 px in the bottom-right corner. It appears only when half the cell's
    // height exceeds 125 and a third of its width exceeds 95; otherwise the empty rectangle
    // contains no point.
    if (125 < cell.height() / 2 && 95 < cell.width() / 3)
        return QRect(cell.right() - 95, cell.bottom() - 125, 95, 125);
    return QRect();
}

QRect QVideoLayerPtz::panoramaArea(const QRect& cell)
{
    // The strip sits 10 px from the left and 130 px above the bottom, and only in cells wider than
    // 590 px.
    if (kPanoramaHeight < cell.height() / 2 && 590 < cell.width())
        return QRect(cell.left() + 10, cell.bottom() - 130, kPanoramaWidth, kPanoramaHeight);
    return QRect();
}

QPoint QVideoLayerPtz::buttonPlace(int button)
{
    return button >= 0 && button < ButtonCount ? kButtonPlaces[button] : QPoint();
}

int QVideoLayerPtz::ptzType(int item)
{
    const QIfPtr<IfVideoChannel> channel = channelOf(m_display, item);
    // 0 when the item has no channel, which marks a cell without PTZ.
    return channel ? channel->ptzType() : 0;
}

bool QVideoLayerPtz::isCurrentPtzCell(int item)
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    // Only the PTZ cell showing the current item's channel takes presses and hover.
    return current && ptzType(item) != 0 && m_display->itemView(item) == current->videoChannel();
}

// ---- Mode

void QVideoLayerPtz::inputContextChanged(InputContext context)
{
    QMutexLocker lock(m_display->mutex());
    // The cameras' marks change with the mode.
    QVideoRedraw::requestFor(m_display->animationClock());
    if (context == InputContextPtz) {
        m_ptzActive = true;
        // The icon shrinks from 32 to 16 px over 15 ticks each time PTZ mode is requested.
        m_cursorRect.start(QRectF(0, 0, 32, 32), QRectF(0, 0, 16, 16), 15);
        return;
    }
    // Leaving PTZ mode hides the strip and the pad.
    m_ptzActive = false;
    hidePanorama();
    hideButtons();
}

// ---- Mouse

bool QVideoLayerPtz::event(QEvent* event)
{
    // The lock also covers mouseMove and wheel, which are called from here.
    QMutexLocker lock(m_display->mutex());
    if (!event)
        return false;
    // Buttons see every event first, even outside PTZ mode.
    for (const auto& button : m_buttons)
        if (button && button->event(event))
            return true;
    if (!m_ptzActive)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button on the current PTZ cell counts. The press is then consumed and its
        // point kept for the hold timer.
        if (mouse->button() != Qt::LeftButton || !isCurrentPtzCell(m_display->indexAt(mouse->pos())))
            return false;
        m_pressPoint = mouse->pos();
        m_holdTimer.start(kHoldMsecs);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release before the hold timer fires cancels it. After a move, the camera is stopped
        // with zero pan, tilt and zoom, and the arrow fades.
        m_holdTimer.stop();
        if (!m_moving)
            return false;
        m_arrowOpacity.animateTo(0.0);
        m_movePoint = QPoint();
        m_movedItem = -1;
        m_moving = false;
        if (PTZManagerInterface* manager = ptz()) {
            manager->move(0, 0);
            manager->zoom(0);
        }
        return true;
    case QEvent::MouseButtonDblClick:
        // A double click never starts a hold action.
        m_holdTimer.stop();
        return false;
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event)->pos());
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    default:
        return false;
    }
}

void QVideoLayerPtz::onMouseButtonTimer()
{
    // Runs from the timer rather than from event, so it takes the lock itself.
    QMutexLocker lock(m_display->mutex());
    // A held press starts a move (its arrow) or a marker.
    QVideoRedraw::requestFor(m_display->animationClock());
    // The cell is taken at the press point, not where the pointer is now.
    const int item = m_display->indexAt(m_pressPoint);
    if (!isCurrentPtzCell(item))
        return;
    GridLayoutSettingsInterface* layout = m_display->layoutSettings();
    const QRect zoom = layout ? layout->zoom(item) : QRect();
    if (!zoom.isNull() && zoom != kPtzFullPicture) {
        // A digitally zoomed cell first shows the whole picture again.
        layout->setZoom(item, kPtzFullPicture);
        return;
    }
    int pan = 0;
    int tilt = 0;
    PTZManagerInterface* manager = ptz();
    if (!manager || !speedAt(m_pressPoint, m_display->itemRect(item), pan, tilt))
        return;
    // Type 2 aims rather than drives. A press on the shown strip positions the camera from the
    // panorama. Elsewhere the camera gets the speed pair as a view position with tilt negated, and
    // a marker grows from the point to a 32 px ring while fading from 0.8 to 0.
    if (ptzType(item) == 2) {
        if (m_panoramaValid && m_panoramaRect.contains(m_pressPoint)) {
            positionFromPanorama(m_pressPoint);
        } else {
            manager->setViewPos(pan, -tilt);
            m_markerRect.start(QRectF(QPointF(m_pressPoint), QSizeF()),
                               QRectF(QPointF(m_pressPoint - QPoint(16, 16)), QSizeF(kPtzIconSize)), kMarkerTicks);
            m_markerOpacity.setRange(0.8, 0.0);
        }
        return;
    }
    // Any other PTZ type drives continuously: m_moving lets mouseMove update the speed and lets a
    // release stop it.
    m_movePoint = m_pressPoint;
    m_movedItem = item;
    m_arrowOpacity.animateTo(1.0);
    m_moving = true;
    manager->move(pan, tilt);
}

bool QVideoLayerPtz::mouseMove(const QPoint& pos)
{
    const int item = m_display->indexAt(pos);
    const QRect cell = m_display->itemRect(item);
    if (m_moving) {
        int pan = 0;
        int tilt = 0;
        // Between cells there is no speed to take: the last move goes on.
        if (item < 0 || !speedAt(pos, cell, pan, tilt))
            return true;
        if (PTZManagerInterface* manager = ptz())
            manager->move(pan, tilt);
        // paint turns the arrow whenever this point changes.
        m_movePoint = pos;
        return true;
    }
    // Hover on the current PTZ cell picks the pad or, for a type 2 camera over the strip area, the
    // panorama.
    if (!isCurrentPtzCell(item))
        return false;
    const QRect panorama = panoramaArea(cell);
    if (ptzType(item) != 2 || !panorama.contains(pos)) {
        const QRect buttons = buttonsArea(cell);
        if (buttons.contains(pos))
            showButtons(buttons);
        else
            hideButtons();
        hidePanorama();
        return false;
    }
    // A failed answer clears m_panoramaValid. If the same view's panorama was finished, the strip
    // stays hidden rather than letting showPanorama mark it valid again.
    if (!m_panoramaValid && m_panoramaFinished && m_display->itemView(item) == m_panoramaView)
        hidePanorama();
    else
        showPanorama(item, panorama);
    hideButtons();
    // Hover results return false so the event goes on to other handlers.
    return false;
}

bool QVideoLayerPtz::wheel(QWheelEvent* event)
{
    PTZManagerInterface* manager = ptz();
    // While a burst runs, further wheel steps are not consumed.
    if (!m_zoomIdle || !manager || !manager->isPTZ())
        return false;
    m_zoomIdle = false;
    const bool in = event->angleDelta().y() > 0;
    // Direction comes from the sign of the wheel's vertical delta, speed from the manager.
    manager->zoom(in ? manager->speed() : -manager->speed());
    m_zoomIconPoint = event->position().toPoint() + QPoint(8, 8);
    // The icon sits 8 px below and right of the pointer. paint caps its opacity at 0.4, so it
    // stays at 0.4 until this range falls under 0.4, the last tenth of its fade.
    m_zoomIcon.setRange(4.0, 0.0);
    m_zoomDirection = in ? 1 : -1;
    m_zoomTimer.start();
    return true;
}

void QVideoLayerPtz::stopZoom()
{
    if (PTZManagerInterface* manager = ptz())
        manager->zoom(0);
    m_zoomIdle = true;
}

// ---- Pad

void QVideoLayerPtz::showButtons(const QRect& area)
{
    // Positions are set once per showing; hideButtons clears the flag.
    if (m_buttonsShown)
        return;
    m_buttonsShown = true;
    const QPoint origin = area.topLeft() + QPoint(4, 4);
    for (int i = 0; i < ButtonCount; ++i) {
        if (QVideoButton* b = button(i)) {
            b->setPos(origin + kButtonPlaces[i]);
            b->setActive(true);
        }
    }
}

void QVideoLayerPtz::hideButtons()
{
    if (!m_buttonsShown)
        return;
    m_buttonsShown = false;
    for (const auto& b : m_buttons)
        if (b)
            b->setActive(false);
}

void QVideoLayerPtz::buttonPressed(QVideoButton* pressed)
{
    PTZManagerInterface* manager = ptz();
    if (!pressed || !manager)
        return;
    // Signs follow speedAt: up is positive tilt, left is negative pan.
    const int s = manager->speed();
    switch (pressed->id()) {
    case Up: manager->moveTilt(s); break;
    case Down: manager->moveTilt(-s); break;
    case Left: manager->movePan(-s); break;
    case Right: manager->movePan(s); break;
    case UpLeft: manager->move(-s, s); break;
    case UpRight: manager->move(s, s); break;
    case DownLeft: manager->move(-s, -s); break;
    case DownRight: manager->move(s, -s); break;
    case ZoomIn: manager->zoom(s); break;
    case ZoomOut: manager->zoom(-s); break;
    // The menu opens at the centre of the 24 px button.
    case Presets: showPresetsMenu(pressed->pos() + QPoint(12, 12)); break;
    default: break;
    }
}

void QVideoLayerPtz::buttonReleased(QVideoButton*)
{
    // Any button release stops pan, tilt and zoom, the presets button's included.
    if (PTZManagerInterface* manager = ptz()) {
        manager->move(0, 0);
        manager->zoom(0);
    }
}

QStringList QVideoLayerPtz::presetActionIds()
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    void* out = nullptr;
    // The current item's channel is looked up through the object manager, and its reference is
    // adopted.
    if (!current || !objects || !objects->queryObject(current->videoChannel(), IfVideoChannel::IID, &out) || !out)
        return {};
    QIfPtr<IfVideoChannel> channel;
    channel.adopt(static_cast<IfVideoChannel*>(out));
    QList<int> numbers = channel->presets().keys();
    // With no presets known, numbers 0 to count - 1 are offered; with the default count that gives
    // ids PtzPreset.recall.0 to PtzPreset.recall.9.
    if (numbers.isEmpty()) {
        CmdLineInterface* cmdLine = m_kov->cmdLine();
        const int count = cmdLine ? cmdLine->value(QStringLiteral("presets"), kPresetsByDefault).toInt()
                                  : kPresetsByDefault;
        for (int n = 0; n < count; ++n)
            numbers << n;
    }
    QStringList ids;
    for (int n : numbers)
        ids << QStringLiteral("PtzPreset.recall.%1").arg(n);
    return ids;
}

void QVideoLayerPtz::showPresetsMenu(const QPoint& pos)
{
    // Clearing first drops the previous popup's entries. Ids the action manager cannot create are
    // left out.
    m_presetsMenu->clear();
    const QStringList ids = presetActionIds();
    if (ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr) {
        for (const QString& id : ids)
            if (QAction* action = actions->createAction(m_presetsMenu.get(), id, QVariantHash()))
                m_presetsMenu->addAction(action);
    }
    // No usable action or no widget means no menu.
    if (m_presetsMenu->actions().isEmpty() || !m_widget)
        return;
    m_presetsMenu->popup(m_widget->mapToGlobal(pos));
}

// ---- Panorama

void QVideoLayerPtz::showPanorama(int item, const QRect& area)
{
    const QString view = m_display->itemView(item);
    const QIfPtr<IfVideoChannel> channel = channelOf(m_display, item);
    // Nothing changes when the strip is already shown or the item has no channel.
    if (m_panoramaShown || !channel)
        return;
    m_panoramaRect = area;
    m_panoramaOpacity.animateTo(1.0);
    m_panoramaShown = true;
    m_panoramaValid = true;
    // A new view gets the loading picture and a fresh request. The same unfinished view is asked
    // again for its progress when nothing is pending. A finished one reuses its image.
    if (view != m_panoramaView) {
        drawLoadingPicture();
        requestPanorama(channel.get());
        m_panoramaView = view;
    } else if (!m_panoramaFinished && !m_pendingPanorama) {
        requestPanorama(channel.get());
    }
}

void QVideoLayerPtz::hidePanorama()
{
    if (!m_panoramaShown)
        return;
    // Only fades the strip; paint keeps drawing it at the fading opacity while m_panoramaValid
    // holds.
    m_panoramaOpacity.animateTo(0.0);
    m_panoramaShown = false;
}

void QVideoLayerPtz::drawPanoramaText(const QString& text)
{
    // Draws over the current image, so the text shows on top of the picture.
    QPainter painter(&m_panoramaImage);
    painter.setPen(Qt::yellow);
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.drawText(QRect(0, 0, kPanoramaWidth, kPanoramaHeight), Qt::AlignCenter, text);
}

void QVideoLayerPtz::drawLoadingPicture()
{
    {
        QPainter painter(&m_panoramaImage);
        // Source mode makes the black replace the old picture inside the strip, while the shadow
        // outside it stays.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, kPanoramaWidth, kPanoramaHeight), Qt::black);
    }
    drawPanoramaText(tr("Loading panorama. Please wait ..."));
    // paint uploads the image to the texture on its next call.
    m_panoramaDirty = true;
}

void QVideoLayerPtz::dropPendingPanorama()
{
    if (!m_pendingPanorama)
        return;
    // Disconnecting before cancelling keeps a late notification away. decRef then releases the
    // reference taken by detach.
    m_panoramaCallback->disconnect(m_pendingPanorama->notify());
    m_pendingPanorama->cancel();
    m_pendingPanorama->decRef();
    m_pendingPanorama = nullptr;
}

void QVideoLayerPtz::requestPanorama(IfVideoChannel* channel)
{
    // At most one command is pending, so a new request abandons the old one.
    dropPendingPanorama();
    // The answer must come in the GUI thread, never in core's.
    if (!m_panoramaCallback->queue())
        return;
    QIfPtr<IfGetPtzPanoramaCmd> command =
        makeCoreMessage<IfGetPtzPanoramaCmd>(m_kov ? m_kov->app() : nullptr, "GetPtzPanoramaCmd");
    if (!command)
        return;
    // Connected before sending, so an early answer is not missed.
    m_panoramaCallback->connect(command->notify(), this, &QVideoLayerPtz::onPanoramaDone);
    cmdRequest(command.get())->cx = kPanoramaWidth;
    cmdRequest(command.get())->cy = kPanoramaHeight;
    // detach hands the reference to m_pendingPanorama, which is released in onPanoramaDone or
    // dropPendingPanorama.
    m_pendingPanorama = command.detach();
    channel->send(m_pendingPanorama);
}

void QVideoLayerPtz::onPanoramaDone()
{
    QMutexLocker lock(m_display->mutex());
    // Notifications that arrive before the command is done leave it pending.
    if (!m_pendingPanorama || !m_pendingPanorama->isDone())
        return;
    if (m_pendingPanorama->isSucceeded()) {
        const QGetPtzPanoramaResponse& response = *cmdResponse(m_pendingPanorama);
        // Only a picture of exactly the asked size is taken.
        if (response.data.size() == kPanoramaWidth * kPanoramaHeight * 4) {
            // The QImage only wraps the response bytes, so it is drawn into m_panoramaImage while
            // the command is still held.
            const QImage picture(reinterpret_cast<const uchar*>(response.data.constData()), kPanoramaWidth,
                                 kPanoramaHeight, kPanoramaWidth * 4, QImage::Format_ARGB32);
            {
                QPainter painter(&m_panoramaImage);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(0, 0, picture);
            }
            // An unfinished panorama gets a progress note over its picture.
            if (!response.isFinished)
                drawPanoramaText(tr("Creating panorama. Please wait ..."));
            m_panoramaDirty = true;
        }
        // Offsets and the position range are kept even when the picture had the wrong size.
        m_panoramaFinished = response.isFinished;
        // The server's two corrections are meant crosswise.
        m_horizontalOffset = response.verticalCorrection / 1000.0;
        m_verticalOffset = response.horizontalCorrection / 1000.0;
        m_xMin = response.xMin;
        m_xMax = response.xMax;
        m_yMin = response.yMin;
        m_yMax = response.yMax;
    } else {
        // A failed answer stops the strip from being drawn and from being used for positioning.
        m_panoramaValid = false;
    }
    m_panoramaCallback->disconnect(m_pendingPanorama->notify());
    m_pendingPanorama->decRef();
    m_pendingPanorama = nullptr;
    // Redraws so the new picture, or its absence, shows.
    QVideoRedraw::requestFor(m_display->animationClock());
}

QPoint QVideoLayerPtz::domePosition(const QPoint& inStrip, double horizontalOffset, double verticalOffset, int xMin,
                                    int xMax, int yMin, int yMax)
{
    // The strip starts where the scene does not: what lies left of the
    // scene's start continues it from its right end.
    double u = double(inStrip.x()) / kPanoramaWidth - horizontalOffset;
    // Example: a point a quarter of the way across with horizontal offset 0.5 gives u = 0.25 - 0.5
    // + 1 = 0.75; with xMin 0 and xMax 3600 that is 2700.
    if (u < 0)
        u += 1;
    const double v = double(inStrip.y()) / kPanoramaHeight - verticalOffset;
    // v runs downward from yMax: half-way down with no offset, yMin 0 and yMax 90 gives 45.
    return QPoint(int(xMin + (xMax - xMin) * u), int(yMax - (yMax - yMin) * v));
}

void QVideoLayerPtz::positionFromPanorama(const QPoint& point)
{
    // The point is taken relative to the strip's top-left.
    const QPoint position = domePosition(point - m_panoramaRect.topLeft(), m_horizontalOffset, m_verticalOffset,
                                         m_xMin, m_xMax, m_yMin, m_yMax);
    if (PTZManagerInterface* manager = ptz())
        manager->setDomePos(position.x(), position.y());
}

void QVideoLayerPtz::panoramaCreationStarted()
{
    QMutexLocker lock(m_display->mutex());
    // Marks the panorama unfinished and valid, so a later showPanorama for the same view requests
    // it again.
    m_panoramaFinished = false;
    m_panoramaValid = true;
    QVideoRedraw::requestFor(m_display->animationClock());
}

QList<QAction*> QVideoLayerPtz::contextActions(const QPoint&, int area)
{
    QMutexLocker lock(m_display->mutex());
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    // area is the item index here. Only a logged-in administrator in PTZ mode on a type 2 camera
    // gets the actions.
    if (!admin || !admin->isLoggedIn() || !m_ptzActive || ptzType(area) != 2)
        return {};
    const QString view = m_display->itemView(area);
    auto* create = new QCreatePtzPanoramaAction(m_kov, view, nullptr);
    // Only the create action reports back, which marks the panorama unfinished.
    connect(create, &QCreatePtzPanoramaAction::panoramaCreationStarted, this,
            &QVideoLayerPtz::panoramaCreationStarted);
    return {create, new QStopCreatingPtzPanoramaAction(m_kov, view, nullptr)};
}

// ---- Display thread

void QVideoLayerPtz::initialize(IfTaskScheduler*)
{
    const qint64* clock = m_display->animationClock();
    for (QVideoRectAnimator* rect : {&m_cursorRect, &m_markerRect})
        rect->setClock(clock);
    // Marker, strip and zoom icon animate at speed 0.05.
    for (QVideoValueAnimator* value : {&m_markerOpacity, &m_panoramaOpacity, &m_zoomIcon})
        value->setSpeed(0.05);
    m_cursorRect.setRect(QRectF(0, 0, 16, 16));
    // Buttons are built here with the display's clock and renderer, so button() returns null until
    // initialize runs.
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[size_t(i)] = std::make_unique<QVideoButton>(this, i, kButtonSize, clock, m_renderer);
    m_buttonsShown = false;
    createTextures();
}

void QVideoLayerPtz::createTextures()
{
    // Without a renderer no texture is made, and paint returns at once.
    if (!m_renderer)
        return;
    for (int i = 0; i < ButtonCount; ++i) {
        QVideoPainter painter(m_buttons[size_t(i)]->texture());
        QPainter& p = painter.painter();
        p.setPen(QPen(QColor(96, 96, 96), 2));
        p.setBrush(Qt::black);
        p.drawRect(1, 1, 22, 22);
        // Each button is a grey-framed black square with its icon, or "P" for the one without an
        // icon.
        if (kButtonIcons[i]) {
            p.drawImage(QRect(2, 2, 20, 20), QImage(QString::fromLatin1(kButtonIcons[i])));
        } else {
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Arial"), 14));
            p.drawText(QRect(6, 1, 18, 22), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("P"));
        }
    }
    // Replaces the texture, releasing any earlier one.
    const auto make = [this](std::unique_ptr<VideoRendererTextureRGBInterface>& texture, const QSize& size) {
        texture.reset(m_renderer->createTextureRGB(size.width(), size.height()));
    };
    make(m_markerTexture, kPtzIconSize);
    {
        QVideoPainter painter(m_markerTexture.get());
        painter.painter().setPen(QPen(Qt::yellow, 4));
        // The aim marker is a yellow ring.
        painter.painter().drawEllipse(2, 2, 28, 28);
    }
    make(m_arrowTexture, kPtzIconSize);
    make(m_zoomInIcon, kPtzIconSize);
    if (m_zoomInIcon)
        m_zoomInIcon->upload(iconTexturePicture("icons:zoom_in.png", true));
    make(m_zoomOutIcon, kPtzIconSize);
    if (m_zoomOutIcon)
        m_zoomOutIcon->upload(iconTexturePicture("icons:zoom_out.png", true));
    make(m_ptzIcon, kPtzIconSize);
    {
        QVideoPainter painter(m_ptzIcon.get());
        painter.painter().setPen(Qt::black);
        painter.painter().setBrush(Qt::white);
        painter.painter().drawRect(0, 0, 32, 32);
        painter.painter().drawImage(QRect(3, 3, 26, 26), QImage(QStringLiteral("icons:ptz.png")));
    }
    // The arrow is kept as an image, the down icon in the middle 16 px, and paint turns it for
    // each move.
    m_arrowImage = QImage(kPtzIconSize, QImage::Format_ARGB32);
    m_arrowImage.fill(Qt::transparent);
    {
        QPainter p(&m_arrowImage);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(8, 8, 16, 16), QImage(QStringLiteral("icons:down.png")));
    }
    make(m_panoramaTexture, kPanoramaImageSize);
    // New textures start empty, so the panorama image is uploaded again and the arrow is redrawn
    // on the next paint.
    m_panoramaDirty = true;
    m_arrowPoint = QPoint();
}

void QVideoLayerPtz::rebuild()
{
    // The pad is hidden and placed again on the next hover.
    hideButtons();
}

void QVideoLayerPtz::clear()
{
    // Textures and buttons are released together; initialize creates them again.
    m_panoramaTexture.reset();
    m_ptzIcon.reset();
    m_markerTexture.reset();
    m_arrowTexture.reset();
    m_zoomInIcon.reset();
    m_zoomOutIcon.reset();
    for (auto& b : m_buttons)
        b.reset();
    m_buttonsShown = false;
}

void QVideoLayerPtz::paint()
{
    if (!m_renderer)
        return;
    const QList<int> items = m_display->videoItems();
    const auto drawIcon = [&](int item, double opacity) {
        if (m_ptzIcon)
            m_ptzIcon->draw(m_cursorRect.value().translated(m_display->itemRect(item).topLeft()), opacity);
    };
    // Outside PTZ mode, only a dim icon marks each PTZ camera.
    if (!m_ptzActive) {
        for (int item : items)
            if (ptzType(item) != 0)
                drawIcon(item, 0.4);
        return;
    }
    // Uploads only after the image has changed.
    if (m_panoramaDirty && !m_panoramaImage.isNull() && m_panoramaTexture) {
        m_panoramaTexture->upload(m_panoramaImage);
        m_panoramaDirty = false;
    }
    if (m_markerTexture)
        m_markerTexture->draw(m_markerRect.value(), m_markerOpacity.value());
    if (m_panoramaValid && m_panoramaTexture)
        m_panoramaTexture->draw(m_panoramaRect, m_panoramaOpacity.value());
    VideoRendererTextureRGBInterface* zoomIcon =
        m_zoomDirection > 0 ? m_zoomInIcon.get() : m_zoomDirection < 0 ? m_zoomOutIcon.get() : nullptr;
    if (zoomIcon)
        zoomIcon->draw(m_zoomIconPoint, qMin(m_zoomIcon.value(), 0.4));
    // The arrow shows while a move runs or while it fades out.
    if (m_arrowTexture && m_arrowOpacity.value() != 0 && !m_movePoint.isNull() && m_movedItem != -1) {
        // The rotation is redone only when the pointer has moved. The angle is atan2(dx, -dy) of
        // the pointer's offset from the cell centre, which is zero straight above. Rotation
        // enlarges the image, so a 32 px square around its centre is cut out.
        if (m_movePoint != m_arrowPoint) {
            const QPoint d = m_movePoint - m_display->itemRect(m_movedItem).center();
            QTransform turn;
            turn.rotateRadians(std::atan2(double(d.x()), double(-d.y())));
            const QImage turned = m_arrowImage.transformed(turn, Qt::SmoothTransformation);
            m_arrowTexture->upload(turned.copy(QRect(turned.rect().center() - QPoint(15, 15), kPtzIconSize)));
            m_arrowPoint = m_movePoint;
        }
        m_arrowTexture->draw(m_movePoint - QPoint(16, 16), m_arrowOpacity.value());
    }
    for (int item : items) {
        const int type = ptzType(item);
        if (type == 0)
            continue;
        // Type 1 cameras get a yellow cross at the cell centre, 11 px each way, over a shadow
        // offset by one pixel.
        if (type == 1) {
            const QPoint c = m_display->itemRect(item).center();
            const QColor shadow(0, 0, 0, 64);
            m_renderer->drawLine(QPoint(c.x() + 1, c.y() - 4), QPoint(c.x() + 1, c.y() + 6), shadow);
            m_renderer->drawLine(QPoint(c.x() - 4, c.y() + 1), QPoint(c.x() + 6, c.y() + 1), shadow);
            m_renderer->drawLine(QPoint(c.x(), c.y() - 5), QPoint(c.x(), c.y() + 5), QColor(Qt::yellow));
            m_renderer->drawLine(QPoint(c.x() - 5, c.y()), QPoint(c.x() + 5, c.y()), QColor(Qt::yellow));
        }
        drawIcon(item, 0.8);
    }
    // Buttons are painted last, above everything else.
    for (const auto& b : m_buttons)
        if (b)
            b->paint();
}
