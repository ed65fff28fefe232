#pragma once

#include "AdminManagerInterface.h"

#include <QByteArray>
#include <QObject>

class KovInterface;

// The administrator lock of the control's operator functions. With the lock
// on, logging in takes the administrator password, kept in the machine's
// settings as the MD5 digest of its Latin-1 form (the stored format). It
// guards the interface only: whoever can edit the settings file can switch it
// off. Every start begins logged out. GUI thread only.
class QAdminManager : public QObject, public AdminManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(AdminManagerInterface)
    Q_CLASSINFO("ClassID", "{BF6D8169-994F-45A9-B3DC-43200EF1186E}")
    Q_CLASSINFO("InterfaceID", "{D49F29CE-7F68-4D9C-87C4-851D6A117EB6}")
    Q_CLASSINFO("EventsID", "{FBDF211A-187D-4E73-8C6E-954BE83C4006}")
    Q_CLASSINFO("ToSuperClass", "QAdminManager")
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_DISABLE_COPY(QAdminManager)

public:
    explicit QAdminManager(QObject* parent = nullptr);

    // Keeps the root and loads the lock's settings.
    void init(KovInterface* root);

    // AdminManagerInterface
    void setLoginRequired(bool required) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    Q_INVOKABLE void setPassword(const QString& password) override;
    // False while login is not required: administrator mode is unavailable.
    Q_INVOKABLE bool logIn(const QString& password) override;
    Q_INVOKABLE void logOut() override;
    Q_INVOKABLE bool isLoggedIn() override;
    bool requestLogin(QWidget* parent) override;

    static QByteArray digest(const QString& password);

signals:
    void loginChanged(bool isLoggedIn);

private:
    void store();

    KovInterface* m_root = nullptr;
    bool m_enabled = false;
    bool m_loggedIn = false;
    bool m_loginRequired = true;
    QByteArray m_digest;
};
