// The web browser view on the real browser engine: navigation and history
// against the loopback page server, the remembered page, the address policy
// seen from the view, the hide flag, the address line's focus rule and the
// view without its browser library.
#include "BrowserTestRig.h"

#include "ApplicationFolder.h"
#include "LocalSettingsInterface.h"
#include "QBrowserViewWidget.h"
#include "QSettingsManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {


// Local settings that count the writes of each key, over the real ones.
class CountingLocalSettings : public QObject, public LocalSettingsInterface
{
public:
    // Takes ownership of real: the destructor deletes it, so the settings object handed in must
    // not be deleted or owned anywhere else.
    explicit CountingLocalSettings(LocalSettingsInterface* real) : m_real(real) {}
    ~CountingLocalSettings() override { delete m_real; }

    // Forwards to QObject, so a parent set through the interface owns this wrapper and, through
    // the destructor, the real settings too.
    void setParent(QObject* parent) override { QObject::setParent(parent); }
    void removeChild(const QString& name) override { m_real->removeChild(name); }
    // Counts every call per key before passing it on; the test reads these counts to prove the
    // view stores its page only when the page changes.
    void setValue(const QString& key, const QVariant& value) override
    {
        ++writes[key];
        m_real->setValue(key, value);
    }
    // Reads are not counted, so the test can poll currentPageUrl without disturbing the counts.
    QVariant value(const QString& key, const QVariant& defaultValue) const override
    {
        return m_real->value(key, defaultValue);
    }
    // Bulk writes go straight through and are not counted; only setValue feeds writes.
    void setValues(const QVariantHash& values) override { m_real->setValues(values); }
    QVariantHash values() const override { return m_real->values(); }
    // Returns the real child, so writes made through a child are not counted either.
    LocalSettingsInterface* child(const QString& name) override { return m_real->child(name); }

    // Key to number of setValue calls; a key never written reads 0 through QHash::value.
    QHash<QString, int> writes;

private:
    LocalSettingsInterface* m_real;
};

// Finds a button by object name; the tests dereference the result directly, so a renamed button
// makes them crash rather than fail.
QToolButton* toolButton(QBrowserViewWidget* view, const char* name)
{
    return view->findChild<QToolButton*>(QLatin1String(name));
}

} // namespace

TEST(BrowserView, NavigatesFollowsHistoryAndRemembersItsPage)
{
    const QString a = rig().pageA();
    const QString b = rig().pageB();
    // Wraps the real settings of group "browserPage"; the second view made on that group reads
    // what this view stored.
    auto* local = new CountingLocalSettings(rig().settings()->localSettings("browserPage"));
    auto view = rig().makeView(local, QString());
    ASSERT_TRUE(view);
    ASSERT_NE(browserControlOf(view.get()), nullptr);
    QToolButton* back = toolButton(view.get(), "backToolButton");
    QToolButton* forward = toolButton(view.get(), "forwardToolButton");
    // With no page loaded yet, neither history button is enabled.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    typeAddress(view.get(), a);
    EXPECT_SOON(showsPage(view.get(), a), kBrowserLoadTimeout);
    // The view stores the address under currentPageUrl once the page has loaded.
    EXPECT_SOON(local->value("currentPageUrl", QVariant()).toString() == a, 5000);
    EXPECT_SOON(controlText(view.get(), "LocationName") == QString("Page A"), 5000);

    // Loading A again writes nothing new.
    QSignalSpy complete(browserControlOf(view.get()), SIGNAL(NavigateComplete(QString)));
    const int requestsOfA = rig().requests("/a");
    // The spy exists before the click, so a fast NavigateComplete is still caught and the wait
    // proves the reload finished before the counts are read.
    toolButton(view.get(), "refreshToolButton")->click();
    ASSERT_TRUE(complete.wait(kBrowserLoadTimeout));
    EXPECT_EQ(rig().requests("/a"), requestsOfA + 1);
    // The server saw one more request for /a, yet the key was written once in all: reloading the
    // same address stores nothing.
    EXPECT_EQ(local->writes.value("currentPageUrl"), 1);

    // A new view on the same local group opens on A.
    {
        // Made and destroyed inside this block, so it only proves that the stored page opens a new
        // view on A.
        auto second = rig().makeView("browserPage", QString());
        EXPECT_SOON(showsPage(second.get(), a), kBrowserLoadTimeout);
        EXPECT_EQ(controlText(second.get(), "LocationURL"), a);
    }

    // Reached by name through the meta-object system, the way an outside caller would reach it.
    QMetaObject::invokeMethod(view.get(), "connectWithUrl", Q_ARG(QString, b));
    EXPECT_SOON(showsPage(view.get(), b), kBrowserLoadTimeout);
    EXPECT_SOON(back->isEnabled(), 5000);
    EXPECT_FALSE(forward->isEnabled());

    // A is the first history entry, so going back to it enables forward and disables back.
    back->click();
    EXPECT_SOON(showsPage(view.get(), a), kBrowserLoadTimeout);
    EXPECT_SOON(forward->isEnabled(), 5000);
    EXPECT_FALSE(back->isEnabled());

    forward->click();
    EXPECT_SOON(showsPage(view.get(), b), kBrowserLoadTimeout);
    EXPECT_SOON(back->isEnabled(), 5000);
    EXPECT_FALSE(forward->isEnabled());
    // Going forward to B also stores B as the remembered page.
    EXPECT_EQ(local->value("currentPageUrl", QVariant()).toString(), b);

    // Commands other than forward (1) and back (2) change neither button.
    view->on_WebBrowser_CommandStateChange(3, false);
    view->on_WebBrowser_CommandStateChange(0, false);
    // Both calls passed false, yet back is still enabled: the view ignores command ids 3 and 0.
    EXPECT_TRUE(back->isEnabled());
}

