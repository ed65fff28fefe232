/*
 * Tests the per-server settings handles. It covers refused writes, the lock holder's delayed save,
 * the reload of other handles after a lock is let go, disconnect, child groups, removal, and
 * observers that drop handles. Every test starts with server "c1" connected and a cleared log, and
 * reaches the concrete group objects through static casts. Timing cases use real waits against a
 * 3000 ms save delay. Reloads are awaited with wait-soon asserts because they arrive on a later
 * event-loop pass.
 */
#include "SettingsFixture.h"

#include "QSettingsGlobal.h"
#include "QSettingsGroup.h"
#include "TestWait.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

QSettingsGlobal* concrete(const Handle& handle)
{
    return static_cast<QSettingsGlobal*>(handle.get());
}

QSettingsGroup* groupOf(const Handle& handle)
{
    return concrete(handle)->group();
}

// The observer's side of the cycle: take the lock, write, let go.
bool writeAndUnlock(GlobalSettingsInterface* settings, const QString& key, const QVariant& value)
{
    // If the lock fails, the observer writes nothing and reports false.
    if (!settings->lock())
        return false;
    settings->setValue(key, value);
    return settings->unlock();
}

} // namespace

class SettingsHandleTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Without a connected server every handle is born deleted. The log is cleared after this
        // so the connect line is not counted.
        ASSERT_TRUE(m_manager->connectServer("c1"));
        m_log.clear();
    }
};

TEST_F(SettingsHandleTest, WritesAreRefusedUnlessValidLockedAndAlive)
{
    // fresh is not validated, other is valid but has no lock, and gone is deleted. Because holder
    // has the lock, neither of the others can take it.
    Handle fresh = handle("window1", false);
    Handle other = handle("window1");
    Handle holder = handle("window1");
    ASSERT_TRUE(holder->modify());
    Handle gone = handle("window1");
    concrete(gone)->setDelete();
    EXPECT_TRUE(gone->isDeleted());
    m_log.clear();

    struct Case
    {
        GlobalSettingsInterface* handle;
        const char* warning;
    };
    const Case cases[] = {
        {fresh.get(), " settings: Trying to write to invalid group window1 "},
        {other.get(), " settings: Trying to write to group window1 without write lock"},
        {gone.get(), " settings: Trying to write to deleted group window1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        m_log.clear();
        c.handle->setValue("k", 1);
        c.handle->setValues({{"j", 2}});
        // Each case gives two warnings, one from setValue and one from setValues.
        EXPECT_EQ(2, m_log.warnings(c.warning));
        EXPECT_FALSE(c.handle->isWritable());
        EXPECT_FALSE(c.handle->lock());
        EXPECT_FALSE(c.handle->canLock());
    }
    // None of the refused writes reached the group.
    EXPECT_TRUE(holder->allKeys().isEmpty());
    EXPECT_TRUE(holder->canLock());
    EXPECT_TRUE(holder->isWritable());
}

TEST_F(SettingsHandleTest, TheLockHolderSavesOnce3000MsAfterItsFirstChange)
{
    Handle a = handle("window1");
    TestObserver observer;
    QElapsedTimer clock;
    qint64 savedAt = -1;
    observer.onSave = [&](GlobalSettingsInterface* settings) {
        savedAt = clock.elapsed();
        return writeAndUnlock(settings, "k", 1);
    };
    a->setObserver(&observer);

    clock.start();
    // The three changes come at 0, 450 and 900 ms, and each logs one modified line.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(a->modify());
        EXPECT_EQ(1, m_log.debugs(" settings: modified group 'window1'"));
        m_log.clear();
        if (i < 2)
            QTest::qWait(450);
    }
    ASSERT_EQ_SOON(1, observer.saves, 5000);
    // A timer started at the first change fires near 3000 ms, while one restarted at the last
    // change would fire near 3900 ms.
    EXPECT_GE(savedAt, 2800);
    EXPECT_LT(savedAt, 3700) << "the later changes must not restart the timer";
    // A restarted timer would fire about 3900 ms after the first change.
    QTest::qWait(int(4300 - clock.elapsed()));
    // By 4300 ms any second save would have come, so one save means the timer ran once.
    EXPECT_EQ(1, observer.saves);
    EXPECT_EQ(0, observer.loads);
    EXPECT_TRUE(diskText(serverFile("c1", "window1")).contains("k=1"));
}

