// The browser control on the real engine against pages served on loopback:
// navigation, history and its command states, completed loads, location, and
// the address policy for typed addresses and links inside a page. The engine
// starts once for all cases (each start costs seconds).
#include "BrowserControl.h"
#include "TestPageServer.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Milliseconds to wait for a completed load or for a script's answer.
const int kLoadTimeout = 20000;

} // namespace

class BrowserEngineTest : public ::testing::Test
{
protected:
    // The file page must exist before the server is made, because page A links to its address;
    // every log line from the control collects in s_log for the cases to check.
    static void SetUpTestSuite()
    {
        s_files = new QTemporaryDir;
        const QString filePage = s_files->filePath("file-page.html");
        QFile file(filePage);
        if (file.open(QIODevice::WriteOnly))
            file.write("<!DOCTYPE html><html><head><title>File page</title></head><body>file</body></html>");
        s_fileAddress = QUrl::fromLocalFile(filePage).toString();
        s_server = new TestPageServer(s_fileAddress);
        s_log = new QStringList;
        s_control = new BrowserControl(nullptr, [](const QString& line) { s_log->append(line); });
        s_control->resize(640, 480);
        // A shown and sized control gives the view real geometry, which the mouse clicks of
        // clickLink need.
        s_control->show();
    }

    static void TearDownTestSuite()
    {
        // The control is deleted before the server it may still hold connections to.
        delete s_control;
        delete s_server;
        delete s_log;
        delete s_files;
        s_control = nullptr;
    }

    void SetUp() override
    {
        // Without the engine no case can run, so each case stops here at once.
        ASSERT_TRUE(s_control->hasEngine());
    }

    // Runs the action and waits for the one completed load it leads to.
    static QString load(const std::function<void()>& action)
    {
        // The spy exists before the action, so a completion emitted during the action is already
        // caught and no wait is needed; only the first completed address is returned.
        QSignalSpy complete(s_control, &BrowserControl::NavigateComplete);
        action();
        if (complete.isEmpty() && !complete.wait(kLoadTimeout))
            return QStringLiteral("<no load completed>");
        return complete.first().first().toString();
    }

    static QString navigate(const QString& address)
    {
        // Called by name through the meta-object, as the view calls it, rather than as a C++
        // method.
        return load([&] { QMetaObject::invokeMethod(s_control, "Navigate", Q_ARG(QString, address)); });
    }

    static void call(const char* name)
    {
        QMetaObject::invokeMethod(s_control, name);
    }

    static QVariant runScript(const QString& code)
    {
        // The answer arrives later through a callback; keeping the result and the flag in shared
        // pointers keeps them alive if the callback runs after a timeout has already returned.
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        s_control->findChild<QWebEngineView*>()->page()->runJavaScript(code, [result, done](const QVariant& value) {
            *result = value;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, kLoadTimeout))
            return QStringLiteral("<no answer from the page>");
        return *result;
    }

    // A real click of the mouse, so the page sees the operator's gesture.
    static void clickLink(const QString& id)
    {
        // The link's centre in viewport coordinates, measured by the page; a failed script yields
        // no two-element list and the assertion below stops the click.
        const QVariantList centre =
            runScript(QStringLiteral("(function () { var r = document.getElementById('%1').getBoundingClientRect();"
                                     " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                          .arg(id))
                .toList();
        // Input events for the view go to its focus proxy, so the click is sent there.
        QWidget* input = s_control->findChild<QWebEngineView*>()->focusProxy();
        ASSERT_EQ(centre.size(), 2) << qPrintable(id);
        ASSERT_NE(input, nullptr);
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier,
                          QPoint(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble())));
    }

    static QString a() { return s_server->url("/a"); }
    static QString b() { return s_server->url("/b"); }

    static BrowserControl* s_control;
    static TestPageServer* s_server;
    static QStringList* s_log;
    static QTemporaryDir* s_files;
    static QString s_fileAddress;
};

BrowserControl* BrowserEngineTest::s_control = nullptr;
TestPageServer* BrowserEngineTest::s_server = nullptr;
QStringList* BrowserEngineTest::s_log = nullptr;
QTemporaryDir* BrowserEngineTest::s_files = nullptr;
QString BrowserEngineTest::s_fileAddress;

