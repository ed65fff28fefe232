/*
 * Keeps one on-video button's state, geometry and texture behind one mutex, so the GUI thread
 * (mouse events, setters) and the display thread (paint, deactivation) can both use it. Each state
 * change sets new targets through updateState, and the opacity and rectangle animators move toward
 * them along the shared clock. Observer calls and tool tips run after the lock is released and go
 * through inGuiThread. That method runs them at once in the GUI thread, or posts them there
 * guarded by a weak self pointer.
 */
#include "QVideoButton.h"

#include "QVideoButtonObserver.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QThread>
#include <QToolTip>

namespace {

// Given to the opacity animator as its speed. The rectangle instead reaches its target over
// kRectTicks ticks.
constexpr double kButtonOpacitySpeed = 0.02;
constexpr qint64 kRectTicks = 5;

} // namespace

// Each button owns a shared cell that points back at itself. Posted work holds only a weak copy
// and checks the cell, which the destructor sets to null.
QVideoButton::QVideoButton() : m_self(std::make_shared<QVideoButton*>(this)) {}

QVideoButton::QVideoButton(QVideoButtonObserver* observer, int id, const QSize& size, const qint64* clock,
                           VideoRendererInterface* renderer)
    : QVideoButton()
{
    init(observer, id, size, clock, renderer);
}

QVideoButton::~QVideoButton()
{
    // Posted work finds the button gone.
    *m_self = nullptr;
}

// Replaces the whole setup under the lock. The opacity starts at 0, so the button stays invisible
// until an active state raises it. Resetting m_texture releases any previous texture.
void QVideoButton::init(QVideoButtonObserver* observer, int id, const QSize& size, const qint64* clock,
                        VideoRendererInterface* renderer)
{
    QMutexLocker lock(&m_mutex);
    m_id = id;
    m_size = size;
    m_clock = clock;
    m_opacity.setClock(clock);
    m_rect.setClock(clock);
    // The rectangle is rebuilt from the stored position because init may bring a new size.
    m_rect.setRect(QRectF(QRect(m_pos, m_size)));
    m_opacity.setSpeed(kButtonOpacitySpeed);
    m_opacity.setValue(0);
    m_renderer = renderer;
    m_texture.reset(renderer ? renderer->createTextureRGB(size.width(), size.height()) : nullptr);
    m_observer = observer;
}

void QVideoButton::releaseTexture()
{
    QMutexLocker lock(&m_mutex);
    m_texture.reset();
}

void QVideoButton::setPos(const QPoint& pos)
{
    QMutexLocker lock(&m_mutex);
    m_pos = pos;
    m_rect.setRect(QRectF(QRect(m_pos, m_size)));
}

void QVideoButton::setGeometry(const QPoint& pos, const QSize& size)
{
    QMutexLocker lock(&m_mutex);
    m_pos = pos;
    m_size = size;
    m_rect.setRect(QRectF(QRect(m_pos, m_size)));
}

void QVideoButton::setOpacities(double pressed, double hovered, double normal)
{
    QMutexLocker lock(&m_mutex);
    m_pressedOpacity = pressed;
    m_hoveredOpacity = hovered;
    m_normalOpacity = normal;
}

void QVideoButton::setToolTip(const QString& toolTip)
{
    QMutexLocker lock(&m_mutex);
    m_toolTip = toolTip;
}

// Pressed wins over hovered, and hovered over normal. An inactive button heads to opacity 0 and
// margin 0. Example: pressed with the default margin 2, at position (10,10) and size 20x20,
// targets the rectangle (8,8) 24x24.
void QVideoButton::updateState()
{
    double opacity = 0;
    int margin = 0;
    if (m_active) {
        opacity = m_pressed ? m_pressedOpacity : m_hovered ? m_hoveredOpacity : m_normalOpacity;
        margin = m_pressed ? m_pressedMargin : m_hovered ? m_hoveredMargin : m_normalMargin;
    }
    m_opacity.animateTo(opacity);
    const QRect target = QRect(m_pos, m_size).adjusted(-margin, -margin, margin, margin);
    m_rect.animateTo(QRectF(target), kRectTicks);
}

void QVideoButton::setActive(bool active)
{
    bool unhovered = false;
    bool released = false;
    QString toolTip;
    {
        QMutexLocker lock(&m_mutex);
        // Returning early keeps a repeated deactivation from ending the same press twice.
        if (active == m_active)
            return;
        m_active = active;
        if (!active) {
            // Leaving while hovered or held ends both.
            unhovered = m_hovered;
            released = m_pressed;
            m_hovered = false;
            m_pressed = false;
        }
        toolTip = m_toolTip;
        updateState();
    }
    // These calls run only after the lock is released, since inGuiThread may run them at once in
    // this thread.
    if (unhovered && !toolTip.isEmpty())
        showToolTip(false, toolTip);
    if (released)
        tellObserver(false);
}

