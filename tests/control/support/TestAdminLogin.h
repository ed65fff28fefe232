#pragma once

#include "AdminManagerInterface.h"

// An administrator login a test switches by hand; logged in at first.
class TestAdminLogin : public AdminManagerInterface
{
public:
    void setLoginRequired(bool) override {}
    void setEnabled(bool) override {}
    bool isEnabled() override { return true; }
    void setPassword(const QString&) override {}
    bool logIn(const QString&) override { return loggedIn = true; }
    void logOut() override { loggedIn = false; }
    bool isLoggedIn() override { return loggedIn; }
    bool requestLogin(QWidget*) override { return loggedIn; }

    bool loggedIn = true;
};
