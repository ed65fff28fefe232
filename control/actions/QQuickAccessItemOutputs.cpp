/*
 * Turns a chosen row of the current device's outputs into that output's action, made through the
 * action manager, triggered once and deleted.
 */
#include "QQuickAccessItemOutputs.h"

#include "KovInterface.h"
#include "ActionManagerInterface.h"

#include <QAction>

QQuickAccessItemOutputs::QQuickAccessItemOutputs(KovInterface* root)
    : QQuickAccessChannelItem(root, QStringLiteral("output"))
{
}

QString QQuickAccessItemOutputs::title()
{
    return tr("Set output");
}

QString QQuickAccessItemOutputs::id()
{
    return QStringLiteral("output");
}

bool QQuickAccessItemOutputs::invoke(int index)
{
    const QString object = objectAt(index);
    ActionManagerInterface* actions = m_root ? m_root->actionManager() : nullptr;
    if (object.isEmpty() || !actions)
        return false;
    // The row's object is the action id; the action is made without a parent, so it is deleted
    // here right after it is triggered.
    QAction* action = actions->createAction(nullptr, object, QVariantHash());
    if (!action)
        return false;
    action->trigger();
    delete action;
    return true;
}
