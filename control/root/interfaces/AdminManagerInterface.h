#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;

// The administrator lock of the control's own operator functions: one local
// password, kept as a digest. The slot order is binding for plug-ins.
class AdminManagerInterface
{
public:
    virtual ~AdminManagerInterface() = default;
    // Whether administrator mode can be entered at all (a management login
    // the server reports as an administrator's, or no management server).
    virtual void setLoginRequired(bool required) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setPassword(const QString& password) = 0;
    virtual bool logIn(const QString& password) = 0;
    virtual void logOut() = 0;
    virtual bool isLoggedIn() = 0;
    // Logs in, asking for the password when the lock is on; true when the
    // operator is an administrator afterwards.
    virtual bool requestLogin(QWidget* parent) = 0;
};

Q_DECLARE_INTERFACE(AdminManagerInterface, "com.ordex.Kov.AdminManagerInterface/1.0")
