#pragma once

#include "QContextData.h"

#include <QTimer>
#include <QToolBar>
#include <QVariantHash>

class KovInterface;

// The small pop-up toolbar a grid view offers at the top-left corner of the
// area under the pointer: it appears a moment after the pointer rests
// there and goes once the pointer leaves it.
class QGridLayoutToolBar : public QToolBar
{
    Q_OBJECT
    Q_DISABLE_COPY(QGridLayoutToolBar)

public:
    QGridLayoutToolBar(KovInterface* kov, QWidget* parent, const QVariantHash& context);

    // Moves there; a hidden bar shows at the next timer tick that finds the
    // pointer inside it with no button held.
    void popupAt(const QPoint& globalPos);
    bool isTimerActive() const { return m_timer.isActive(); }

public slots:
    void onTimer();

protected:
    void leaveEvent(QEvent* event) override;

private:
    QContextData m_context;
    QTimer m_timer;
};
