/*
 * Lets a logged-in administrator resize a display item's grid area by dragging it. A press over an
 * item's right edge, bottom edge or bottom-right corner starts a drag, which records the handle,
 * the item and its grid rectangle in cells. Each move snaps the dragged edges to grid lines, asks
 * the layout to accept the new rectangle and glides a highlight toward its pixel rectangle.
 * Release stores the rectangle in the layout, and leaving the widget abandons it. Pointer events
 * run under the display's mutex, and paint draws whatever rectangle the highlight animator
 * currently holds.
 */
#include "QVideoLayerGridEditor.h"

#include "AdminManagerInterface.h"
#include "GridLayoutSettingsInterfaceEx.h"
#include "KovInterface.h"
#include "QVideoRectAnimator.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QWidget>

namespace {

// Ticks the highlight takes to glide to each newly accepted size.
constexpr int kGridEditorGlideTicks = 10;
// Translucent green: the fill's alpha is 32 of 255, the border's 128.
const QColor kFill(0, 255, 0, 32);
const QColor kBorder(0, 255, 0, 128);

} // namespace

QVideoLayerGridEditor::QVideoLayerGridEditor(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov)
    , m_widget(widget)
    , m_display(display)
    , m_renderer(display ? display->renderer() : nullptr)
    , m_layout(display ? dynamic_cast<GridLayoutSettingsInterfaceEx*>(display->layoutSettings()) : nullptr)
    , m_highlight(std::make_unique<QVideoRectAnimator>())
{
}

QVideoLayerGridEditor::~QVideoLayerGridEditor() = default;

QVideoLayerGridEditor::Handle QVideoLayerGridEditor::handleAt(const QRect& rect, const QPoint& point)
{
    // A null rectangle (zero width and height) offers no handle.
    if (rect.isNull())
        return NoHandle;
    // The corner box runs from 2 px inside the bottom-right corner to 7 px beyond it. It overlaps
    // both edge strips, so it must be tested first.
    if (QRect(rect.bottomRight() - QPoint(2, 2), QSize(10, 10)).contains(point))
        return Corner;
    // Each edge strip is 5 px wide and centred on the edge.
    if (QRect(rect.right() - 2, rect.top(), 5, rect.height()).contains(point))
        return RightEdge;
    if (QRect(rect.left(), rect.bottom() - 2, rect.width(), 5).contains(point))
        return BottomEdge;
    return NoHandle;
}

Qt::CursorShape QVideoLayerGridEditor::cursorFor(Handle handle)
{
    switch (handle) {
    case Corner:
        return Qt::SizeFDiagCursor;
    case RightEdge:
        return Qt::SizeHorCursor;
    case BottomEdge:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void QVideoLayerGridEditor::initialize(IfTaskScheduler*)
{
    // The highlight animates on the display's clock, so initialize must run before the first drag.
    m_highlight->setClock(m_display->animationClock());
    m_highlight->setEasingCurve(QEasingCurve::OutCirc);
}

bool QVideoLayerGridEditor::isAdmin() const
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    return admin && admin->isLoggedIn();
}

bool QVideoLayerGridEditor::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        break;
    default:
        // The name is also QObject's: the object's own events go there.
        return QObject::event(event);
    }
    // Only pointer events take the display's mutex, and it is held across the handler that reads
    // and changes the drag state.
    QMutexLocker lock(m_display->mutex());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event)->pos());
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event)->pos());
    case QEvent::MouseButtonRelease:
        return mouseRelease();
    case QEvent::Leave:
        return leave();
    default:
        return false;
    }
}

int QVideoLayerGridEditor::findHandle(const QPoint& point, Handle* handle, bool resetCursor)
{
    const int count = m_display->itemCount();
    for (int i = 0; i < count; ++i) {
        *handle = handleAt(m_display->itemRect(i), point);
        if (*handle != NoHandle)
            return i;
        if (resetCursor && m_widget)
            m_widget->unsetCursor();
    }
    return -1;
}

bool QVideoLayerGridEditor::mousePress(const QPoint& point)
{
    if (!isAdmin() || m_display->itemCount() == 0)
        return false;
    Handle handle = NoHandle;
    const int item = findHandle(point, &handle, false);
    if (item < 0)
        return false;
    if (m_widget)
        m_widget->setCursor(cursorFor(handle));
    // m_size is kept in grid cells; cellRect turns it into pixels for the highlight, which is set
    // there without gliding.
    m_handle = handle;
    m_item = item;
    m_size = m_display->itemGridRect(item);
    m_highlight->setRect(m_display->cellRect(m_size));
    return true;
}

bool QVideoLayerGridEditor::mouseMove(const QPoint& point)
{
    if (m_handle != NoHandle) {
        QRect result = m_size;
        const QSize size = m_display->size();
        // Example: on an 800 px wide display with 4 columns and the pointer at x 390, the right
        // edge becomes int(1.95 + 0.5) - 1 = 1, so the area ends on column 1.
        const QSize grid = m_display->gridSize();
        // A display with no size gives no scale, so the drag stays alive and nothing changes.
        if (size.width() <= 0 || size.height() <= 0)
            return true;
        // Each edge snaps to the nearest grid line.
        if (m_handle == RightEdge || m_handle == Corner)
            result.setRight(int(double(point.x()) * grid.width() / size.width() + 0.5) - 1);
        if (m_handle == BottomEdge || m_handle == Corner)
            result.setBottom(int(double(point.y()) * grid.height() / size.height() + 0.5) - 1);
        // An edge dragged past the opposite one makes the result invalid and is ignored, as is an
        // unchanged size.
        if (!result.isValid() || result == m_size)
            return true;
        // The layout checks every step. A rejected size leaves the last accepted one in place, and
        // that is the size release stores.
        if (m_layout && m_layout->checkRect(m_item, result)) {
            m_size = result;
            m_highlight->animateTo(m_display->cellRect(m_size), kGridEditorGlideTicks);
        }
        return true;
    }
    // Without a drag, hovering only sets the resize cursor, and only for an administrator.
    if (!isAdmin() || m_display->itemCount() == 0)
        return false;
    Handle handle = NoHandle;
    if (findHandle(point, &handle, true) < 0)
        return false;
    if (m_widget)
        m_widget->setCursor(cursorFor(handle));
    return true;
}

bool QVideoLayerGridEditor::mouseRelease()
{
    if (m_handle == NoHandle)
        return false;
    // Item and size are copied first because forget clears them; the layout is written once the
    // drag state is gone.
    const int item = m_item;
    const QRect size = m_size;
    forget();
    if (m_layout)
        m_layout->setRect(item, size);
    return true;
}

bool QVideoLayerGridEditor::leave()
{
    // An unfinished resize is abandoned.
    if (m_item >= 0)
        forget();
    // Leave is always reported as handled.
    return true;
}

void QVideoLayerGridEditor::forget()
{
    m_handle = NoHandle;
    m_item = -1;
    m_size = QRect();
    if (m_widget)
        m_widget->unsetCursor();
    m_highlight->reset();
}

void QVideoLayerGridEditor::paint()
{
    const QRectF rect = m_highlight->value();
    // A null highlight rectangle, as after forget, draws nothing.
    if (rect.isNull() || !m_renderer)
        return;
    m_renderer->fillRect(rect, kFill);
    // Three outlines, at the rectangle and one pixel inside and outside it, make a 3 px border.
    m_renderer->drawRect(rect, kBorder);
    m_renderer->drawRect(rect.adjusted(1, 1, -1, -1), kBorder);
    m_renderer->drawRect(rect.adjusted(-1, -1, 1, 1), kBorder);
}