TEST_F(SettingsHandleTest, ALetGoLockMakesTheOtherHandlesLoadOnALaterPass)
{
    Handle a = handle("window1");
    Handle b = handle("window1");
    Handle childOfB(b->child("panel"));
    childOfB->validate();
    TestObserver oa, ob, oc;
    a->setObserver(&oa);
    b->setObserver(&ob);
    childOfB->setObserver(&oc);
    // b revalidates itself in its load, so it can lock again later. a's save writes and lets go of
    // the lock.
    ob.onLoad = [](GlobalSettingsInterface* settings) { settings->validate(); };
    oa.onSave = [](GlobalSettingsInterface* settings) { return writeAndUnlock(settings, "k", 1); };

    ASSERT_TRUE(a->modify());
    EXPECT_FALSE(b->save()) << "only the lock holder saves";
    EXPECT_EQ(0, ob.saves);
    // oa.onSave unlocks, so after the save a holds no lock, and a second unlock fails.
    ASSERT_TRUE(a->save());
    EXPECT_FALSE(a->hasLock());
    // Every handle on the group is invalidated, the one that let go too, which
    // validates itself again at once.
    EXPECT_EQ(2, m_log.debugs(" settings: invalidating object: window1"));
    EXPECT_FALSE(a->unlock());
    EXPECT_EQ(0, ob.loads) << "never from inside the unlock";
    // b's reload arrives on a later pass of the event loop, after the unlock has returned.
    ASSERT_EQ_SOON(1, ob.loads, 5000);
    // The extra 50 ms shows the reload is delivered only once.
    QTest::qWait(50);
    EXPECT_EQ(1, ob.loads);
    EXPECT_EQ(0, oa.loads) << "the handle that let go stays valid";
    EXPECT_EQ(0, oc.loads) << "handles on child groups are not asked";
    EXPECT_TRUE(b->canLock());
    EXPECT_TRUE(a->canLock());
}

// The application's loop is one event loop; a modal dialog opened from it is a
// second. A reload must not reach an observer inside the dialog's loop.
TEST_F(SettingsHandleTest, NoReloadIsDeliveredWhileTwoEventLoopsAreNested)
{
    // Runs twice: once with b left invalid through the dialog, and once with b validated inside
    // it, which must stop the later reload.
    for (const bool validateDuringDialog : {false, true}) {
        SCOPED_TRACE(validateDuringDialog ? "B validated during the dialog" : "B left alone");
        Handle a = handle("window1");
        Handle b = handle("window1");
        TestObserver ob;
        b->setObserver(&ob);
        ASSERT_TRUE(a->modify());

        QEventLoop outer;
        int loadsInDialog = -1;
        int loadsAfterDialog = -1;
        // The unlock runs inside outer's loop, and dialog.exec nests a second loop from there.
        QTimer::singleShot(0, &outer, [&] {
            ASSERT_TRUE(a->unlock());
            QDialog dialog;
            // Samples the load count 300 ms into the dialog and then closes it; a reload delivered
            // in the nested loop would show here.
            QTimer::singleShot(300, &dialog, [&] {
                loadsInDialog = ob.loads;
                if (validateDuringDialog)
                    b->validate();
                dialog.accept();
            });
            dialog.exec();
            loadsAfterDialog = ob.loads;
            // Gives the held-back reload 300 ms after the dialog to arrive, then quits.
            QTimer::singleShot(300, &outer, &QEventLoop::quit);
        });
        // Ends the loop after 5 s whatever happens, so the test cannot hang.
        QTimer::singleShot(5000, &outer, &QEventLoop::quit);
        outer.exec();

        EXPECT_EQ(0, loadsInDialog);
        EXPECT_EQ(0, loadsAfterDialog);
        EXPECT_EQ(validateDuringDialog ? 0 : 1, ob.loads);
        QTest::qWait(50);
        EXPECT_EQ(validateDuringDialog ? 0 : 1, ob.loads);
    }
}

