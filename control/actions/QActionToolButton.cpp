/*
 * Routes left presses and releases on a button whose default action is marked as held through
 * click(), so each of the two toggles the check state once. Every check-state step runs inside a
 * loop guard.
 */
#include "QActionToolButton.h"

#include "LoopGuard.h"

#include <QAction>
#include <QMouseEvent>

QActionToolButton::QActionToolButton(QWidget* parent)
    : QToolButton(parent)
{}

void QActionToolButton::mousePressEvent(QMouseEvent* event)
{
    if (!toggleHeldAction(event))
        QToolButton::mousePressEvent(event);
}

void QActionToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!toggleHeldAction(event))
        QToolButton::mouseReleaseEvent(event);
}

void QActionToolButton::nextCheckState()
{
    // With a default action this triggers it.
    const LoopGuard loop(this);
    QToolButton::nextCheckState();
}

bool QActionToolButton::toggleHeldAction(QMouseEvent* event)
{
    QAction* action = defaultAction();
    if (!action || event->button() != Qt::LeftButton)
        return false;
    const QVariant held = action->property("uncheckAfterRelease");
    if (!held.isValid() || !held.toBool())
        return false;
    // click() only toggles the check state of a checkable button, so the press checks and the
    // release unchecks.
    if (!isCheckable())
        setCheckable(true);
    click();
    event->accept();
    return true;
}
