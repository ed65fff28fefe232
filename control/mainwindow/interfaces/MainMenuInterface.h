#pragma once

#include <QList>
#include <QtPlugin>

class QAction;

// The application menu's list of actions, in the order they were added. It
// only grows. Not deleted through this table.
class MainMenuInterface
{
public:
    virtual QList<QAction*> actions() = 0;
    // Appends the action unless listed; the menu does not take it over.
    virtual void addAction(QAction* action) = 0;

protected:
    ~MainMenuInterface() = default;
};

Q_DECLARE_INTERFACE(MainMenuInterface, "com.ordex.Kov.MainMenuInterface/1.0")
