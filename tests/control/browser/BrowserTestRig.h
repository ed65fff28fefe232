#pragma once

#include "TestKov.h"
#include "TestWait.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVariantMap>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class GlobalSettingsInterface;
class LocalSettingsInterface;
class QAdminManager;
class QBrowserViewWidget;
class QSettingsManager;
class QTemporaryDir;
class QTimer;
class QViewManager;
class QWidget;
class TestPageServer;

// How long a page may take to load in a test.
constexpr int kBrowserLoadTimeout = 15000;

// What the browser view tests share in their one process: a temp HOME-like
// settings folder with the connected profile "c1", the administrator lock,
// the view registry as the root fills it, the loopback page server (page A
// links to B and to a file: page in the temp folder) and the browser library
// from the build's application folder.
class BrowserTestRig
{
public:
    static BrowserTestRig& instance();

    // A browser view made through the view registry, shown on screen.
    // localGroup and globalGroup may be empty for no settings object.
    std::unique_ptr<QBrowserViewWidget> makeView(const QString& localGroup, const QString& globalGroup);
    // The same with a local settings object of the caller's.
    std::unique_ptr<QBrowserViewWidget> makeView(LocalSettingsInterface* local, const QString& globalGroup);

    QString pageA() const;
    QString pageB() const;
    QString filePage() const;
    int requests(const QString& path) const;

    void logIn();
    void logOut();

    // The bookmark list as the profile's file holds it on disk.
    QVariantMap storedFavorites() const;
    // A value of a group's section in its file on disk.
    QVariant storedValue(const QString& group, const QString& key) const;
    // Writes the stored bookmark list as a peer would.
    void storeFavorites(const QVariantMap& favorites);

    QSettingsManager* settings() const { return m_settings.get(); }
    TestKov& kov() { return m_kov; }

private:
    BrowserTestRig();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettingsManager> m_settings;
    std::unique_ptr<QAdminManager> m_admin;
    std::unique_ptr<QViewManager> m_views;
    std::unique_ptr<TestPageServer> m_server;
    TestKov m_kov;
};

// The rig of the running test program.
inline BrowserTestRig& rig()
{
    return BrowserTestRig::instance();
}

// Answers the modal dialogs a call opens, one handler each in order of
// appearance. A modal dialog with no handler left is counted and rejected.
class ModalScript
{
public:
    using Handler = std::function<void(QWidget* modal)>;

    ModalScript();
    ~ModalScript();

    void then(Handler handler);
    int unexpected() const { return m_unexpected; }
    int handled() const { return m_handled; }
    QStringList unexpectedTexts() const { return m_unexpectedTexts; }

private:
    void poll();

    QList<Handler> m_handlers;
    // Dialogs already answered, watched: a new dialog may reuse a dead one's address.
    QList<QPointer<QWidget>> m_seen;
    int m_unexpected = 0;
    int m_handled = 0;
    QStringList m_unexpectedTexts;
    QTimer* m_timer;
};

// Helpers over a view's widgets.
QWidget* browserControlOf(QBrowserViewWidget* view);
// Types the text into the address line and presses Return.
void typeAddress(QBrowserViewWidget* view, const QString& text);
QString addressLine(QBrowserViewWidget* view);
// The page is loaded: the control is on it and the address line shows it.
bool showsPage(QBrowserViewWidget* view, const QString& url);
QStringList bookmarkMenu(QBrowserViewWidget* view);
QString controlText(QBrowserViewWidget* view, const char* member);
// The text of a message box or the value of an input dialog.
QString dialogText(QWidget* modal);
void acceptInput(QWidget* modal, const QString& text);
void rejectDialog(QWidget* modal);
void pressMessageButton(QWidget* modal, int button);
