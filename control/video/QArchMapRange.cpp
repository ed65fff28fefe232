/*
 * Keeps the drawn map range as two animated ends that move together and repaint the owning widget
 * on every value.
 */
#include "QArchMapRange.h"

#include "ArchivePlayerInterface.h"

#include <QWidget>

QArchMapRange::QArchMapRange(QWidget* widget)
{
    for (QArchMapAnimation* animation : {&m_beginAnimation, &m_endAnimation})
        QObject::connect(animation, &QVariantAnimation::valueChanged, widget, QOverload<>::of(&QWidget::update));
}

void QArchMapRange::jump(qint64 begin, qint64 end)
{
    m_beginAnimation.jump(begin);
    m_endAnimation.jump(end);
}

void QArchMapRange::slideTo(qint64 begin, qint64 end)
{
    m_beginAnimation.slideTo(begin);
    m_endAnimation.slideTo(end);
}

void QArchMapRange::jumpToPlayer(QObject* object)
{
    // qobject_cast yields null for an object that does not implement the player interface, which
    // then also counts as no player.
    ArchivePlayerInterface* player = object ? qobject_cast<ArchivePlayerInterface*>(object) : nullptr;
    jump(player ? player->mapRangeBegin() : 0, player ? player->mapRangeEnd() : 0);
}
