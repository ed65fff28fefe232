#include "QGridLayoutToolBar.h"

#include <QApplication>
#include <QCursor>

namespace {

const int PopupDelayMsecs = 250;

} // namespace

QGridLayoutToolBar::QGridLayoutToolBar(KovInterface*, QWidget* parent, const QVariantHash& context)
    : QToolBar(parent), m_context(context)
{
    setWindowFlags(Qt::Popup);
    // LATER (QInputDeviceContextChangeAction, issue 42): the three actions
    // "InputDeviceContextChangeAction.view", ".zoom" and ".ptz", made in this
    // order by the action manager's createAction with this bar as parent and
    // the context as parameters.
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(&m_timer, &QTimer::timeout, this, &QGridLayoutToolBar::onTimer);
}

void QGridLayoutToolBar::popupAt(const QPoint& globalPos)
{
    move(globalPos);
    if (isHidden())
        m_timer.start(PopupDelayMsecs);
}

void QGridLayoutToolBar::onTimer()
{
    if (isVisible()) {
        if (underMouse())
            return;
        m_timer.stop();
        hide();
        return;
    }
    m_timer.stop();
    // A bar without actions would only take the pointer's grab away from
    // the grid.
    if (actions().isEmpty())
        return;
    if (geometry().contains(QCursor::pos()) && QApplication::mouseButtons() == Qt::NoButton)
        show();
}

void QGridLayoutToolBar::leaveEvent(QEvent* event)
{
    m_timer.stop();
    hide();
    QToolBar::leaveEvent(event);
}
