/*
 * Zooms the picture of a camera cell, but only while the input context is the zoom context. A drag
 * draws a selection band, the wheel zooms in or out, a drag on a zoomed cell pans it, a small
 * navigator in the bottom-right corner moves the window, and coloured marks show where other cells
 * of the same camera are zoomed and can be dragged. Zoom windows are rectangles in units from 0 to
 * 10000 of the cell and are stored in the layout settings. Painting reads m_zoomCache, which is
 * filled by rebuild and refreshed through the layout's zoomChanged signal. Mouse handlers run
 * under the display mutex and change state that paint reads. Animations run on the display's
 * animation clock.
 */
#include "QVideoLayerZoom.h"

#include "CurrentItemInterface.h"
#include "GridLayoutSettingsInterface.h"
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "KovInterface.h"
#include "QInputDeviceContext.h"
#include "QVideoRedraw.h"
#include "QVideoUtils.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QWheelEvent>

namespace {

// The whole picture expressed in zoom units, which are ten-thousandths of the cell on each axis.
const QRect kZoomFullPicture(0, 0, 10000, 10000);
const QSize kNavigatorSize(256, 196);
// The number of animation ticks the selection band takes to catch up with the mouse.
constexpr int kSelectionTicks = 10;
// Zooming in stops before the window gets narrower than a tenth.
constexpr int kSmallestZoom = 1000;

// Maps a pixel in the range first..last to units. For example, a cell from 100 to 499 maps 300 to
// 200 * 10000 / 399 = 5012. A zero-length range gives 0 instead of dividing by zero. The 64-bit
// product avoids overflow.
int toUnit(int value, int first, int last)
{
    return last == first ? 0 : int(qint64(value - first) * 10000 / (last - first));
}

// The inverse of toUnit: 5012 in a cell from 100 to 499 maps back to 300.
int toPixel(int value, int first, int last)
{
    return first + int(qint64(value) * (last - first) / 10000);
}

// An empty zoom and the full picture both count as no zoom, so neither gets bars or a red window.
bool isPartOfPicture(const QRect& zoom)
{
    return !zoom.isEmpty() && zoom != kZoomFullPicture;
}

} // namespace

QVideoLayerZoom::QVideoLayerZoom(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov), m_widget(widget), m_display(display), m_renderer(display ? display->renderer() : nullptr)
{
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    m_utils = std::make_unique<QVideoUtils>(app ? app->frameAllocator() : nullptr);
    setUpAnimators();
    // Seven translucent colours; a mark takes its colour from the marked cell's index modulo 7.
    for (Qt::GlobalColor colour : {Qt::darkBlue, Qt::blue, Qt::green, Qt::yellow, Qt::darkYellow, Qt::red, Qt::magenta}) {
        QColor mark(colour);
        mark.setAlpha(80);
        m_markColours << mark;
    }
    m_context = m_display->inputContext();
    if (QInputDeviceContext* input = m_kov ? m_kov->input() : nullptr)
        connect(input, &QInputDeviceContext::contextChanged, this, &QVideoLayerZoom::inputContextChanged);
    // Connects only when the layout settings are a QObject. The string-based signal is resolved at
    // run time.
    if (auto* layout = dynamic_cast<QObject*>(m_display->layoutSettings()))
        connect(layout, SIGNAL(zoomChanged(int,QRect)), this, SLOT(zoomChanged(int,QRect)));
    rebuildMarks();
}

QVideoLayerZoom::~QVideoLayerZoom() = default;

void QVideoLayerZoom::setUpAnimators()
{
    // Binds the animators to the display clock. initialize does this again.
    const qint64* clock = m_display->animationClock();
    m_selection.setClock(clock);
    m_selection.setEasingCurve(QEasingCurve::OutCirc);
    m_shade.setClock(clock);
    m_shade.setSpeed(0.05);
    m_navigatorFade.setClock(clock);
    m_navigatorFade.setSpeed(0.02);
}

// ---- Units

QPoint QVideoLayerZoom::toUnits(const QPoint& point, const QRect& cell)
{
    return QPoint(toUnit(point.x(), cell.left(), cell.right()), toUnit(point.y(), cell.top(), cell.bottom()));
}

QRect QVideoLayerZoom::toUnits(const QRect& rect, const QRect& cell)
{
    return QRect(toUnits(rect.topLeft(), cell), toUnits(rect.bottomRight(), cell));
}

