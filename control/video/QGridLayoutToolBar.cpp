/*
 * Builds a pop-up toolbar with up to three input-context actions and drives its showing from one
 * 250 ms timer. popupAt() moves the bar and, while it is hidden, starts the timer; a tick shows it
 * only when the pointer is inside with no button held. While the bar is visible, each tick checks
 * the pointer and hides it once the pointer is outside; leaving the bar hides it at once.
 */
#include "QGridLayoutToolBar.h"

#include "ActionManagerInterface.h"
#include "KovInterface.h"

#include <QAction>

#include <QApplication>
#include <QCursor>

namespace {

const int PopupDelayMsecs = 250;

} // namespace

QGridLayoutToolBar::QGridLayoutToolBar(KovInterface* kov, QWidget* parent, const QVariantHash& context)
    : QToolBar(parent), m_context(context)
{
    setWindowFlags(Qt::Popup);
    // The input contexts the area under the pointer can be switched to.
    if (ActionManagerInterface* manager = kov ? kov->actionManager() : nullptr) {
        for (const char* id : {"InputDeviceContextChangeAction.view", "InputDeviceContextChangeAction.zoom",
                               "InputDeviceContextChangeAction.ptz"}) {
            // An action the manager cannot create is skipped, so the bar may hold fewer than three
            // actions or none.
            if (QAction* action = manager->createAction(this, QString::fromLatin1(id), context))
                addAction(action);
        }
    }
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(&m_timer, &QTimer::timeout, this, &QGridLayoutToolBar::onTimer);
}

void QGridLayoutToolBar::popupAt(const QPoint& globalPos)
{
    move(globalPos);
    // A visible bar is only moved; its running timer keeps watching the pointer.
    if (isHidden())
        m_timer.start(PopupDelayMsecs);
}

void QGridLayoutToolBar::onTimer()
{
    if (isVisible()) {
        // While shown, the timer keeps ticking as a watch on the pointer.
        if (underMouse())
            return;
        m_timer.stop();
        hide();
        return;
    }
    // A hidden bar gets one check per popupAt().
    m_timer.stop();
    // A bar without actions would only take the pointer's grab away from
    // the grid.
    if (actions().isEmpty())
        return;
    // A button held, e.g. during a drag, keeps the bar hidden.
    if (geometry().contains(QCursor::pos()) && QApplication::mouseButtons() == Qt::NoButton)
        show();
}

void QGridLayoutToolBar::leaveEvent(QEvent* event)
{
    m_timer.stop();
    hide();
    QToolBar::leaveEvent(event);
}
