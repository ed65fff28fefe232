#pragma once

#include "MainMenuInterface.h"

#include <QList>
#include <QObject>

class KovInterface;
class QAction;

// The application menu: the ordered list of actions that the main view's
// toolbar shows in its menu. The container or the control adds to it; it
// only grows and is not stored. Reachable from the ActiveX container.
class QMainMenu : public QObject, public MainMenuInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{6A16F1A7-B114-4EC3-9876-470356A12B6D}")
    Q_CLASSINFO("InterfaceID", "{9CE535B7-B582-4F14-8A99-4C69A2E8BA6E}")
    Q_CLASSINFO("EventsID", "{904CE902-4B09-46CC-BEEE-8CEBD4F7B2E7}")
    Q_CLASSINFO("ToSuperClass", "QMainMenu")
    Q_INTERFACES(MainMenuInterface)
    Q_DISABLE_COPY(QMainMenu)

public:
    QMainMenu(KovInterface* kov, QObject* parent);
    ~QMainMenu() override;

    QList<QAction*> actions() override;
    void addAction(QAction* action) override;
    // The container's way in: a new action of that registered action id,
    // owned by the menu, is appended; an unknown id changes nothing.
    Q_INVOKABLE void addAction(const QString& actionName);

signals:
    void actionsChanged();

private:
    KovInterface* m_kov;
    QList<QAction*> m_actions;
};