TEST_F(SettingsHandleTest, ADisconnectSavesTheLockHolderAtOnceAndEndsAllWrites)
{
    Handle a = handle("window1");
    Handle b = handle("window1");
    TestObserver oa, ob;
    a->setObserver(&oa);
    b->setObserver(&ob);
    // This observer writes but keeps the lock: the disconnect itself must put
    // the file on disk.
    oa.onSave = [](GlobalSettingsInterface* settings) {
        settings->setValue("x", 42);
        return true;
    };
    ASSERT_TRUE(a->modify());

    // The disconnect saves the lock holder at once instead of waiting for the timer, then deletes
    // every handle and frees the lock.
    m_manager->disconnectServer();
    EXPECT_EQ(1, oa.saves);
    EXPECT_TRUE(diskText(serverFile("c1", "window1")).contains("[window1]\nx=42\n"));
    EXPECT_TRUE(a->isDeleted());
    EXPECT_TRUE(b->isDeleted());
    EXPECT_FALSE(a->hasLock());
    EXPECT_EQ(2, m_log.debugs(" settings: deleting group: window1 "));

    m_log.clear();
    for (GlobalSettingsInterface* h : {a.get(), b.get()}) {
        // Each setValue logs the deleted-group warning once; modify only returns false.
        h->setValue("x", 1);
        EXPECT_FALSE(h->modify());
    }
    EXPECT_EQ(2, m_log.warnings(" settings: Trying to write to deleted group window1 "));
    EXPECT_EQ(42, a->value("x").toInt()) << "deleted handles still read";

    // The save timer that was running never fires.
    QTest::qWait(3300);
    // By now the old save timer would have fired, yet there is still one save and no loads.
    EXPECT_EQ(1, oa.saves);
    EXPECT_EQ(0, ob.loads);
    EXPECT_EQ(0, oa.loads);
}

TEST_F(SettingsHandleTest, ChildHandlesShareTheFileAndTheLastOneTakesEmptyGroupsAlong)
{
    Handle window = handle("window1");
    Handle panel(window->child("panel"));
    panel->validate();
    Handle left(panel->child("left"));
    left->validate();
    Handle bad(window->child("a.b"));
    bad->validate();
    // "a.b" holds a dot, the separator of group levels, so the child has no file and cannot be
    // locked.
    EXPECT_FALSE(bad->lock()) << "an invalid child name gives a group without file";

    ASSERT_TRUE(left->lock());
    left->setValue("k", 1);
    ASSERT_TRUE(left->unlock());
    // The child's section lies in the top-level group's file, named by the whole dotted path.
    EXPECT_TRUE(diskText(serverFile("c1", "window1")).contains("[window1.panel.left]\nk=1\n"));

    QPointer<QSettingsGroup> windowGroup = groupOf(window);
    QPointer<QSettingsGroup> panelGroup = groupOf(panel);
    QPointer<QSettingsGroup> leftGroup = groupOf(left);
    EXPECT_EQ("window1.panel.left", leftGroup->name());

    panel.reset();
    EXPECT_TRUE(panelGroup) << "its child group still keeps it";
    m_log.clear();
    // Dropping the last handle deletes left's group, then panel's, which has no handles or
    // children left.
    left.reset();
    EXPECT_FALSE(leftGroup);
    EXPECT_FALSE(panelGroup);
    EXPECT_TRUE(windowGroup) << "top-level groups stay with the manager";
    EXPECT_EQ(1, m_log.debugs(" settings: delete group 'window1.panel.left'"));
    EXPECT_EQ(1, m_log.debugs(" settings: delete group 'window1.panel'"));
    EXPECT_EQ(nullptr, windowGroup->findChild("window1.panel"));

    // A child of a deleted handle is born deleted.
    concrete(window)->setDelete();
    m_log.clear();
    Handle x(window->child("x"));
    EXPECT_TRUE(x->isDeleted());
    EXPECT_EQ(1, m_log.warnings(" settings: deleted object created: window1.x "));
}