TEST(BrowserView, RefusesJavascriptAndDataAddressesFromEveryWayIn)
{
    // Logged in for this test and logged out at its end, so the next test starts logged out.
    rig().logIn();
    auto view = rig().makeView("browserPolicy", QString());
    const QString a = rig().pageA();
    QMetaObject::invokeMethod(view.get(), "connectWithUrl", Q_ARG(QString, a));
    EXPECT_SOON(showsPage(view.get(), a), kBrowserLoadTimeout);
    TestAppLog& log = rig().kov().testLog;

    // Written to the profile's file as a peer would; the wait below shows that the menu picks up
    // the change.
    rig().storeFavorites({{"Stored data", "data:text/html,<title>Stored</title>"},
                          {"Stored script", "javascript:document.title='stored'"}});
    EXPECT_SOON(bookmarkMenu(view.get()).contains("Stored data"), 5000);

    struct Case
    {
        const char* what;
        std::function<void()> open;
    };
    // One way in per case: typed (including a leading blank and mixed case), invoked by name, or
    // taken from a stored bookmark.
    const QList<Case> cases = {
        {"typed javascript:", [&] { typeAddress(view.get(), "javascript:document.title='typed'"); }},
        {"typed data:", [&] { typeAddress(view.get(), "data:text/html,<title>Typed</title>"); }},
        {"typed with a blank and capitals", [&] { typeAddress(view.get(), " JavaScript:alert(1)"); }},
        {"called by name", [&] {
             QMetaObject::invokeMethod(view.get(), "connectWithUrl", Q_ARG(QString, "data:,x"));
         }},
        {"stored data: bookmark", [&] {
             // Triggers the entry with the matching text; if none matches, nothing opens and the
             // wait on the log count fails.
             auto* menu = toolButton(view.get(), "goToToolButton")->menu();
             for (QAction* action : menu->actions())
                 if (action->text() == "Stored data")
                     action->trigger();
         }},
        {"stored javascript: bookmark", [&] {
             auto* menu = toolButton(view.get(), "goToToolButton")->menu();
             for (QAction* action : menu->actions())
                 if (action->text() == "Stored script")
                     action->trigger();
         }},
    };
    for (const Case& c : cases) {
        // Counted before each case, so every case must add exactly one refusal line.
        const int logged = log.count("javascript: and data: addresses are refused");
        c.open();
        EXPECT_SOON(log.count("javascript: and data: addresses are refused") == logged + 1, kBrowserLoadTimeout)
            << c.what;
        // The address line falls back to A, and the control still reports A's address and title:
        // the refused address never reaches the engine.
        EXPECT_SOON(addressLine(view.get()) == a, 5000) << c.what;
        EXPECT_EQ(controlText(view.get(), "LocationURL"), a) << c.what;
        EXPECT_EQ(controlText(view.get(), "LocationName"), "Page A") << c.what;
    }

    // A file: address loads as given.
    typeAddress(view.get(), rig().filePage());
    // file: addresses are not refused; only the two schemes above are.
    EXPECT_SOON(showsPage(view.get(), rig().filePage()), kBrowserLoadTimeout);
    EXPECT_SOON(controlText(view.get(), "LocationName") == QString("File page"), 5000);
    // Clears the stored bookmarks and logs out, because the rig and its files are shared by every
    // test in the process.
    rig().storeFavorites({});
    rig().logOut();
}

