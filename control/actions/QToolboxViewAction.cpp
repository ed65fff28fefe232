#include "QToolboxViewAction.h"

#include "AdminManagerInterface.h"
#include "AppActionSupport.h"
#include "KovInterface.h"
#include "QAdminManager.h"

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
    setEnabled(admin && admin->isLoggedIn());
    if (QAdminManager* manager = kov ? kov->admin() : nullptr)
        connect(manager, &QAdminManager::loginChanged, this, &QAction::setEnabled);
    connect(this, &QAction::triggered, this, &QToolboxViewAction::showObjectsView);
}

void QToolboxViewAction::showObjectsView()
{
    // LATER (toolbox view, issue 37): showAndActivate the root's toolbox view
    // while it exists (the root keeps one only while connected).
}
