#include "QMainMenu.h"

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
    if (m_actions.contains(action))
        return;
    m_actions.append(action);
    emit actionsChanged();
}

void QMainMenu::addAction(const QString& actionName)
{
    // LATER (action manager): when m_kov->actionManager() has a factory for
    // the name (isRegistered), create the action with createAction(this,
    // actionName, {}) and append it like any other. Until the action manager
    // exists no name is registered, so nothing is added.
    Q_UNUSED(actionName)
}