QRect QVideoLayerZoom::toPixels(const QRect& zoom, const QRect& cell)
{
    return QRect(QPoint(toPixel(zoom.left(), cell.left(), cell.right()), toPixel(zoom.top(), cell.top(), cell.bottom())),
                 QPoint(toPixel(zoom.right(), cell.left(), cell.right()),
                        toPixel(zoom.bottom(), cell.top(), cell.bottom())));
}

QRect QVideoLayerZoom::navigatorRect(const QRect& cell)
{
    // For example, an 800x600 cell scales to 256x192, is then held to 30% of the cell (240x180),
    // and is placed 5 pixels in from the bottom-right corner.
    QSize size = cell.size().scaled(kNavigatorSize, Qt::KeepAspectRatio);
    const QSize limit(int(0.3 * cell.width()), int(0.3 * cell.height()));
    if (size.width() > limit.width() || size.height() > limit.height())
        size = size.scaled(limit, Qt::KeepAspectRatio);
    // A navigator of 32x24 pixels or smaller would be useless, so none is given.
    if (size.width() <= 32 || size.height() <= 24)
        return QRect();
    return QRect(cell.bottomRight() - QPoint(size.width() + 5, size.height() + 5), size);
}

// ---- Layout access

QRect QVideoLayerZoom::zoomOf(int item)
{
    GridLayoutSettingsInterface* layout = m_display->layoutSettings();
    // Without layout settings, every cell counts as showing the whole picture.
    return layout ? layout->zoom(item) : kZoomFullPicture;
}

bool QVideoLayerZoom::isZoomed(int item)
{
    GridLayoutSettingsInterface* layout = m_display->layoutSettings();
    return layout && layout->isZoom(item);
}

void QVideoLayerZoom::setZoom(int item, const QRect& zoom)
{
    if (GridLayoutSettingsInterface* layout = m_display->layoutSettings())
        layout->setZoom(item, zoom);
}

void QVideoLayerZoom::makeCurrent(int item)
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    if (current && m_display->hasItemChannel(item))
        current->setVideoChannel(m_display->itemView(item));
}

// ---- Display thread

void QVideoLayerZoom::initialize(IfTaskScheduler*)
{
    setUpAnimators();
    // The texture has a fixed size; draw stretches it over the navigator rectangle.
    if (m_renderer)
        m_navigatorTexture.reset(m_renderer->createTextureRGB(kNavigatorSize.width(), kNavigatorSize.height()));
}

void QVideoLayerZoom::rebuild()
{
    hideNavigator();
    const int count = m_display->itemCount();
    // Holds one zoom per cell for paint, so painting does not ask the layout for every cell.
    m_zoomCache.resize(count);
    for (int i = 0; i < count; ++i)
        m_zoomCache[i] = zoomOf(i);
}

void QVideoLayerZoom::clear()
{
    m_navigatorTexture.reset();
}

void QVideoLayerZoom::frameReceived(int item, IfFrame* frame)
{
    // Only 4:2:0 YUV frames are converted into the navigator.
    if (!frame || !frame->meta() || frame->meta()->format() != IfFrameMeta::FormatYuv420)
        return;
    // Only frames of the navigator's cell are uploaded, and only while the navigator is showing or
    // fading in.
    if (item != m_navigatorItem || m_navigatorFade.target() == 0 || !m_navigatorTexture)
        return;
    m_navigatorFilled = true;
    m_utils->uploadRgb(frame, kZoomFullPicture, m_navigatorTexture.get());
}

