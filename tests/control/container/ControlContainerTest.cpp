// The control as a container sees it, through the class-factory layer only:
// registered from a fresh application folder, created by its ClassID, asked
// for its root, and closed again, which stops core.
#include "TestAppFolder.h"

#include "QAxApplication.h"
#include "QAxClassEntry.h"
#include "QAxClassRegistry.h"
#include "QAxContainer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const char* const kControlId = "{6EE2ACF1-8495-4738-8160-4176DA150EA5}";

// The ids of the six published classes by class name, as the library's
// class infos carry them.
struct PublishedClass
{
    const char* name;
    const char* classId;
    bool creatable;
};

const PublishedClass kClasses[] = {
    {"KOVViewerControl", "{6EE2ACF1-8495-4738-8160-4176DA150EA5}", true},
    {"QMessageCenter", "{D1DBFCD7-F6EA-41ce-86CE-AB49DD843E22}", false},
    {"QKov", "{88C7786D-D2D9-4a99-9801-AD6CA7F6927F}", false},
    {"QAppLog", "{B2C9D38F-8345-4051-840E-438CB1FFB3FF}", false},
    {"QPtzManager", "{3C3F0217-2A83-40bc-80C5-DF59F4D9E2B8}", false},
    {"QConnectionManager", "{5B0F3E52-1C7A-4E0B-9B63-2F8D4C1A7E90}", false},
    {"QActionManager", "{C30F2F95-4B38-4A85-9B8E-8E7824274566}", false},
};

// Calls a no-argument slot whose result type the meta-type system does not
// know (core's and later classes' pointers) and gives the pointer back.
void* pointerSlot(QObject* object, const char* slot, const char* type)
{
    void* result = reinterpret_cast<void*>(1);
    const bool called = QMetaObject::invokeMethod(object, slot, Qt::DirectConnection,
                                                  QGenericReturnArgument(type, &result));
    EXPECT_TRUE(called) << slot;
    return result;
}

QObject* objectAt(QAxContainer& container, const QString& target)
{
    QVariant value;
    EXPECT_TRUE(container.invoke(target, {}, &value)) << container.errorString().toStdString();
    return value.value<QObject*>();
}

class ControlContainerTest : public ::testing::Test
{
protected:
    void SetUp() override { QAxApplication::ensure(); }
};

TEST_F(ControlContainerTest, RegistersCreatesByClassIdAndStopsCoreOnClose)
{
    TestAppFolder folder;
    ASSERT_TRUE(folder.isValid());
    QAxClassRegistry registry(folder.file("classes.ini"));
    ASSERT_TRUE(registry.registerServer(folder.control())) << registry.errorString().toStdString();

    const QList<QAxClassEntry> entries = registry.entries();
    ASSERT_EQ(int(std::size(kClasses)), entries.size());
    for (const PublishedClass& expected : kClasses) {
        QAxClassEntry entry;
        ASSERT_TRUE(registry.find(expected.name, &entry)) << expected.name;
        EXPECT_EQ(QUuid(expected.classId), entry.classId) << expected.name;
        EXPECT_EQ(expected.creatable, entry.creatable) << expected.name;
        EXPECT_EQ(QUuid("{4C3615B1-9C3E-4c30-9A14-D84ADBB27E94}"), entry.typeLibId);
        EXPECT_EQ(QUuid("{D07D29D8-4C63-4436-AEED-96081F565ABF}"), entry.appId);
        EXPECT_EQ("kovviewercontrolLib", entry.typeLibName);
        // Only the control is ever made by a container.
        if (!expected.creatable) {
            EXPECT_EQ(nullptr, registry.createObject(expected.classId)) << expected.name;
            EXPECT_TRUE(registry.errorString().contains("not creatable")) << registry.errorString().toStdString();
        }
    }

    const QStringList threadsBefore = testThreadNames();
    auto* container = new QAxContainer;
    ASSERT_TRUE(container->setControl(registry, kControlId)) << container->errorString().toStdString();
    QPointer<QWidget> control = container->control();
    EXPECT_STREQ("KOVViewerControl", control->metaObject()->className());

    // One root for the control's life, handing out its managers.
    QObject* root = objectAt(*container, "app");
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("QKov", root->metaObject()->className());
    EXPECT_EQ(root, objectAt(*container, "app"));
    EXPECT_EQ(root, objectAt(*container, "app"));
    EXPECT_STREQ("QAppLog", objectAt(*container, "app.log")->metaObject()->className());
    // The connection is reachable, its password is not.
    EXPECT_STREQ("QConnectionManager", objectAt(*container, "app.connection")->metaObject()->className());
    QVariant id;
    EXPECT_TRUE(container->invoke("app.connection.connectionId", {}, &id));
    QVariant password;
    EXPECT_FALSE(container->invoke("app.connection.connectionPassword", {}, &password));
    EXPECT_STREQ("QMessageCenter", objectAt(*container, "app.message")->metaObject()->className());
    // Actions are invoked by id; an id nobody registered does nothing.
    EXPECT_STREQ("QActionManager", objectAt(*container, "app.actions")->metaObject()->className());
    QVariant invoked;
    EXPECT_TRUE(container->invoke("app.actions.invokeAction", {"Nope.x"}, &invoked))
        << container->errorString().toStdString();
    EXPECT_FALSE(invoked.toBool());
    EXPECT_NE(nullptr, objectAt(*container, "app.archive"));
    EXPECT_NE(nullptr, pointerSlot(root, "app", "IfApp*"));

    // The container writes into the same log as the control.
    ASSERT_TRUE(container->invoke("app.log.write", {"from the container"})) << container->errorString().toStdString();

    const QString settingsLine = QString("Settings path: \"%1/KOV/gui\"").arg(folder.home());
    bool found = false;
    for (const QString& line : folder.coreLogLines()) {
        TestLogLine parsed;
        if (parseLogLine(line, &parsed) && parsed.text == settingsLine) {
            EXPECT_EQ("Kov", parsed.address);
            EXPECT_EQ("", parsed.id);
            found = true;
        }
    }
    EXPECT_TRUE(found) << folder.coreLogLines().join('\n').toStdString();

    container->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.isNull(); }, 10000));
    delete container;

    // The archive thread ended before core's stop, and no thread of core,
    // the archive or the video displays is left.
    const QStringList lines = folder.coreLogLines();
    int archiveExit = -1;
    int stopping = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).endsWith("Archive thread exit") && archiveExit < 0)
            archiveExit = i;
        if (lines.at(i).contains("Stopping core app ...") && stopping < 0)
            stopping = i;
    }
    ASSERT_GE(archiveExit, 0);
    ASSERT_GE(stopping, 0);
    EXPECT_LT(archiveExit, stopping);
    EXPECT_EQ(1, lines.filter("from the container").size());
    // Qt's own D-Bus thread, started on first use by the widgets, stays for
    // the process's life; any other new thread is a leftover.
    const auto leftovers = [&] {
        QStringList names = testThreadNames();
        for (const QString& name : threadsBefore)
            names.removeOne(name);
        names.removeAll(QStringLiteral("QDBusConnection"));
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftovers().isEmpty(); }, 5000))
        << leftovers().join(", ").toStdString();

    ASSERT_TRUE(registry.unregisterServer(folder.control())) << registry.errorString().toStdString();
    EXPECT_TRUE(registry.entries().isEmpty());
}

