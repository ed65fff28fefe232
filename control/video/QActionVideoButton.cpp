/*
 * Draws a QAction as a button on the video display. The constructor takes the action's text and
 * icon, and renderIcon draws the icon into a 32 by 32 image. bind ties the button to a clock,
 * renderer and task queue, and repaint then redraws the button's texture each time m_changed is
 * notified. The style (icon, text or both) sets the button's width in 32-pixel units. setStyle
 * marks a relayout that the next repaint carries out. m_mutex guards the image, text, style and
 * sizes shared between the action's signals and the queued repaints. Presses and releases go back
 * to the action.
 */
#include "QActionVideoButton.h"

#include "ActionManagerInterface.h"
#include "KovInterface.h"
#include "QCoreCallback.h"
#include "QVideoButton.h"
#include "QVideoPainter.h"
#include "QVideoRedraw.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QAction>
#include <QEvent>
#include <QMutexLocker>
#include <QPainter>

namespace {

// This is the pixel size of one button unit and of the rendered icon image.
constexpr int kUnit = 32;
// Text wraps at this width and is centered.
constexpr int kTextWidth = 60;

} // namespace

QActionVideoButton::QActionVideoButton(KovInterface* kov, const QString& actionId, QObject* parent)
    : QObject(parent), m_kov(kov), m_button(std::make_unique<QVideoButton>()), m_actionId(actionId)
{
    // Without an action manager or a created action, the button keeps no text or icon and never
    // shows.
    if (ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr)
        m_action = actions->createAction(this, m_actionId, QVariantHash());
    m_button->setOpacities(1.0, 0.9, 0.9);
    m_text.setTextFormat(Qt::PlainText);
    m_text.setTextWidth(kTextWidth);
    m_text.setTextOption(QTextOption(Qt::AlignCenter));
    if (!m_action)
        return;
    m_button->setToolTip(m_action->text());
    m_text.setText(m_action->text());
    m_icon = m_action->icon();
    renderIcon();
    connect(m_action, &QAction::changed, this, &QActionVideoButton::onChanged);
}

QActionVideoButton::~QActionVideoButton()
{
    // The callback link is dropped first, before the other members are destroyed.
    m_callbacks.reset();
}

void QActionVideoButton::renderIcon()
{
    // The image starts fully transparent, and the painter is scoped so it finishes before the
    // image is handed over under the lock.
    QImage image(kUnit, kUnit, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        m_icon.paint(&painter, QRect(0, 0, kUnit, kUnit), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
    // repaint reads m_iconImage under this same mutex.
    QMutexLocker lock(&m_mutex);
    m_iconImage = image;
}

void QActionVideoButton::bind(IfTaskQueue* queue, const qint64* clock, VideoRendererInterface* renderer)
{
    // The clock and renderer are kept so that repaint can re-create the button at a new width.
    m_clock = clock;
    m_renderer = renderer;
    m_bound = true;
    m_button->init(this, 0, QSize(kUnit, kUnit), clock, renderer);
    // The first picture is drawn before the callback exists, and later ones come through m_changed
    // on the queue.
    repaint();
    m_callbacks = std::make_unique<QCoreCallback>(queue);
    m_callbacks->connect(&m_changed, this, &QActionVideoButton::repaint);
}

void QActionVideoButton::unbind()
{
    // The callback is dropped before the texture is released, and the button only paints again
    // after a new bind.
    m_callbacks.reset();
    m_button->releaseTexture();
    m_bound = false;
}

int QActionVideoButton::style()
{
    QMutexLocker lock(&m_mutex);
    return m_style;
}

void QActionVideoButton::setStyle(int style)
{
    {
        QMutexLocker lock(&m_mutex);
        if (style == m_style)
            return;
        // The unit size is recovered from the current width. Under the old style, a width of 96
        // divided by m_style + 1 = 3 gives a unit of 32.
        const QSize size = m_button->size();
        if (!size.isEmpty())
            m_baseSize = QSize(size.width() / (m_style + 1), size.height());
        m_style = style;
        m_relayoutNeeded = true;
        // While unbound, the pending relayout waits for the repaint that bind performs.
        if (!m_bound)
            return;
    }
    // Notification happens outside the lock, since repaint takes the same mutex.
    m_changed.notify();
}

void QActionVideoButton::setGeometry(const QPoint& pos, const QSize& unitSize)
{
    QMutexLocker lock(&m_mutex);
    m_baseSize = unitSize;
    // The button is m_style + 1 units wide and one unit high.
    m_button->setGeometry(pos, QSize(unitSize.width() * (m_style + 1), unitSize.height()));
}

bool QActionVideoButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // Only mouse events go to the button; everything else takes QObject's path.
        return m_button->event(event);
    default:
        return QObject::event(event);
    }
}