void QVideoLayerZoom::paint()
{
    if (!m_renderer)
        return;
    const double fade = m_navigatorFade.value();
    if (m_navigatorItem != -1 && !m_navigatorRect.isEmpty() && fade > 0) {
        // A two-step dark shadow 1 and 2 pixels below and to the right of the navigator.
        m_renderer->fillRect(m_navigatorRect.translated(2, 2), QColor(0, 0, 0, int(fade * 64)));
        m_renderer->fillRect(m_navigatorRect.translated(1, 1), QColor(0, 0, 0, int(fade * 96)));
        if (m_navigatorFilled && m_navigatorTexture)
            m_navigatorTexture->draw(m_navigatorRect, fade);
        const QRect zoom = zoomOf(m_navigatorItem);
        // The red window appears only once the fade is complete.
        if (fade == 1.0 && isPartOfPicture(zoom))
            m_renderer->fillRect(toPixels(zoom, m_navigatorRect), QColor(255, 0, 0, 96));
    }

    const QRect band = m_selection.value().toRect();
    if (m_selecting && !band.isNull()) {
        const QRect r = m_display->itemRect(m_activeItem);
        const QColor shade(0, 0, 0, int(m_shade.value() * 128));
        // Four shaded rectangles cover the cell around the band, leaving the band clear. A white
        // outline then marks the band.
        m_renderer->fillRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(band.left(), r.bottom())), shade);
        m_renderer->fillRect(QRect(QPoint(band.right() + 1, r.top() + 1), QPoint(r.right(), r.bottom())), shade);
        m_renderer->fillRect(QRect(QPoint(band.left() + 1, r.top() + 1), QPoint(band.right(), band.top())), shade);
        m_renderer->fillRect(QRect(QPoint(band.left() + 1, band.bottom() + 1), QPoint(band.right(), r.bottom())),
                             shade);
        m_renderer->drawRect(band.adjusted(0, 0, -1, -1), QColor(255, 255, 255, 128));
    }

    // Where the zoomed window lies in the whole picture.
    const QColor bar(0, 0, 0, 128);
    // A vertical bar at the right edge and a horizontal bar at the bottom edge show the zoomed
    // window's extent within the whole picture.
    for (int i = 0; i < m_zoomCache.size(); ++i) {
        const QRect zoom = m_zoomCache[i];
        if (!m_display->hasItemChannel(i) || !isPartOfPicture(zoom))
            continue;
        const QRect r = m_display->itemRect(i);
        const QRect part = toPixels(zoom, r);
        m_renderer->fillRect(QRect(QPoint(r.right() - 7, part.top()), QPoint(r.right() - 2, part.bottom())), bar);
        m_renderer->fillRect(QRect(QPoint(part.left(), r.bottom() - 7), QPoint(part.right(), r.bottom() - 2)), bar);
    }

    // On an unzoomed cell, each mark shows the window of another cell that shows the same camera.
    for (int i = 0; i < m_marks.size(); ++i) {
        const QRect r = m_display->itemRect(i);
        for (const auto& mark : m_marks[i])
            m_renderer->fillRect(toPixels(mark.second, r), m_markColours[mark.first % m_markColours.size()]);
    }
}

// ---- GUI thread

void QVideoLayerZoom::inputContextChanged(InputContext context)
{
    QMutexLocker lock(m_display->mutex());
    m_context = context;
    hideNavigator();
    rebuildMarks();
    QVideoRedraw::requestFor(m_display->animationClock());
}

void QVideoLayerZoom::zoomChanged(int item, const QRect& zoom)
{
    QMutexLocker lock(m_display->mutex());
    // Signals for cells outside the cache only rebuild the marks.
    if (item >= 0 && item < m_zoomCache.size())
        m_zoomCache[item] = zoom;
    rebuildMarks();
    QVideoRedraw::requestFor(m_display->animationClock());
}

void QVideoLayerZoom::rebuildMarks()
{
    // Marks exist only in the zoom context; at any other time the list stays empty.
    m_marks.clear();
    if (m_context != InputContextZoom)
        return;
    const int count = m_display->itemCount();
    m_marks.resize(count);
    for (int i = 0; i < count; ++i) {
        // Only unzoomed cells with a channel get marks. They get one mark for every other zoomed
        // cell that shows the same view, which makes the loop quadratic in the number of cells.
        if (!m_display->hasItemChannel(i) || isZoomed(i))
            continue;
        const QString view = m_display->itemView(i);
        for (int j = 0; j < count; ++j)
            if (j != i && m_display->itemView(j) == view && isZoomed(j))
                m_marks[i].append(qMakePair(j, zoomOf(j)));
    }
}

bool QVideoLayerZoom::event(QEvent* event)
{
    QMutexLocker lock(m_display->mutex());
    // Returning false outside the zoom context leaves the event to the other layers.
    if (!event || m_context != InputContextZoom)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event)->pos());
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event)->pos());
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    default:
        return false;
    }
}