namespace {

// The last state each command was given, from a spy on CommandStateChange.
struct CommandStates {
    // Events are read in order, so the last one for each command wins; commands other than back
    // and forward are ignored.
    explicit CommandStates(const QSignalSpy& spy)
    {
        for (const QList<QVariant>& event : spy) {
            if (event.at(0).toInt() == BrowserControl::CommandForward)
                forward = event.at(1).toBool() ? 1 : 0;
            else if (event.at(0).toInt() == BrowserControl::CommandBack)
                back = event.at(1).toBool() ? 1 : 0;
        }
    }
    // -1 means the command's state was not reported at all.
    int forward = -1;
    int back = -1;
};

} // namespace

TEST_F(BrowserEngineTest, NavigatesAndFollowsItsHistory)
{
    // The completion spy runs across all steps, so the whole sequence can be checked at the end.
    QSignalSpy complete(s_control, &BrowserControl::NavigateComplete);
    QSignalSpy states(s_control, &BrowserControl::CommandStateChange);
    struct Step {
        const char* what;
        std::function<QString()> action;
        QString url;
        QString name;
        int forward;
        int back;
    };
    // Each step gives its action, the address it must complete with, the title it must show, and
    // the forward and back states last reported; going home ends on an empty location with back
    // still enabled.
    const Step steps[] = {
        {"navigate to A", [] { return navigate(a()); }, a(), "Page A", 0, 0},
        {"follow the link to B", [] { return load([] { clickLink("toB"); }); }, b(), "Page B", 0, 1},
        {"back", [] { return load([] { call("GoBack"); }); }, a(), "Page A", 1, 0},
        {"forward", [] { return load([] { call("GoForward"); }); }, b(), "Page B", 0, 1},
        {"refresh", [] { return load([] { call("Refresh"); }); }, b(), "Page B", 0, 1},
        {"home", [] { return load([] { call("GoHome"); }); }, QString(), QString(), 0, 1},
    };
    QStringList expected;
    for (const Step& step : steps) {
        // Cleared per step, so CommandStates sees only the changes this step caused.
        states.clear();
        // Counted before the action, so the refresh step can tell whether the reload reached the
        // server.
        const int bRequests = s_server->requests("/b");
        EXPECT_EQ(step.action(), step.url) << step.what;
        expected << step.url;
        // Values that no reply can produce, so a failed invocation shows up as a mismatch.
        QString url = "unset";
        QString name = "unset";
        QMetaObject::invokeMethod(s_control, "LocationURL", Q_RETURN_ARG(QString, url));
        QMetaObject::invokeMethod(s_control, "LocationName", Q_RETURN_ARG(QString, name));
        EXPECT_EQ(url, step.url) << step.what;
        EXPECT_EQ(name, step.name) << step.what;
        const CommandStates last(states);
        EXPECT_EQ(last.forward, step.forward) << step.what;
        EXPECT_EQ(last.back, step.back) << step.what;
        if (QLatin1String(step.what) == QLatin1String("refresh")) {
            EXPECT_EQ(s_server->requests("/b"), bRequests + 1) << "a reload asks the server again";
        }
    }
    // Once per load of the main frame, in order, none twice.
    QStringList completed;
    // Each completion's address in order, which must match the steps' addresses one to one.
    for (const QList<QVariant>& event : complete)
        completed << event.first().toString();
    EXPECT_EQ(completed, expected);
    // Ordinary navigation must leave the log empty.
    EXPECT_TRUE(s_log->isEmpty()) << qPrintable(s_log->join('\n'));
}

TEST_F(BrowserEngineTest, StopEndsAPendingLoadOnThePageShown)
{
    ASSERT_EQ(navigate(a()), a());
    // "/slow" is never answered, so waiting for its request count to rise tells when the load is
    // under way and still pending.
    const int held = s_server->requests("/slow");
    QSignalSpy complete(s_control, &BrowserControl::NavigateComplete);
    QMetaObject::invokeMethod(s_control, "Navigate", Q_ARG(QString, s_server->url("/slow")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s_server->requests("/slow") == held + 1; }, kLoadTimeout));
    // The held request has not completed anything yet.
    EXPECT_TRUE(complete.isEmpty());
    call("Stop");
    // The engine gives the held request up and the page shown stays.
    EXPECT_TRUE(QTest::qWaitFor([] { return s_server->openConnections() == 0; }, kLoadTimeout));
    // The location still reads page A, the page shown before the stopped load.
    EXPECT_EQ(s_control->LocationURL(), a());
    EXPECT_EQ(s_control->LocationName(), "Page A");
}

