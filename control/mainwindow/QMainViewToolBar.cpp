/*
 * Builds the main view's tool bar from three actions: a dock pin, an application menu button and a
 * connection action. The pin flips the main view's header between docked and undocked, then
 * redraws its icon from the resulting state. The menu is rebuilt each time it opens, from the
 * admin login action, the current view's enabled actions, the main menu's enabled actions and the
 * about entry. Until setMainView is called, the pin's toggle and the view's actions are skipped. A
 * balloon hint about administrator mode is shown at most once, on a logout while the connection
 * profile is new.
 */
#include "QMainViewToolBar.h"

#include "DealerDataInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "MainMenuInterface.h"
#include "QAboutDialog.h"
#include "QAdminLoginAction.h"
#include "QAdminManager.h"
#include "QBalloonToolTip.h"
#include "QConnectionAction.h"
#include "QConnectionManager.h"
#include "QMainViewWidget.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>

namespace {

// The dock pin's icon states.
const int PinDocked = 1;
const int PinUndocked = 2;

// Adds only actions that are non-null and enabled, keeping the list's order, so disabled entries
// never reach the menu.
void addEnabled(QMenu* menu, const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        if (action && action->isEnabled())
            menu->addAction(action);
}

} // namespace

QMainViewToolBar::QMainViewToolBar(KovInterface* kov, const QVariantHash& context, QWidget* parent)
    : QToolBar(parent)
    , m_kov(kov)
    , m_context(context)
{
    setObjectName(QStringLiteral("MainViewToolBar"));
    m_balloon = new QBalloonToolTip(this);
    m_balloon->hide();
    // Armed here and cleared by onLoginChanged once the balloon has been shown.
    m_hintPending = true;

    m_adminLoginAction = new QAdminLoginAction(kov, QString(), context, this);
    m_connectionAction = new QConnectionAction(kov, QString(), context, this);
    m_menuAction = new QAction(icon(QStringLiteral("config"), 0), tr("Application menu"), this);
    m_dockAction = new QAction(icon(QStringLiteral("pin_up"), PinDocked), tr("Dock header"), this);
    DealerDataInterface* dealer = kov ? kov->dealerData() : nullptr;
    // Not put on the tool bar; like the admin login action, it appears only in the menu that
    // fillMenu builds.
    m_aboutAction = new QAction(icon(QStringLiteral("kov"), 0),
                                tr("About ") + (dealer ? dealer->longName() : QString()), this);

    connect(m_dockAction, &QAction::triggered, this, &QMainViewToolBar::dockHeader);
    connect(m_menuAction, &QAction::triggered, this, &QMainViewToolBar::showMenu);
    connect(m_aboutAction, &QAction::triggered, this, &QMainViewToolBar::about);
    if (QAdminManager* admin = kov ? kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QMainViewToolBar::onLoginChanged);

    addAction(m_dockAction);
    addAction(m_menuAction);
    addAction(m_connectionAction);
}

QMainViewToolBar::~QMainViewToolBar() = default;

QIcon QMainViewToolBar::icon(const QString& name, int state) const
{
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    // Without kov or its icon manager, the icon is empty.
    return icons ? icons->icon(name, state) : QIcon();
}

void QMainViewToolBar::setMainView(QMainViewWidget* mainView)
{
    m_mainView = mainView;
}

void QMainViewToolBar::updatePinIcon()
{
    // With no main view set, the pin shows the undocked state.
    const bool docked = m_mainView && m_mainView->isHeaderDocked();
    m_dockAction->setIcon(icon(QStringLiteral("pin_up"), docked ? PinDocked : PinUndocked));
}

void QMainViewToolBar::dockHeader()
{
    if (m_mainView)
        m_mainView->setHeaderDocked(!m_mainView->isHeaderDocked());
    // Runs even without a main view, so the pin always reflects the state after the toggle.
    updatePinIcon();
}

void QMainViewToolBar::fillMenu(QMenu* menu) const
{
    menu->addAction(m_adminLoginAction);
    menu->addSeparator();
    if (m_mainView) {
        addEnabled(menu, m_mainView->currentViewActions());
        menu->addSeparator();
    }
    if (MainMenuInterface* mainMenu = m_kov ? m_kov->mainMenu() : nullptr)
        addEnabled(menu, mainMenu->actions());
    menu->addSeparator();
    menu->addAction(m_aboutAction);
}

void QMainViewToolBar::showMenu()
{
    QMenu menu;
    fillMenu(&menu);
    // The menu runs its own event loop, during which the tool bar may be destroyed; it is
    // repainted afterwards only if the guard reports it still alive.
    const LoopGuard loop(this, &menu);
    menu.exec(QCursor::pos());
    if (loop.ownerAlive())
        update();
}

void QMainViewToolBar::about()
{
    QAboutDialog box(m_kov, this);
    const LoopGuard loop(this, &box);
    box.exec();
}

void QMainViewToolBar::onLoginChanged(bool enabled)
{
    // Only a logout while the hint is still pending goes on; a login returns at once.
    if (enabled || !m_hintPending)
        return;
    QConnectionManager* connection = m_kov ? m_kov->connection() : nullptr;
    if (!connection || !connection->isNewProfile())
        return;
    m_balloon->setText(tr("Choose <b>Enter administrator mode</b> from the main menu to switch to administrator "
                          "mode. You can modify application settings only when in administrator mode."));
    m_balloon->showAt(mapToGlobal(rect().center()));
    // Cleared only once the balloon has been shown, so a logout with an older profile leaves the
    // hint for a later logout.
    m_hintPending = false;
}