bool QVideoLayerZoom::mousePress(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    const int item = m_display->indexAt(pos);
    if (item < 0)
        return false;
    const QRect cell = m_display->itemRect(item);
    if (event->button() == Qt::RightButton) {
        // A right click clears the zoom with an empty rectangle, which this layer treats the same
        // as the whole picture.
        setZoom(item, QRect());
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    // The navigator takes clicks only once it is fully shown.
    if (navigatorRect(cell).contains(pos) && m_navigatorFade.value() == 1.0) {
        pressNavigator(pos);
        return true;
    }
    if (isZoomed(item)) {
        hideNavigator();
        startPan(pos);
        return true;
    }
    const MarkHit hit = markAt(pos);
    if (hit.marked != -1) {
        hideNavigator();
        m_markMouseItem = hit.item;
        m_markItem = hit.marked;
        m_markDragging = m_markMouseItem != -1 && m_markItem != -1;
        // The press still makes the camera current below.
        return false;
    }
    hideNavigator();
    startSelection(pos);
    return true;
}

bool QVideoLayerZoom::mouseMove(const QPoint& pos)
{
    // A drag already under way gets every move, tried in this order; hovering is handled only when
    // no drag is active.
    if (m_selecting) {
        moveSelection(pos);
        return true;
    }
    if (m_markDragging) {
        moveMark(pos);
        return true;
    }
    if (m_panning) {
        movePan(pos);
        return true;
    }
    if (m_navigatorDragging) {
        moveNavigator(pos);
        return true;
    }
    const int item = m_display->indexAt(pos);
    const QRect cell = m_display->itemRect(item);
    if (navigatorRect(cell).contains(pos)) {
        // Only a zoomed cell has a window to show in it.
        if (!isZoomed(item))
            return false;
        showNavigator(item, cell);
        return true;
    }
    hideNavigator();
    return false;
}

bool QVideoLayerZoom::mouseRelease(const QPoint& pos)
{
    if (m_selecting) {
        // The release applies the last position before the drag state is cleared.
        moveSelection(pos);
        finishSelection();
        return true;
    }
    if (m_panning) {
        movePan(pos);
        m_panning = false;
        m_panPoint = QPoint();
        m_panZoom = QRect();
        return true;
    }
    if (m_markDragging) {
        moveMark(pos);
        m_markDragging = false;
        m_markMouseItem = m_markItem = -1;
        return true;
    }
    if (m_navigatorDragging) {
        moveNavigator(pos);
        m_navigatorDragging = false;
        return true;
    }
    return false;
}

bool QVideoLayerZoom::wheel(QWheelEvent* event)
{
    // The wheel is ignored during a band, pan or navigator drag.
    if (m_selecting || m_panning || m_navigatorDragging)
        return false;
    const QPoint pos = event->position().toPoint();
    const MarkHit hit = markAt(pos);
    // A mark under the pointer sends the wheel to the marked cell; otherwise it goes to the cell
    // under the pointer.
    const int target = hit.marked != -1 ? hit.marked : m_display->indexAt(pos);
    m_activeItem = target;
    if (target == -1 || !m_display->hasItemChannel(target))
        return false;
    const int delta = event->angleDelta().y();
    QRect zoom = zoomOf(target);
    // For example, a delta of 120 on the full picture gives a step of 600, which moves each edge
    // 600 units inwards. A small result is raised to 1 unit.
    int step = int(qint64(delta) * zoom.width() * 5 / 10000);
    if (step == 0)
        step = delta > 0 ? 1 : -1;
    zoom.adjust(step, step, -step, -step);
    // Zooming in is refused once the width or height would be 1000 units or less. Zooming out is
    // always applied.
    if (delta < 0 || (zoom.width() > kSmallestZoom && zoom.height() > kSmallestZoom))
        setZoom(target, zoom);
    return true;
}

// ---- Selection

void QVideoLayerZoom::startSelection(const QPoint& pos)
{
    const int item = m_display->indexAt(pos);
    if (item == -1 || !m_display->hasItemChannel(item))
        return;
    // The band starts as a single pixel at the press point.
    m_selection.setRect(QRectF(QRect(pos, QSize(1, 1))));
    m_activeItem = item;
    m_selecting = true;
    makeCurrent(item);
}

void QVideoLayerZoom::moveSelection(const QPoint& pos)
{
    // The start is read from the target, because the band's value lags behind during the
    // animation.
    const QPoint start = m_selection.target().toRect().topLeft();
    const QRect cell = m_display->itemRect(m_activeItem);
    const QPoint drag = pos - start;
    const QPoint room = cell.bottomRight() - start;
    // The band keeps the cell's aspect ratio and covers the drag. It is then cut down to fit the
    // room left to the cell's bottom-right corner, and negative sizes become 0.
    QSize size = cell.size().scaled(QSize(drag.x(), drag.y()), Qt::KeepAspectRatioByExpanding);
    if (size.width() > room.x() || size.height() > room.y())
        size = cell.size().scaled(QSize(room.x(), room.y()), Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(0, 0));
    m_shade.animateTo(1.0);
    m_selection.animateTo(QRectF(QRect(start, size)), kSelectionTicks);
}

void QVideoLayerZoom::finishSelection()
{
    const QRect band = m_selection.target().toRect();
    // A band of 10x10 pixels or less is dropped as a click.
    if (band.width() > 10 && band.height() > 10)
        setZoom(m_activeItem, toUnits(band, m_display->itemRect(m_activeItem)));
    m_selection.reset();
    m_shade.setValue(0.0);
    m_activeItem = -1;
    m_selecting = false;
}

// ---- Pan

void QVideoLayerZoom::startPan(const QPoint& pos)
{
    const int item = m_display->indexAt(pos);
    if (item == -1 || !m_display->hasItemChannel(item))
        return;
    // Pan offsets are measured from the press point and from the zoom at the press, not from the
    // previous move.
    m_panPoint = toUnits(pos, m_display->itemRect(item));
    m_panZoom = zoomOf(item);
    m_panning = true;
    m_activeItem = item;
    makeCurrent(item);
}

void QVideoLayerZoom::movePan(const QPoint& pos)
{
    const QPoint offset = m_panPoint - toUnits(pos, m_display->itemRect(m_activeItem));
    // The window moves against the mouse, so the picture follows it.
    const QPoint scaled(int(qint64(offset.x()) * m_panZoom.width() / 10000),
                        int(qint64(offset.y()) * m_panZoom.height() / 10000));
    // For example, with a window 5000 units wide and the mouse moved 2000 units right, the window
    // moves 1000 units left.
    setZoom(m_activeItem, m_panZoom.translated(scaled));
}

// ---- Navigator

void QVideoLayerZoom::showNavigator(int item, const QRect& cell)
{
    const QRect rect = navigatorRect(cell);
    // The rectangle and cell are fixed at the first show. A new cell clears m_navigatorFilled, so
    // the old picture is not drawn until a frame arrives.
    if (!m_navigatorShown && m_display->hasItemChannel(item) && !rect.isNull()) {
        m_navigatorRect = rect;
        m_navigatorShown = true;
        if (item != m_navigatorItem) {
            m_navigatorFilled = false;
            m_navigatorItem = item;
        }
    }
    // The fade starts again on every call, which also cancels a fade-out that is under way.
    m_navigatorFade.animateTo(1.0);
}

void QVideoLayerZoom::hideNavigator()
{
    m_navigatorFade.animateTo(0.0);
    m_navigatorShown = false;
}

void QVideoLayerZoom::pressNavigator(const QPoint& pos)
{
    const int item = m_display->indexAt(pos);
    // Only a zoomed cell starts a navigator drag, and its window jumps to the press. The click
    // makes the cell current in every case.
    if (isZoomed(item)) {
        m_navigatorDragging = true;
        showNavigator(item, m_display->itemRect(item));
        moveNavigator(pos);
    }
    makeCurrent(item);
}

void QVideoLayerZoom::moveNavigator(const QPoint& pos)
{
    QRect zoom = zoomOf(m_navigatorItem);
    // The window keeps its size and is centred on the pointer's position within the navigator.
    zoom.moveCenter(toUnits(pos, m_navigatorRect));
    setZoom(m_navigatorItem, zoom);
}

// ---- Marks

QVideoLayerZoom::MarkHit QVideoLayerZoom::markAt(const QPoint& pos)
{
    MarkHit hit;
    hit.item = m_display->indexAt(pos);
    // A cell without marks returns only its index.
    if (hit.item == -1 || hit.item >= m_marks.size())
        return hit;
    const QPoint unit = toUnits(pos, m_display->itemRect(hit.item));
    int best = -1;
    for (const auto& mark : m_marks[hit.item]) {
        if (!mark.second.contains(unit))
            continue;
        // Among the marks that contain the pointer, the one whose centre is nearest by Manhattan
        // distance wins.
        const int distance = (unit - mark.second.center()).manhattanLength();
        if (best == -1 || distance < best) {
            best = distance;
            hit.marked = mark.first;
        }
    }
    return hit;
}

void QVideoLayerZoom::moveMark(const QPoint& pos)
{
    QRect zoom = zoomOf(m_markItem);
    // The marked cell's window is centred on the pointer, measured in the units of the cell under
    // the mouse.
    zoom.moveCenter(toUnits(pos, m_display->itemRect(m_markMouseItem)));
    setZoom(m_markItem, zoom);
}
