/*
 * Builds the action that switches administrator mode. The constructor ties its text and icon to
 * the admin manager's login signal and sets them once. Each trigger either logs out, asks for the
 * password in a modal dialog, or logs in with an empty password when the lock is not enabled.
 */
#include "QAdminLoginAction.h"

#include "AdminManagerInterface.h"
#include "AppActionSupport.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QAdminLoginDialog.h"
#include "QAdminManager.h"

QAdminLoginAction::QAdminLoginAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    if (QAdminManager* admin = kov ? kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QAdminLoginAction::adminLoginChanged);
    connect(this, &QAction::triggered, this, &QAdminLoginAction::loginAdmin);
    adminLoginChanged();
}

void QAdminLoginAction::adminLoginChanged()
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    if (admin && admin->isLoggedIn()) {
        setIcon(appActionIcon(m_kov, QStringLiteral("unlocked"), 0));
        setText(tr("Leave administrator mode"));
    } else {
        setIcon(appActionIcon(m_kov, QStringLiteral("locked"), 0));
        setText(tr("Enter administrator mode"));
    }
}

void QAdminLoginAction::loginAdmin()
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    if (!admin)
        return;
    if (admin->isLoggedIn()) {
        admin->logOut();
    } else if (admin->isEnabled()) {
        QAdminLoginDialog dialog(m_kov, nullptr);
        // The guard is held for as long as the modal dialog runs its own event loop.
        const LoopGuard loop(this, &dialog);
        dialog.exec();
    } else {
        // With the lock not enabled, logging in takes no password.
        admin->logIn(QString());
    }
}
