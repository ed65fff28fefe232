#pragma once

#include "QContextData.h"

#include <QToolBar>
#include <QVariantHash>

class KovInterface;
class QAction;
class QBalloonToolTip;
class QMainViewWidget;
class QMenu;

// The small toolbar at the header's right end: the dock pin, the application
// menu (the current tab view's actions, the main menu and the about box) and
// the connection action. Shows, once in its life, a balloon hint about the
// administrator mode when an operator of a new profile logs out.
class QMainViewToolBar : public QToolBar
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewToolBar)

public:
    QMainViewToolBar(KovInterface* kov, const QVariantHash& context, QWidget* parent);
    ~QMainViewToolBar() override;

    // The main view served; set right after the main view made its header.
    void setMainView(QMainViewWidget* mainView);
    void updatePinIcon();

    QAction* dockAction() const { return m_dockAction; }
    QAction* menuAction() const { return m_menuAction; }
    QAction* aboutAction() const { return m_aboutAction; }
    QAction* adminLoginAction() const { return m_adminLoginAction; }
    QAction* connectionAction() const { return m_connectionAction; }
    QBalloonToolTip* balloon() const { return m_balloon; }
    // Fills the application menu with its entries as they stand now.
    void fillMenu(QMenu* menu) const;

protected slots:
    void about();
    void showMenu();
    void dockHeader();
    void onLoginChanged(bool enabled);

private:
    QIcon icon(const QString& name, int state) const;

    KovInterface* m_kov;
    QContextData m_context;
    bool m_hintPending = true;
    QBalloonToolTip* m_balloon = nullptr;
    QAction* m_dockAction = nullptr;
    QAction* m_aboutAction = nullptr;
    // Shown only in the application menu, first, before a separator.
    QAction* m_adminLoginAction = nullptr;
    QAction* m_menuAction = nullptr;
    // Third on the toolbar.
    QAction* m_connectionAction = nullptr;
    QMainViewWidget* m_mainView = nullptr;
};
