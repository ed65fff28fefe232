/*
 * Draws the ruler over the bound player's map range on black, following the player's range changes
 * with a slide and its own size with the ruler's rectangle.
 */
#include "QArchMapScaleWidget.h"

#include "ArchiveInterface.h"

#include <QPainter>
#include <QResizeEvent>

QArchMapScaleWidget::QArchMapScaleWidget(QWidget* parent)
    : QWidget(parent)
{
}

void QArchMapScaleWidget::setPlayer(int number)
{
    // Rebinding happens only for a new number; an invalid one leaves no player and number -1.
    if (number != m_playerNumber) {
        if (m_player)
            disconnect(m_player, SIGNAL(mapRangeChanged(qint64, qint64)), this,
                       SLOT(onMapRangeChanged(qint64, qint64)));
        m_player = nullptr;
        m_playerNumber = -1;
        if (m_archive && number >= 0 && number < m_archive->playerCount()) {
            m_player = m_archive->playerObject(number);
            m_playerNumber = number;
            connect(m_player, SIGNAL(mapRangeChanged(qint64, qint64)), this, SLOT(onMapRangeChanged(qint64, qint64)));
        }
    }
    // Runs even for the same number, so the range snaps back to the player's current one.
    m_range.jumpToPlayer(m_player);
    update();
}

void QArchMapScaleWidget::onMapRangeChanged(qint64 newRange1, qint64 newRange2)
{
    m_range.slideTo(newRange1, newRange2);
}

void QArchMapScaleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::lightGray);
    painter.fillRect(rect(), Qt::black);
    m_ruler.paint(&painter, m_range.begin(), m_range.end());
}

void QArchMapScaleWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_ruler.setRect(rect());
}
