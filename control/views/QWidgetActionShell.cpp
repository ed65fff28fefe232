/*
 * Puts a widget action's widget inside the shell: the constructor asks the action for it, resizes
 * keep it filling the shell, and the destructor deletes both.
 */
#include "QWidgetActionShell.h"

#include <QResizeEvent>
#include <QWidgetAction>

QWidgetActionShell::QWidgetActionShell(QWidgetAction* action, QWidget* parent)
    : QWidget(parent)
    , m_action(action)
{
    if (!action)
        return;
    m_widget = action->requestWidget(this);
    if (m_widget) {
        // rect() is the shell's size at construction, often still empty; resizeEvent sets the real
        // size later.
        m_widget->setGeometry(rect());
        m_widget->show();
    }
    action->setParent(this);
}

QWidgetActionShell::~QWidgetActionShell()
{
    delete m_widget.data();
    delete m_action.data();
}

QWidgetAction* QWidgetActionShell::action() const
{
    return m_action;
}

QWidget* QWidgetActionShell::widget() const
{
    return m_widget;
}

QSize QWidgetActionShell::sizeHint() const
{
    return m_widget ? m_widget->sizeHint() : QSize();
}

void QWidgetActionShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_widget)
        m_widget->setGeometry(QRect(QPoint(0, 0), event->size()));
}
