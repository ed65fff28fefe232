// The host keeps the control's start screen over it while disconnected, and
// only then.
#include "KovHostWindow.h"
#include "TestHostedControl.h"

#include "QAxContainer.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the control's connection state through the container; the test treats 2 as connected and 0
// as disconnected, and a failed call is recorded as a test failure.
int state(KovHostWindow& window)
{
    QVariant value;
    EXPECT_TRUE(window.container()->invoke("app.connection.state", {}, &value));
    return value.toInt();
}

} // namespace

TEST(HostStartScreenTest, ShownWhileDisconnectedAndGoneWhileConnected)
{
    TestHostedControl hosted;
    ASSERT_TRUE(hosted.error().isEmpty()) << hosted.error().toStdString();
    KovHostWindow& window = hosted.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The QPointer turns null once the start screen is deleted, so the wait below checks that it
    // was destroyed, not just hidden.
    QPointer<QWidget> screen = window.findChild<QWidget*>("connectView");
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(screen->isVisible());

    ASSERT_TRUE(window.container()->invoke("app.connection.connect",
                                           {QString(), QString("Here"), QString(), 0, QString("op"), QString("pw")}));
    // Connecting already replaces it.
    EXPECT_TRUE(QTest::qWaitFor([&screen] { return screen.isNull(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&window] { return state(window) == 2; }, 5000));
    // Connected means no start screen exists at all under the window.
    EXPECT_EQ(nullptr, window.findChild<QWidget*>("connectView"));

    ASSERT_TRUE(window.container()->invoke("app.connection.disconnect", {}));
    ASSERT_TRUE(QTest::qWaitFor([&window] { return state(window) == 0; }, 5000));
    // Looked up again by name because the first screen was deleted; a disconnect must bring a new,
    // visible one.
    QWidget* again = window.findChild<QWidget*>("connectView");
    ASSERT_NE(nullptr, again);
    EXPECT_TRUE(again->isVisible());
}
