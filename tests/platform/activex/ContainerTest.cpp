// The container with the fixture control: it holds one control filling it,
// calls published members by name on the control and on the objects it
// hands out, never offers password getters, and deletes the control when
// closed.
#include "AxFixturePaths.h"

#include "QAxApplication.h"
#include "QAxClassRegistry.h"
#include "QAxCommand.h"
#include "QAxContainer.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ContainerTest : public ::testing::Test
{
protected:
    // The application object must exist before any widget is made; each test then registers the
    // fixture library into its own file.
    void SetUp() override
    {
        QAxApplication::ensure();
        ASSERT_TRUE(m_registry.registerServer(fixtureLibrary())) << m_registry.errorString().toStdString();
    }

    // Declared before m_registry so that the directory exists when the registry's initializer asks
    // it for a path; members are built in declaration order.
    QTemporaryDir m_dir;
    QAxClassRegistry m_registry{m_dir.filePath("classes.ini")};
};

TEST_F(ContainerTest, HoldsOneControlThatFillsIt)
{
    QAxContainer container;
    ASSERT_TRUE(container.setControl(m_registry, fixtureControlId())) << container.errorString().toStdString();
    QPointer<QWidget> first = container.control();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->metaObject()->className(), "FixtureControl");
    // The control is made a child widget of the container.
    EXPECT_EQ(first->parentWidget(), &container);

    container.resize(320, 240);
    container.show();
    // Shown and exposed first, so that resizing really lays out the child.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    for (const QSize size : {QSize(320, 240), QSize(640, 200)}) {
        container.resize(size);
        // Geometry changes may arrive through the event loop, hence the wait. The control must
        // cover the whole container from its origin, e.g. 640x200 at (0,0).
        EXPECT_TRUE(QTest::qWaitFor([&] { return first->geometry() == QRect(QPoint(), size); }, 10000))
            << first->width() << "x" << first->height();
    }

    // A second control replaces the first at once.
    ASSERT_TRUE(container.setControl(m_registry, "FixtureControl")) << container.errorString().toStdString();
    // Checked without waiting: the first control is gone as soon as setControl returns, not
    // deferred to the event loop.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(container.control());
}

TEST_F(ContainerTest, CallsPublishedMembersByName)
{
    QAxContainer container;
    ASSERT_TRUE(container.setControl(m_registry, "FixtureControl")) << container.errorString().toStdString();

    // In order: later rows read what earlier rows wrote. Results are compared
    // as text; a failing row names its error.
    const struct
    {
        // The call in the text syntax that QAxCommand parses.
        const char* call;
        // Whether invoke is expected to succeed.
        bool ok;
        // On success the result converted to text; on failure a fragment the error must contain.
        const char* expected;
    } cases[] = {
        {"add 2 3", true, "5"},
        {"setCounter 7", true, ""},
        {"counter", true, "7"},
        {"reset", true, ""},
        {"counter", true, "0"},
        {"counter 9", true, ""},
        {"counter", true, "9"},
        {"windowTitle \"Hello \\\"KOV\\\"\"", true, ""},
        {"windowTitle", true, "Hello \"KOV\""},
        {"enabled false", true, ""},
        {"enabled", true, "false"},
        {"type.describe x", true, "x:level 0"},
        {"type.raiseLevel", true, ""},
        {"type.level", true, "1"},
        {"vault.owner ann", true, ""},
        {"vault.owner", true, "ann"},
        {"vault.setPassword s3cret", true, ""},
        {"vault.logIn s3cret", true, "true"},
        {"vault.password other", true, ""},
        {"vault.logIn other", true, "true"},
        {"vault.password", false, "FixtureVault.password reads a password and is not offered"},
        {"vault.connectionPassword", false, "FixtureVault.connectionPassword reads a password and is not offered"},
        {"type.baseSlot", false, "FixtureType.baseSlot is not a published member"},
        {"type.hiddenSlot", false, "FixtureType.hiddenSlot is not a published member"},
        {"deleteLater", false, "FixtureControl.deleteLater is not a published member"},
        {"objectName", false, "FixtureControl.objectName is not a published member"},
        {"add 1", false, "FixtureControl.add takes 2 arguments, 1 given"},
        {"add one two", false, "argument 1 does not convert to int"},
        {"enabled maybe", false, "does not convert to bool"},
        {"counter 1 2", false, "is a property and takes one value"},
        {"vault 1", false, "FixtureControl.vault is a read-only property"},
        {"counter.level", false, "\"counter\" hands out no object"},
        {"nothing.level", false, "FixtureControl.nothing is not a published member"},
        {"type.level.x", false, "\"type.level\" hands out no object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        QAxCommand command;
        QString error;
        // A call that does not parse stops the test, since later rows depend on earlier ones.
        ASSERT_TRUE(QAxCommand::parse(c.call, &command, &error)) << error.toStdString();
        QVariant result;
        // The error string is streamed on any mismatch, which shows why an unexpected failure
        // happened.
        EXPECT_EQ(container.invoke(command, &result), c.ok) << container.errorString().toStdString();
        if (c.ok)
            EXPECT_EQ(result.toString(), c.expected);
        else
            EXPECT_TRUE(container.errorString().contains(c.expected)) << container.errorString().toStdString();
    }

    // The typed form passes values as they are, blanks and all.
    QVariant result;
    // The typed form takes the argument list directly, so "with blanks" reaches the setter as one
    // value without quoting.
    ASSERT_TRUE(container.invoke("vault.setPassword", {"with blanks"}, &result));
    ASSERT_TRUE(container.invoke("vault.logIn", {"with blanks"}, &result));
    EXPECT_TRUE(result.toBool());
    // A member named with no arguments that hands out an object returns that QObject as the
    // result.
    for (const char* object : {"type", "vault"}) {
        ASSERT_TRUE(container.invoke(object, {}, &result)) << object;
        ASSERT_TRUE(result.value<QObject*>()) << object;
        EXPECT_TRUE(QString(result.value<QObject*>()->metaObject()->className()).startsWith("Fixture")) << object;
    }
    // The typed form checks the member path just as the parser does.
    EXPECT_FALSE(container.invoke("type..level", {}, &result));
    EXPECT_TRUE(container.errorString().contains("is not a member path"));
}

TEST_F(ContainerTest, ClosingDeletesTheControl)
{
    QAxContainer container;
    ASSERT_TRUE(container.setControl(m_registry, fixtureControlId())) << container.errorString().toStdString();
    container.show();
    QPointer<QWidget> control = container.control();
    // Closing detaches the control at once, but deleting it may be deferred, hence the wait that
    // follows.
    EXPECT_TRUE(container.close());
    EXPECT_FALSE(container.control());
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.isNull(); }, 10000));
    // Once closed, every call fails with "holds no control".
    EXPECT_FALSE(container.invoke("counter", {}));
    EXPECT_TRUE(container.errorString().contains("holds no control"));
}

TEST_F(ContainerTest, HoldsNothingWhenTheClassCannotBeCreated)
{
    QAxContainer container;
    // A class that is not creatable leaves the container empty, with the registry's reason in its
    // error.
    EXPECT_FALSE(container.setControl(m_registry, "FixtureType"));
    EXPECT_TRUE(container.errorString().contains("is not creatable")) << container.errorString().toStdString();
    EXPECT_FALSE(container.control());
}

} // namespace
