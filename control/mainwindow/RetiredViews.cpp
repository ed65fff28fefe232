#include "RetiredViews.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QThread>
#include <QWidget>

namespace {

// The drags of the control belong to the application object while they run.
bool retiredViewsDragRunning()
{
    return QCoreApplication::instance() &&
           QCoreApplication::instance()->findChild<QDrag*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool retiredViewsLoopOpen()
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget() || retiredViewsDragRunning();
}

int retiredViewsLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

RetiredViews::RetiredViews(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &RetiredViews::poll);
}

RetiredViews::~RetiredViews() = default;

void RetiredViews::retire(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    if (!retiredViewsLoopOpen()) {
        view->deleteLater();
        return;
    }
    // Every pop-up and drag belongs to the screen that is going; a dialog
    // only when it is the view's own.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    QDrag::cancel();
    for (QDialog* dialog : view->findChildren<QDialog*>())
        if (dialog->isVisible())
            dialog->reject();
    m_waiting.append(Waiting{QPointer<QWidget>(view), retiredViewsLoopLevel()});
    m_poll.start();
}

int RetiredViews::waiting() const
{
    return m_waiting.size();
}

void RetiredViews::poll()
{
    const int level = retiredViewsLoopLevel();
    const bool open = retiredViewsLoopOpen();
    for (int i = m_waiting.size(); i-- > 0;) {
        const Waiting& waiting = m_waiting.at(i);
        if (!waiting.view) {
            m_waiting.removeAt(i);
        } else if (level < waiting.loopLevel && !open) {
            waiting.view->deleteLater();
            m_waiting.removeAt(i);
        }
    }
    if (m_waiting.isEmpty())
        m_poll.stop();
}