TEST(BrowserView, HideFlagAndLoginDecideWhatTheBarShows)
{
    // Each case sets the login itself; logging out first puts the first view's state on a known
    // footing.
    rig().logOut();
    struct Case
    {
        bool administrator;
        bool hide;
        bool bar;
        bool addAndOptions;
    };
    // Fields are administrator, hide flag, whole bar shown, add and options shown. For example
    // {false, true, false, false}: a plain user with the flag set sees no bar at all.
    const Case cases[] = {
        {true, false, true, true},
        {true, true, true, true},
        {false, false, true, false},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        c.administrator ? rig().logIn() : rig().logOut();
        // No local group and the global group "WebViewHide", which holds the hide flag.
        auto view = rig().makeView(QString(), "WebViewHide");
        view->toggleHidingButtonsOnLogout(c.hide);
        const QString what = QString("administrator %1, hide flag %2").arg(c.administrator).arg(c.hide);
        auto* bar = view->findChild<QWidget*>("buttonsWidget");
        EXPECT_EQ(bar->isVisibleTo(view.get()), c.bar) << qPrintable(what);
        for (const char* name : {"backToolButton", "forwardToolButton", "refreshToolButton", "stopToolButton",
                                 "goToToolButton"})
            EXPECT_EQ(toolButton(view.get(), name)->isVisibleTo(view.get()), c.bar) << name << qPrintable(what);
        EXPECT_EQ(view->findChild<QLineEdit*>("urlLineEdit")->isVisibleTo(view.get()), c.bar) << qPrintable(what);
        for (const char* name : {"favoritesToolButton", "configToolButton"})
            EXPECT_EQ(toolButton(view.get(), name)->isVisibleTo(view.get()), c.addAndOptions) << name
                                                                                             << qPrintable(what);
        // The bookmark menu offers "Manage bookmarks ..." only to an administrator.
        EXPECT_EQ(bookmarkMenu(view.get()).contains("Manage bookmarks ..."), c.administrator) << qPrintable(what);
        // Clears the flag again so the next case does not start with this case's value.
        view->toggleHidingButtonsOnLogout(false);
    }

    // Set by an administrator through the options menu; it changes nothing
    // visible until the administrator logs out, and it is kept per server.
    rig().logIn();
    {
        auto view = rig().makeView(QString(), "WebViewHide");
        auto* bar = view->findChild<QWidget*>("buttonsWidget");
        bool offered = false;
        QTimer poll;
        // The options menu runs its own event loop, so click() blocks; this timer finds the open
        // popup, checks its one entry and chooses it with Return, which closes the menu and lets
        // click() return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menu->actions().size() != 1)
                return;
            QAction* entry = menu->actions().first();
            offered = entry->isCheckable() && !entry->isChecked()
                      && entry->text() == "Hide navigation bar when not in administrator mode";
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll.start(20);
        toolButton(view.get(), "configToolButton")->click();
        // Stopped only after click() returns, when the menu is already closed.
        poll.stop();
        EXPECT_TRUE(offered);
        // Still an administrator, so setting the flag hides nothing yet.
        EXPECT_TRUE(bar->isVisibleTo(view.get()));
        EXPECT_TRUE(toolButton(view.get(), "favoritesToolButton")->isVisibleTo(view.get()));

        rig().logOut();
        // The open view follows a logout at once, with no new view needed.
        EXPECT_FALSE(bar->isVisibleTo(view.get()));
        rig().logIn();
        EXPECT_TRUE(bar->isVisibleTo(view.get()));
        EXPECT_TRUE(toolButton(view.get(), "configToolButton")->isVisibleTo(view.get()));
    }
    // The flag is written to the global group's section on disk.
    EXPECT_EQ(rig().storedValue("WebViewHide", "hideButtonsOnLogout").toBool(), true);
    rig().logOut();
    {
        auto view = rig().makeView(QString(), "WebViewHide");
        EXPECT_FALSE(view->findChild<QWidget*>("buttonsWidget")->isVisibleTo(view.get()));
        // Not an administrator: the options do nothing, so the flag stays.
        view->showConfigMenu();
        // No popup is open after the call.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST(BrowserView, LeavingTheAddressLineNavigatesOnlyAfterAnEdit)
{
    auto view = rig().makeView("browserFocus", QString());
    // Focus changes only take effect in the active window, so the view is made active before
    // setFocus.
    QApplication::setActiveWindow(view.get());
    const QString a = rig().pageA();
    const QString b = rig().pageB();
    typeAddress(view.get(), a);
    EXPECT_SOON(showsPage(view.get(), a), kBrowserLoadTimeout);
    QWidget* control = browserControlOf(view.get());
    auto* line = view->findChild<QLineEdit*>("urlLineEdit");

    // Into the line and out again without an edit: no reload of A.
    const int requestsOfA = rig().requests("/a");
    // Requests for /a are counted before the focus goes in and out, so any reload that causes
    // shows up.
    line->setFocus();
    EXPECT_SOON(line->hasFocus(), 5000);
    control->setFocus();
    EXPECT_SOON(!line->hasFocus(), 5000);
    // B loads after anything the focus change could have started.
    QMetaObject::invokeMethod(view.get(), "connectWithUrl", Q_ARG(QString, b));
    EXPECT_SOON(showsPage(view.get(), b), kBrowserLoadTimeout);
    // B's load came after the focus change, so an unchanged count means leaving the line did not
    // reload A.
    EXPECT_EQ(rig().requests("/a"), requestsOfA);

    // An edited address is opened when the line loses the focus.
    line->setFocus();
    EXPECT_SOON(line->hasFocus(), 5000);
    // Selects the current text so the typed address replaces it rather than adding to it.
    line->selectAll();
    QTest::keyClicks(line, a);
    control->setFocus();
    EXPECT_SOON(controlText(view.get(), "LocationURL") == a, kBrowserLoadTimeout);
    // Exactly one new request: the edited address was opened once, when the line lost the focus.
    EXPECT_EQ(rig().requests("/a"), requestsOfA + 1);
}

TEST(BrowserView, WithoutItsBrowserLibraryTheViewStaysEmptyAndSaysWhy)
{
    QTemporaryDir empty;
    // An empty folder holds no browser library, so the view made below cannot load one.
    setApplicationFolder(empty.path());
    rig().logIn();
    TestAppLog& log = rig().kov().testLog;
    const int logged = log.count("Web browser not available");
    auto view = rig().makeView("browserNone", QString());
    // Restored right after the view is made, so later views and tests find the library again.
    setApplicationFolder(KOV_APP_DIR);
    EXPECT_EQ(log.count("Web browser not available"), logged + 1);
    EXPECT_EQ(browserControlOf(view.get()), nullptr);
    // The container for the control has no child widgets.
    EXPECT_TRUE(view->findChild<QWidget*>("activeXWidget")->findChildren<QWidget*>().isEmpty());
    // Each navigation call has to return without a control to act on.
    view->back();
    view->refresh();
    view->stop();
    view->home();

    // The page reads empty: a confirmed name meets "URL is empty !".
    ModalScript script;
    QString message;
    // First the name prompt is answered, then the message box that follows it is read and closed.
    script.then([](QWidget* modal) { acceptInput(modal, "Name"); });
    script.then([&](QWidget* modal) {
        message = dialogText(modal);
        pressMessageButton(modal, QMessageBox::Ok);
    });
    view->addToFavorites();
    EXPECT_EQ(message, "URL is empty !");
    // No dialog beyond the two scripted ones appeared.
    EXPECT_EQ(script.unexpected(), 0);
    rig().logOut();
}

TEST(BrowserView, TheAddressLineHoldsTheAddressBesideTheAdministratorsButtons)
{
    rig().logOut();
    // Made while logged out; the login that follows adds the administrator's buttons to a view
    // that already exists.
    auto view = rig().makeView(QString(), "WebViewAddressRoom");
    rig().logIn();
    typeAddress(view.get(), rig().pageA());
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPage(view.get(), rig().pageA()); }, kBrowserLoadTimeout));
    auto* address = view->findChild<QLineEdit*>("urlLineEdit");
    // The view as a main tab of a 1280 x 800 window, as half of it, and as a
    // cell of a 3 x 3 layout in the whole window and beside its side panel.
    for (const int width : {1280, 640, 426, 343}) {
        view->resize(width, 480);
        // Waits until the resize is applied before measuring.
        QTRY_VERIFY_WITH_TIMEOUT(view->width() == width, 5000);
        // Lets the layout settle at the new width before the line's width is read.
        QCoreApplication::processEvents();
        const QString text = address->text();
        // The line's frame and its text margins take a few pixels on each side.
        const int needed = address->fontMetrics().horizontalAdvance(text) + 12;
        for (const char* name : {"backToolButton", "goToToolButton"})
            EXPECT_LE(toolButton(view.get(), name)->geometry().right(), view->width()) << name << " shows whole";
        EXPECT_GE(address->width(), needed) << "a view " << width << " px wide shows \"" << qPrintable(text)
                                            << "\" in an address line " << address->width() << " px wide";
    }
    rig().logOut();
}