void QActionVideoButton::setShown(bool shown)
{
    // A button without an action is never shown.
    m_button->setActive(shown && m_action);
}

void QActionVideoButton::paint()
{
    m_button->paint();
}

void QActionVideoButton::repaint()
{
    QMutexLocker lock(&m_mutex);
    // The texture is rebuilt at the new width, (m_style + 1) × 32 by 32 pixels, and the old
    // position is kept.
    if (m_relayoutNeeded) {
        m_relayoutNeeded = false;
        m_button->releaseTexture();
        const QPoint pos = m_button->pos();
        m_button->init(this, 0, QSize((m_style + 1) * kUnit, kUnit), m_clock, m_renderer);
        if (!m_baseSize.isEmpty())
            m_button->setGeometry(pos, QSize(m_baseSize.width() * (m_style + 1), m_baseSize.height()));
    }
    VideoRendererTextureRGBInterface* texture = m_button->texture();
    if (!texture)
        return;
    // A new picture of the button shows at the display's next drawing.
    QVideoRedraw::requestFor(m_clock);
    QVideoPainter painter(texture);
    // The background is black with alpha 196 so the video stays faintly visible.
    painter.fill(QColor(0, 0, 0, 196));
    QPainter& p = painter.painter();
    switch (m_style) {
    case IconOnly:
        p.drawImage(QRect(2, 2, 28, 28), m_iconImage);
        break;
    case TextOnly:
        p.setPen(Qt::lightGray);
        p.drawStaticText(QPoint(3, 3), m_text);
        break;
    case IconAndText:
        p.drawImage(QRect(3, 3, 28, 28), m_iconImage);
        p.setPen(Qt::lightGray);
        p.drawStaticText(QPoint(33, 3), m_text);
        break;
    default:
        break;
    }
    // Clears hover and press (a held press is reported as released) and
    // restarts the fade; a button without its action stays hidden.
    m_button->setActive(false);
    setShown(true);
}

void QActionVideoButton::onChanged()
{
    if (!m_action)
        return;
    // Checking the action also says it changed: a repaint then would let go
    // of the held button at once, so only a new text or icon repaints.
    {
        QMutexLocker lock(&m_mutex);
        const bool newText = m_action->text() != m_text.text();
        // Icons are compared by cache key, so only a different icon counts as new.
        const bool newIcon = m_action->icon().cacheKey() != m_icon.cacheKey();
        if (!newText && !newIcon)
            return;
        if (newText) {
            m_text.setText(m_action->text());
            m_button->setToolTip(m_action->text());
        }
        m_icon = m_action->icon();
    }
    // renderIcon is called outside the lock because it takes the mutex itself.
    renderIcon();
    m_changed.notify();
}

void QActionVideoButton::buttonPressed(QVideoButton*)
{
    if (!m_action)
        return;
    // A checkable action is toggled here and again in buttonReleased, so it is only checked while
    // the button is held.
    if (m_action->isCheckable())
        m_action->toggle();
    else
        m_action->trigger();
}

void QActionVideoButton::buttonReleased(QVideoButton*)
{
    if (m_action && m_action->isCheckable())
        m_action->toggle();
}
