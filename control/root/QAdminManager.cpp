/*
 * Keeps the administrator lock's state. init loads the stored digest and the enabled flag from the
 * "loginInfo" local settings. setEnabled and setPassword write both values back only when their
 * own value changes. logIn and requestLogin share the same gates: being logged in already
 * succeeds, login not being required fails, and with the lock off no password is checked.
 * loginChanged is emitted only on a real change of the logged-in state.
 */
#include "QAdminManager.h"

#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminLoginDialog.h"
#include "SettingsManagerInterface.h"

#include <QCryptographicHash>

#include <memory>

namespace {

const char* const kAdminGroup = "loginInfo";
const char* const kAdminPasswordKey = "password";
const char* const kEnabled = "enabled";

std::unique_ptr<LocalSettingsInterface> openSettings(KovInterface* root)
{
    // Without a root or settings manager this gives null, so init keeps its defaults and store
    // writes nothing.
    if (!root || !root->settingsManager())
        return nullptr;
    return std::unique_ptr<LocalSettingsInterface>(root->settingsManager()->localSettings(kAdminGroup));
}

} // namespace

QAdminManager::QAdminManager(QObject* parent)
    : QObject(parent)
{
}

void QAdminManager::init(KovInterface* root)
{
    m_root = root;
    if (auto settings = openSettings(m_root)) {
        m_digest = settings->value(kAdminPasswordKey).toByteArray();
        m_enabled = settings->value(kEnabled, false).toBool();
    }
}

void QAdminManager::setLoginRequired(bool required)
{
    m_loginRequired = required;
}

void QAdminManager::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    store();
}

bool QAdminManager::isEnabled()
{
    return m_enabled;
}

void QAdminManager::setPassword(const QString& password)
{
    const QByteArray digest = QAdminManager::digest(password);
    if (digest == m_digest)
        return;
    m_digest = digest;
    store();
}

bool QAdminManager::logIn(const QString& password)
{
    if (m_loggedIn)
        return true;
    // This is tested before the password, so no password logs in while login is not required.
    if (!m_loginRequired)
        return false;
    // With the lock on and no password ever set the digest is empty, and no
    // password matches it.
    if (m_enabled && digest(password) != m_digest)
        return false;
    m_loggedIn = true;
    emit loginChanged(true);
    return true;
}

void QAdminManager::logOut()
{
    if (!m_loggedIn)
        return;
    m_loggedIn = false;
    emit loginChanged(false);
}

bool QAdminManager::isLoggedIn()
{
    return m_loggedIn;
}

bool QAdminManager::requestLogin(QWidget* parent)
{
    if (m_loggedIn)
        return true;
    if (!m_loginRequired)
        return false;
    if (m_enabled) {
        QAdminLoginDialog dialog(m_root, parent);
        // The code that asks touches its window next: a window that went
        // meanwhile gets no rights.
        const LoopGuard loop(parent ? static_cast<QObject*>(parent) : this, &dialog);
        // Acceptance only counts if the guarded window, or this manager when there is none, still
        // exists after the dialog's loop.
        return dialog.exec() == QDialog::Accepted && loop.ownerAlive();
    }
    // With the lock off it logs in without a dialog, since logIn then ignores the password.
    return logIn(QString());
}

QByteArray QAdminManager::digest(const QString& password)
{
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5);
}

void QAdminManager::store()
{
    if (auto settings = openSettings(m_root)) {
        settings->setValue(kAdminPasswordKey, m_digest);
        settings->setValue(kEnabled, m_enabled);
    }
}
