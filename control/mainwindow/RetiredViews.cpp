#include "RetiredViews.h"

#include "LoopGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Set on a widget once it is retired.
const char* const RetiredViewsProperty = "retiredView";

} // namespace

RetiredViews::RetiredViews(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &RetiredViews::poll);
}

RetiredViews::~RetiredViews()
{
    // Their owner goes, and with it what they use: no loop of theirs can
    // still run here (the control waits for its loops before it goes). The
    // process' list goes with the application: what still waits in it goes
    // with its parent.
    if (!m_deletesWhenGone)
        return;
    for (const Retired& retired : qAsConst(m_retired))
        delete retired.view;
}

void RetiredViews::retire(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    view->setProperty(RetiredViewsProperty, true);
    LoopGuard::endWithin(view);
    const bool listed = std::any_of(m_retired.begin(), m_retired.end(),
                                    [view](const Retired& retired) { return retired.view == view; });
    if (!listed)
        m_retired.append(Retired{QPointer<QWidget>(view), false});
    poll();
    if (waiting() > 0)
        m_poll.start();
}

void RetiredViews::release(QObject* object)
{
    if (!object)
        return;
    RetiredViews* list = LoopGuard::heldWithin(object) ? shared() : nullptr;
    if (!list) {
        delete object;
    } else if (object->isWidgetType()) {
        list->retire(static_cast<QWidget*>(object));
    } else {
        // Held by the list's filter until its loops have returned.
        LoopGuard::endWithin(object);
        object->deleteLater();
    }
}

bool RetiredViews::isRetired(const QWidget* widget)
{
    return widget && widget->property(RetiredViewsProperty).toBool();
}

void RetiredViews::holdDeferredDeletes()
{
    shared();
}

RetiredViews* RetiredViews::shared()
{
    static QPointer<RetiredViews> list;
    QCoreApplication* application = QCoreApplication::instance();
    if (!list && application) {
        list = new RetiredViews(application);
        list->m_deletesWhenGone = false;
        application->installEventFilter(list);
    }
    return list;
}

bool RetiredViews::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::DeferredDelete || !LoopGuard::heldWithin(watched))
        return false;
    if (watched->isWidgetType()) {
        // Deleted later by this list, once the loops within it have returned.
        retire(static_cast<QWidget*>(watched));
        return true;
    }
    // An action or a client whose question is open: the question is
    // answered no, and the delete comes again.
    LoopGuard::endWithin(watched);
    QTimer::singleShot(PollMs, watched, [watched] { watched->deleteLater(); });
    return true;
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
