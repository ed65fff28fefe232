/*
 * Shows the root's UI toolbox window. The action is enabled by the admin login state at
 * construction, and after that by each login change.
 */
#include "QToolboxViewAction.h"

#include "AdminManagerInterface.h"
#include "AppActionSupport.h"
#include "KovInterface.h"
#include "QAdminManager.h"
#include "QKov.h"

#include <QWidget>

QToolboxViewAction::QToolboxViewAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                       QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    setText(tr("UI Toolbox"));
    setIcon(appActionIcon(kov, QStringLiteral("toolbox"), 0));
    AdminManagerInterface* admin = kov ? kov->adminManager() : nullptr;
    // Disabled when there is no admin manager or nobody is logged in.
    setEnabled(admin && admin->isLoggedIn());
    if (QAdminManager* manager = kov ? kov->admin() : nullptr)
        connect(manager, &QAdminManager::loginChanged, this, &QAction::setEnabled);
    connect(this, &QAction::triggered, this, &QToolboxViewAction::showObjectsView);
}

void QToolboxViewAction::showObjectsView()
{
    // Asked at each trigger: the toolbox comes and goes with the connection.
    if (auto* root = dynamic_cast<QKov*>(m_kov))
        showAndActivate(root->toolboxWindow());
}