TEST_F(SettingsHandleTest, RemoveChildTakesTheChildSectionsAndDeletesTheirHandles)
{
    {
        // QSettings writes its file when it leaves the block, before the manager reads it.
        QSettings file(serverFile("c1", "layoutManager"), QSettings::IniFormat);
        // The near misses "treeview" and "layoutManagerX.tree" show that only whole dotted names
        // match.
        for (const char* section : {"layoutManager", "layoutManager.tree", "layoutManager.tree.a",
                                    "layoutManager.treeview", "layoutManagerX.tree"})
            file.setValue(QString(section) + "/k", 1);
    }
    Handle layouts = handle("layoutManager");
    Handle tree(layouts->child("tree"));
    tree->validate();
    Handle treeA(tree->child("a"));
    m_log.clear();

    // treeA was never validated, yet it is deleted along with its parent's section.
    layouts->removeChild("tree");
    EXPECT_TRUE(tree->isDeleted());
    EXPECT_TRUE(treeA->isDeleted());
    EXPECT_FALSE(layouts->isDeleted());
    EXPECT_EQ(1, m_log.debugs(" settings: removed group 'layoutManager.tree'"));
    EXPECT_EQ(1, m_log.debugs(" settings: removed group 'layoutManager.tree.a'"));
    const QString text = diskText(serverFile("c1", "layoutManager"));
    EXPECT_FALSE(text.contains("[layoutManager.tree]")) << qPrintable(text);
    EXPECT_FALSE(text.contains("[layoutManager.tree.a]"));
    EXPECT_TRUE(text.contains("[layoutManager.treeview]"));
    EXPECT_TRUE(text.contains("[layoutManagerX.tree]"));
    EXPECT_TRUE(text.contains("[layoutManager]"));

    // A child without handles goes with the call.
    Handle view(layouts->child("treeview"));
    // With its only handle dropped, the group has no handles left when the call removes it.
    view.reset();
    layouts->removeChild("treeview");
    EXPECT_EQ(nullptr, groupOf(layouts)->findChild("layoutManager.treeview"));
    EXPECT_FALSE(diskText(serverFile("c1", "layoutManager")).contains("treeview"));
}

TEST_F(SettingsHandleTest, ModifyFromAnotherThreadIsRefused)
{
    Handle a = handle("window1");
    bool result = true;
    // modify run on another thread fails and logs one warning.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = a->modify(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_FALSE(result);
    EXPECT_FALSE(a->hasLock());
    EXPECT_EQ(1, m_log.warnings(" settings: group modification 'window1' failed !"));
    // Back on the main thread modify works, since the failed call left no lock behind.
    EXPECT_TRUE(a->modify());
}

// Observers are views and panels: their load or save may rebuild them and drop
// the very handle that called them, or the last handle on a child group.
TEST_F(SettingsHandleTest, AnObserverMayDropHandlesWhileItLoadsOrSaves)
{
    Handle a = handle("window1");
    Handle b = handle("window1");
    TestObserver ob;
    b->setObserver(&ob);
    // b's observer drops b itself inside its load.
    ob.onLoad = [&](GlobalSettingsInterface*) { b.reset(); };
    ASSERT_TRUE(a->lock());
    ASSERT_TRUE(a->unlock());
    ASSERT_EQ_SOON(1, ob.loads, 5000);
    EXPECT_FALSE(b);

    Handle panel(a->child("panel"));
    panel->validate();
    TestObserver op;
    panel->setObserver(&op);
    // panel's observer writes, then drops its own handle, which is the last one on window1.panel,
    // in the middle of the save.
    op.onSave = [&](GlobalSettingsInterface* settings) {
        settings->setValue("k", 7);
        panel.reset();
        return true;
    };
    QPointer<QSettingsGroup> panelGroup = groupOf(panel);
    ASSERT_TRUE(panel->modify());
    m_manager->disconnectServer();
    EXPECT_EQ(1, op.saves);
    EXPECT_FALSE(panelGroup);
    EXPECT_TRUE(a->isDeleted());
    // The value written before the handle was dropped still reaches disk.
    EXPECT_TRUE(diskText(serverFile("c1", "window1")).contains("[window1.panel]\nk=7\n"));
}