TEST_F(BrowserEngineTest, JavascriptAndDataAddressesAreRefusedEverywhere)
{
    struct Case {
        const char* what;
        std::function<void()> action;
        QString logged;
    };
    // Each case gives an action that tries a refused address and the text its one log line must
    // contain; the typed ones include a mixed-case scheme, leading spaces and a tab inside the
    // scheme name.
    const Case cases[] = {
        {"typed javascript:", [] { s_control->Navigate("javascript:document.title='pwned'"); }, "javascript:"},
        {"typed JavaScript: after spaces", [] { s_control->Navigate("  JavaScript:document.title='pwned'"); },
         "JavaScript:"},
        {"typed java<tab>script:", [] { s_control->Navigate("java\tscript:document.title='pwned'"); }, "script:"},
        {"typed data:", [] { s_control->Navigate("data:text/html,<title>Data</title>"); }, "data:"},
        {"a javascript: link in the page", [] { clickLink("toScript"); }, "javascript:"},
        {"a data: link in the page", [] { clickLink("toData"); }, "data:"},
        {"a script sending the page to data:",
         [] { runScript(QStringLiteral("location.href = '%1'; true").arg(TestPageServer::dataLinkAddress())); },
         "data:"},
    };
    for (const Case& c : cases) {
        // Every case starts fresh from page A.
        ASSERT_EQ(navigate(a()), a()) << c.what;
        // The spies are made after page A has loaded, so they count only what this case causes.
        QSignalSpy refused(s_control, &BrowserControl::navigationRefused);
        QSignalSpy complete(s_control, &BrowserControl::NavigateComplete);
        const int logged = s_log->size();
        c.action();
        // The refusal may already have been signalled by the time the action returns.
        EXPECT_TRUE(!refused.isEmpty() || refused.wait(kLoadTimeout)) << c.what;
        // Still on page A, its document untouched by the refused script.
        EXPECT_EQ(s_control->LocationURL(), a()) << c.what;
        EXPECT_EQ(runScript("document.title + '|' + (document.getElementById('toB') !== null)").toString(),
                  "Page A|true")
            << c.what;
        // A stray load of the refused address would complete before this one.
        EXPECT_EQ(navigate(b()), b()) << c.what;
        // One completion and one refusal per case, and exactly one new log line holding the
        // refused text.
        EXPECT_EQ(complete.size(), 1) << c.what;
        EXPECT_EQ(refused.size(), 1) << c.what;
        ASSERT_EQ(s_log->size(), logged + 1) << c.what << ": " << qPrintable(s_log->mid(logged).join('\n'));
        EXPECT_TRUE(s_log->last().contains(c.logged)) << qPrintable(s_log->last());
    }
}

TEST_F(BrowserEngineTest, OtherAddressesLoadAsGiven)
{
    struct Case {
        const char* what;
        QString address;
        QString url;
        QString name;
    };
    // about:blank and the empty address both complete with an empty address and leave the location
    // and title empty.
    const Case cases[] = {
        {"http", a(), a(), "Page A"},
        {"file", s_fileAddress, s_fileAddress, "File page"},
        {"about:blank", "about:blank", QString(), QString()},
        {"an http address again", b(), b(), "Page B"},
        {"the empty address", QString(), QString(), QString()},
    };
    const int logged = s_log->size();
    for (const Case& c : cases) {
        EXPECT_EQ(navigate(c.address), c.url) << c.what;
        EXPECT_EQ(s_control->LocationURL(), c.url) << c.what;
        EXPECT_EQ(s_control->LocationName(), c.name) << c.what;
    }
    // None of these addresses may add a log line.
    EXPECT_EQ(s_log->size(), logged) << qPrintable(s_log->mid(logged).join('\n'));
}
