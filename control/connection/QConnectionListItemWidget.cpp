/*
 * Draws and animates one tile and turns mouse input into signals. Both constructors share setUp,
 * which names the widget and creates two 0-to-1 animations on the alpha and buttonAlpha
 * properties. The fade-in starts after the given delay, and the hover animation runs forward on
 * enter and backward on leave. The setters repaint only on a real change. paintEvent uses alpha
 * for the whole profile tile and buttonAlpha for its frame, the add tile's ground and the delete
 * icon. A left click emits deleteTriggered on the delete square, otherwise connectTriggered or
 * addItemTriggered. A right press opens a menu whose edit entry emits configTriggered after an
 * admin login.
 */
#include "QConnectionListItemWidget.h"

#include "AdminManagerInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QConnectionListWidget.h"
#include "ShownText.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

// A press and release at least this far apart (Manhattan) are no click.
constexpr int kClickDistance = 10;

// Parented to its target, so the animation is deleted with the tile.
QPropertyAnimation* animation(QObject* target, const char* property, int ms)
{
    auto* a = new QPropertyAnimation(target, property, target);
    a->setDuration(ms);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    return a;
}

} // namespace

QConnectionListItemWidget::QConnectionListItemWidget(KovInterface* kov, QConnectionListWidget* list, int delayMs)
    : QWidget(nullptr)
    , m_kov(kov)
    , m_list(list)
    , m_isAddItem(true)
{
    setUp(delayMs);
    // The add tile has no address and no delete icon. Its picture is the add icon at 96 pixels, or
    // null without an icon manager.
    m_picture = iconPixmap("item_add", 96);
}

QConnectionListItemWidget::QConnectionListItemWidget(KovInterface* kov, QConnectionListWidget* list,
                                                     const QConnectionAddress& address, int delayMs)
    : QWidget(nullptr)
    , m_kov(kov)
    , m_list(list)
    , m_isAddItem(false)
    , m_address(address)
{
    setUp(delayMs);
    // A picture that cannot be loaded stays null: the tile shows its grey fill.
    if (!address.imagePath().isEmpty()) {
        const QPixmap file(address.imagePath());
        if (!file.isNull())
            m_picture = file.scaled(300, 150, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    m_deleteIcon = iconPixmap("delete", 32);
}

// The animations are created before showItem can run. For example, a delay of -200 starts the 600
// ms linear fade-in at once and jumps it to 200 ms, an alpha of about a third. A delay of -1000 is
// capped at 600, the end.
void QConnectionListItemWidget::setUp(int delayMs)
{
    setObjectName(QStringLiteral("connectAddressBookItemWidget"));
    setMinimumSize(5, 5);
    m_fadeIn = animation(this, "alpha", 600);
    m_hover = animation(this, "buttonAlpha", 300);
    // A delay of 0 still takes the timer path, so the fade-in starts on a later pass of the event
    // loop.
    if (delayMs >= 0) {
        QTimer::singleShot(delayMs, this, &QConnectionListItemWidget::showItem);
        return;
    }
    showItem();
    // Must follow start, which resets the current time to 0.
    m_fadeIn->setCurrentTime(qMin(-qint64(delayMs), qint64(m_fadeIn->duration())));
}

// The named icon as a size by size pixmap, or a null pixmap when kov or its icon manager is
// missing.
QPixmap QConnectionListItemWidget::iconPixmap(const char* name, int size) const
{
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    return icons ? icons->icon(QString::fromLatin1(name), 0).pixmap(size, size) : QPixmap();
}

void QConnectionListItemWidget::setAlpha(qreal alpha)
{
    // Adding 1 to both values lets qFuzzyCompare work near 0, where a direct comparison with 0
    // never matches. An unchanged value skips the repaint.
    if (qFuzzyCompare(alpha + 1.0, m_alpha + 1.0))
        return;
    m_alpha = alpha;
    update();
}

void QConnectionListItemWidget::setButtonAlpha(qreal alpha)
{
    if (qFuzzyCompare(alpha + 1.0, m_buttonAlpha + 1.0))
        return;
    m_buttonAlpha = alpha;
    update();
}

QRect QConnectionListItemWidget::deleteButtonRect() const
{
    if (m_isAddItem)
        return QRect();
    // For example, on a 310 by 160 tile the square is 24 by 24 at (278, 128).
    return QRect(width() - 32, height() - 32, 24, 24);
}

void QConnectionListItemWidget::showItem()
{
    m_fadeIn->start();
}

void QConnectionListItemWidget::enterEvent(QEvent* event)
{
    // Turning the direction of a running animation makes it go back from its current value instead
    // of restarting. start is called only when the animation is stopped.
    m_hover->setDirection(QAbstractAnimation::Forward);
    if (m_hover->state() != QAbstractAnimation::Running)
        m_hover->start();
    QWidget::enterEvent(event);
}

void QConnectionListItemWidget::leaveEvent(QEvent* event)
{
    m_hover->setDirection(QAbstractAnimation::Backward);
    if (m_hover->state() != QAbstractAnimation::Running)
        m_hover->start();
    QWidget::leaveEvent(event);
}

void QConnectionListItemWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    // The right press runs the menu inside this handler. The event then returns below without
    // reaching the base class.
    if (event->button() == Qt::RightButton)
        showContextMenu();
    if (event->button() != Qt::LeftButton)
        return;
    // A left press drops the hover highlight at once. repaint draws it synchronously, before the
    // press goes on to the base class.
    if (m_buttonAlpha != 0.0) {
        m_hover->stop();
        setButtonAlpha(0.0);
        repaint();
    }
    // The list sees the press too, and can start a drag.
    QWidget::mousePressEvent(event);
}

void QConnectionListItemWidget::showContextMenu()
{
    QMenu menu;
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    QAction* edit = menu.addAction(icons ? icons->icon(QStringLiteral("config"), 0) : QIcon(),
                                   tr("Edit properties ..."));
    // The menu's event loop may outlive this tile, so after exec nothing touches the tile unless
    // the guard reports it alive.
    const LoopGuard loop(this, &menu);
    if (menu.exec(QCursor::pos()) != edit || !loop.ownerAlive())
        return;
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    // Without an admin manager, or with a refused login, no signal is emitted.
    if (admin && admin->requestLogin(parentWidget()))
        emit configTriggered(m_address);
}

void QConnectionListItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // For example, a press at (10,10) and release at (16,13) are 9 apart, which is a click. A
    // release at (16,15) is 11 apart and is not. A release outside the tile is never a click.
    const bool click = event->button() == Qt::LeftButton && rect().contains(event->pos())
        && (event->pos() - m_pressPos).manhattanLength() < kClickDistance;
    if (!click) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The delete square is empty for the add tile, so its clicks go on below.
    if (deleteButtonRect().contains(event->pos())) {
        emit deleteTriggered(m_address);
        return;
    }
    // Set to full without animation, lighting the tile at the click.
    setButtonAlpha(1.0);
    if (m_isAddItem)
        emit addItemTriggered();
    else
        emit connectTriggered(m_address);
}

void QConnectionListItemWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The tile less 5 pixels on each side. For example, 310 by 160 gives 300 by 150 at (5,5).
    const QRectF inner = QRectF(rect()).adjusted(5, 5, -5, -5);

    if (m_isAddItem) {
        // The dark ground fades in with the hover; the light plus and caption
        // are drawn over it at full strength, so that they read on the
        // screen's grey at rest as well as on the dark ground.
        painter.setOpacity(qMin(m_buttonAlpha + 0.5, 1.0));
        painter.fillRect(inner, QColor(32, 32, 32));
        painter.fillRect(inner, QColor(0, 0, 0, 160));
        painter.setOpacity(1.0);
        painter.drawPixmap(QRect(30, 30, 96, 96), m_picture);
        painter.setPen(Qt::white);
        painter.drawText(inner.adjusted(115, 5, -15, -5), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("Add new profile ..."));
        return;
    }

    painter.setOpacity(m_alpha);
    // At rest, buttonAlpha 0 makes the rounded frame invisible. At full hover its fill is black at
    // alpha 128 and its outline opaque.
    painter.setBrush(QColor(0, 0, 0, int(m_buttonAlpha * 128)));
    painter.setPen(QColor(64, 64, 64, int(m_buttonAlpha * 255)));
    painter.drawRoundedRect(QRectF(rect()), 5, 5);

    painter.fillRect(inner, QColor(128, 128, 128));
    if (!m_picture.isNull())
        painter.drawPixmap(inner, m_picture, QRectF(m_picture.rect()));

    painter.setPen(Qt::white);
    QRectF band = inner;
    // The bottom third of inner. For example, an inner height of 150 gives a 50 pixel band.
    band.setTop(inner.bottom() - inner.height() / 3);
    // With no description no band is drawn, and the picture shows whole.
    if (!m_address.description().isEmpty()) {
        painter.fillRect(band, QColor(0, 0, 0, 160));
        painter.drawText(band.adjusted(15, 5, -15, -5), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         ShownText::cut(m_address.description()));
    }

    // Opacity now follows buttonAlpha alone, not alpha, so the delete icon shows only as the hover
    // lights it.
    painter.setOpacity(m_buttonAlpha);
    painter.drawPixmap(deleteButtonRect(), m_deleteIcon);
}
