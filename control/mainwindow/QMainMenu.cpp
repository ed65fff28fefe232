/*
 * Keeps the menu's actions in insertion order without duplicates and emits actionsChanged on each
 * growth; the string overload asks the kov's action manager for a new action parented to the menu.
 */
#include "QMainMenu.h"

#include "ActionManagerInterface.h"
#include "KovInterface.h"

#include <QAction>

QMainMenu::QMainMenu(KovInterface* kov, QObject* parent)
    : QObject(parent)
    , m_kov(kov)
{
}

QMainMenu::~QMainMenu() = default;

QList<QAction*> QMainMenu::actions()
{
    return m_actions;
}

void QMainMenu::addAction(QAction* action)
{
    // A pointer already in the list is ignored, and no signal fires for it.
    if (m_actions.contains(action))
        return;
    m_actions.append(action);
    emit actionsChanged();
}

void QMainMenu::addAction(const QString& actionName)
{
    ActionManagerInterface* manager = m_kov ? m_kov->actionManager() : nullptr;
    if (!manager || !manager->isRegistered(actionName))
        return;
    if (QAction* action = manager->createAction(this, actionName, QVariantHash()))
        addAction(action);
}
