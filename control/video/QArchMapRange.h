#pragma once

#include "QArchMapAnimation.h"

#include <QObject>

class ArchiveInterface;
class QWidget;

// The map range a timeline widget draws: begin and end slide together to a
// new range in 400 ms, repainting the widget at every step.
class QArchMapRange
{
    Q_DISABLE_COPY(QArchMapRange)

public:
    explicit QArchMapRange(QWidget* widget);

    // The range drawn now.
    qint64 begin() const { return m_beginAnimation.now(); }
    qint64 end() const { return m_endAnimation.now(); }
    // The range aimed at.
    qint64 targetBegin() const { return m_beginAnimation.target(); }
    qint64 targetEnd() const { return m_endAnimation.target(); }
    void jump(qint64 begin, qint64 end);
    void slideTo(qint64 begin, qint64 end);
    // The bound player's range at once, (0, 0) without one.
    void jumpToPlayer(QObject* player);

private:
    QArchMapAnimation m_beginAnimation;
    QArchMapAnimation m_endAnimation;
};
