#pragma once

#include "AdminManagerInterface.h"

// An administrator lock for tests: logged in unless a test says otherwise,
// the login request answered by that state.
class TestAdminManager : public AdminManagerInterface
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