TEST_F(ControlContainerTest, WithoutCoreSaysSoOnceAndStaysEmpty)
{
    TestAppFolder folder(false);
    ASSERT_TRUE(folder.isValid());
    QAxClassRegistry registry(folder.file("classes.ini"));
    ASSERT_TRUE(registry.registerServer(folder.control())) << registry.errorString().toStdString();

    // The message box runs its own event loop inside the control's making:
    // it is read and closed from there, every time one shows.
    QStringList boxes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes << box->windowTitle() + '|' + box->text() + '|' + QString::number(box->icon());
        box->button(QMessageBox::Ok)->click();
    });
    watch.start(20);

    auto* container = new QAxContainer;
    ASSERT_TRUE(container->setControl(registry, kControlId)) << container->errorString().toStdString();
    QPointer<QWidget> control = container->control();
    // The box is seen from the watch timer: wait for it, then give a second
    // box the time to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 10000));
    QTest::qWait(300);

    ASSERT_EQ(1, boxes.size());
    EXPECT_EQ(QString("KOV|Can't load core.dll!\r\nPlease reinstall the application.|%1")
                  .arg(int(QMessageBox::Critical)),
              boxes.first());

    QObject* root = objectAt(*container, "app");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(nullptr, pointerSlot(root, "app", "IfApp*"));
    EXPECT_EQ(nullptr, pointerSlot(root, "ptz", "QPtzManager*"));
    EXPECT_EQ(nullptr, pointerSlot(root, "audio", "QAudioPlayer*"));
    EXPECT_EQ(nullptr, pointerSlot(root, "archive", "QKovArchive*"));
    EXPECT_EQ(nullptr, objectAt(*container, "app.archive"));
    EXPECT_EQ(nullptr, objectAt(*container, "app.ptz"));
    // Unbound, the log takes the line and drops it.
    EXPECT_TRUE(container->invoke("app.log.write", {"nowhere"})) << container->errorString().toStdString();
    QVariant trace;
    EXPECT_TRUE(container->invoke("app.log.trace", {}, &trace));
    EXPECT_FALSE(trace.toBool());

    container->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.isNull(); }, 5000));
    delete container;
    EXPECT_EQ(1, boxes.size());
    EXPECT_FALSE(QFile::exists(folder.coreLogFile()));
}

} // namespace
