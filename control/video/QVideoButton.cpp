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

constexpr double kOpacitySpeed = 0.02;
constexpr qint64 kRectTicks = 5;

} // namespace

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

void QVideoButton::init(QVideoButtonObserver* observer, int id, const QSize& size, const qint64* clock,
                        VideoRendererInterface* renderer)
{
    QMutexLocker lock(&m_mutex);
    m_id = id;
    m_size = size;
    m_clock = clock;
    m_opacity.setClock(clock);
    m_rect.setClock(clock);
    m_rect.setRect(QRectF(QRect(m_pos, m_size)));
    m_opacity.setSpeed(kOpacitySpeed);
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

void QVideoButton::updateState()
{
    QMutexLocker lock(&m_mutex);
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
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        // Leaving while hovered or held ends both.
        setHovered(false);
        if (m_pressed) {
            m_pressed = false;
            updateState();
            tellObserver(false);
        }
    }
    updateState();
}

void QVideoButton::setPressed(bool pressed)
{
    if (!m_active)
        pressed = false;
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    updateState();
    tellObserver(pressed);
}

void QVideoButton::setHovered(bool hovered)
{
    if (!m_active)
        hovered = false;
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (!m_toolTip.isEmpty())
        showToolTip(hovered);
    updateState();
}

bool QVideoButton::event(QEvent* event)
{
    if (!m_active || !event)
        return false;
    const auto inside = [this](QEvent* e) {
        return QRect(m_pos, m_size).contains(static_cast<QMouseEvent*>(e)->pos());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !inside(event))
            return false;
        setPressed(true);
        return true;
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            return false;
        m_pressed = false;
        updateState();
        tellObserver(false);
        return inside(event);
    }
    case QEvent::MouseButtonDblClick:
        return inside(event);
    case QEvent::MouseMove: {
        const bool in = inside(event);
        setHovered(in);
        return in;
    }
    default:
        return false;
    }
}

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

void QVideoButton::tellObserver(bool pressed)
{
    if (!m_observer)
        return;
    inGuiThread([this, pressed] {
        if (!m_observer)
            return;
        if (pressed)
            m_observer->buttonPressed(this);
        else
            m_observer->buttonReleased(this);
    });
}

void QVideoButton::showToolTip(bool show)
{
    const QString text = m_toolTip;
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
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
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