void QVideoButton::setPressed(bool pressed)
{
    {
        QMutexLocker lock(&m_mutex);
        // Deactivation already cleared m_pressed, so a press on an inactive button returns below
        // without effect.
        if (!m_active)
            pressed = false;
        if (pressed == m_pressed)
            return;
        m_pressed = pressed;
        updateState();
    }
    // The observer is told outside the lock, only when the pressed state really changed.
    tellObserver(pressed);
}

void QVideoButton::setHovered(bool hovered)
{
    QString toolTip;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_active)
            hovered = false;
        if (hovered == m_hovered)
            return;
        m_hovered = hovered;
        toolTip = m_toolTip;
        updateState();
    }
    if (!toolTip.isEmpty())
        showToolTip(hovered, toolTip);
}

bool QVideoButton::event(QEvent* event)
{
    // Only the four mouse event types are handled, and only while the button is active. Anything
    // else returns false, meaning the event is not taken.
    if (!event)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    QMutexLocker lock(&m_mutex);
    if (!m_active)
        return false;
    const bool inside = QRect(m_pos, m_size).contains(mouse->pos());
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !inside)
            return false;
        // The lock is dropped first because setPressed takes the same mutex itself.
        lock.unlock();
        setPressed(true);
        return true;
    case QEvent::MouseButtonRelease:
        // Taken and cleared in one step: a deactivation in the display
        // thread meanwhile finds the press already ended.
        if (!m_pressed)
            return false;
        m_pressed = false;
        updateState();
        lock.unlock();
        tellObserver(false);
        // A release ends the press even outside the rectangle. It counts as taken only when the
        // pointer is still over the button.
        return inside;
    case QEvent::MouseButtonDblClick:
        // A double click inside is taken without changing any state.
        return inside;
    default:
        lock.unlock();
        // The only type left here is MouseMove. Whether the pointer is inside sets the hover
        // state.
        setHovered(inside);
        return inside;
    }
}

// Reads the animated values under the lock and draws after releasing it. A zero opacity, an empty
// rectangle or a released texture skips the draw.
void QVideoButton::paint()
{
    QRectF rect;
    double opacity;
    {
        QMutexLocker lock(&m_mutex);
        rect = m_rect.value();
        opacity = m_opacity.value();
    }
    if (opacity != 0 && !rect.isEmpty() && m_texture)
        m_texture->draw(rect, opacity);
}

double QVideoButton::opacity()
{
    QMutexLocker lock(&m_mutex);
    return m_opacity.value();
}

QRectF QVideoButton::rect()
{
    QMutexLocker lock(&m_mutex);
    return m_rect.value();
}

bool QVideoButton::isActive() const
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

bool QVideoButton::isPressed() const
{
    QMutexLocker lock(&m_mutex);
    return m_pressed;
}

bool QVideoButton::isHovered() const
{
    QMutexLocker lock(&m_mutex);
    return m_hovered;
}

QPoint QVideoButton::pos() const
{
    QMutexLocker lock(&m_mutex);
    return m_pos;
}

QSize QVideoButton::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_size;
}

QString QVideoButton::toolTip() const
{
    QMutexLocker lock(&m_mutex);
    return m_toolTip;
}

void QVideoButton::tellObserver(bool pressed)
{
    if (!m_observer)
        return;
    // m_observer is checked again inside because the work may run later, after being posted.
    inGuiThread([this, pressed] {
        if (!m_observer)
            return;
        if (pressed)
            m_observer->buttonPressed(this);
        else
            m_observer->buttonReleased(this);
    });
}

void QVideoButton::showToolTip(bool show, const QString& text)
{
    inGuiThread([show, text] {
        if (show)
            QToolTip::showText(QCursor::pos(), text);
        else
            QToolTip::hideText();
    });
}

void QVideoButton::inGuiThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // When there is no application object, or the caller is already in its thread, the work runs
    // inline.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // The posted call keeps only a weak copy of m_self. Once the button is destroyed the cell is
    // null or freed, so the queued work is dropped and never touches the button.
    const std::weak_ptr<QVideoButton*> self = m_self;
    QMetaObject::invokeMethod(
        app,
        [self, work] {
            const auto alive = self.lock();
            if (alive && *alive)
                work();
        },
        Qt::QueuedConnection);
}
