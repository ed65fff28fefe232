#include "RetiredViews.h"

#include "LoopGuard.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

RetiredViews::RetiredViews(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &RetiredViews::poll);
}

RetiredViews::~RetiredViews()
{
    // Their owner goes, and with it what they use: no loop of theirs can
    // still run here (the control waits for its loops before it goes).
    for (const Retired& retired : qAsConst(m_retired))
        delete retired.view;
}

void RetiredViews::retire(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    LoopGuard::endWithin(view);
    m_retired.append(Retired{QPointer<QWidget>(view), false});
    poll();
    if (waiting() > 0)
        m_poll.start();
}

int RetiredViews::waiting() const
{
    return int(std::count_if(m_retired.begin(), m_retired.end(),
                             [](const Retired& retired) { return retired.view && !retired.deleting; }));
}

void RetiredViews::poll()
{
    for (int i = m_retired.size(); i-- > 0;) {
        Retired& retired = m_retired[i];
        if (!retired.view) {
            m_retired.removeAt(i);
        } else if (!retired.deleting) {
            // A loop the window's code opened since is ended too.
            LoopGuard::endWithin(retired.view);
            if (!LoopGuard::heldWithin(retired.view)) {
                retired.view->deleteLater();
                retired.deleting = true;
            }
        }
    }
    if (waiting() == 0)
        m_poll.stop();
}

bool RetiredViews::holdDeferredDelete(QWidget* window, QEvent* event, bool everyLoop)
{
    if (!window || event->type() != QEvent::DeferredDelete)
        return false;
    if (!(everyLoop ? LoopGuard::anyHeld() : LoopGuard::heldWithin(window)))
        return false;
    window->hide();
    if (everyLoop)
        LoopGuard::endAll();
    LoopGuard::endWithin(window);
    QTimer::singleShot(PollMs, window, [window] { window->deleteLater(); });
    return true;
}
