// The view base: settings ownership, the interface cast, and the deferred
// save that coalesces changes into one save 3000 ms after the first.
#include "GlobalSettingsInterface.h"
#include "LocalSettingsFile.h"
#include "LocalSettingsInterface.h"
#include "MetaObjectCheck.h"
#include "QSettingsManager.h"
#include "QViewWidget.h"
#include "TestKov.h"
#include "TestWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view with persistent state: a counter kept per server.
class CounterView : public QViewWidget
{
public:
    // The base receives the handles and context unchanged; loading is started here, in the derived
    // constructor, because a virtual call made while the base part is being built would not reach
    // this class's load.
    CounterView(KovInterface* kov, const QString& name, LocalSettingsInterface* local, GlobalSettingsInterface* global,
                const QVariantHash& context, QWidget* parent)
        : QViewWidget(kov, name, local, global, context, parent)
    {
        loadSettings();
    }
    // Saving here, while the derived part still exists, writes a change still waiting for its
    // timer; the last test relies on this to find counter=4 right after the view goes.
    ~CounterView() override { saveSettings(); }

    bool save(GlobalSettingsInterface* settings) override
    {
        // The time is recorded before locking, so saveTimes counts attempts, failed locks
        // included; -1 marks a call made before a test started the clock.
        saveTimes.append(clock.isValid() ? clock.elapsed() : -1);
        if (!settings->lock())
            return false;
        settings->setValue("counter", counter);
        return settings->unlock();
    }
    void load(GlobalSettingsInterface* settings) override
    {
        ++loads;
        // A missing key reads as 0; loads lets a test see whether the handle called back at all.
        counter = settings->value("counter", 0).toInt();
        settings->validate();
    }

    void change()
    {
        ++counter;
        setModified();
    }

    int counter = 0;
    int loads = 0;
    QList<qint64> saveTimes;
    QElapsedTimer clock;
};

// Each test gets its own temporary folder for both the local settings file and the server
// settings, and connecting c1 puts the server files in the c1 subfolder that serverFileText reads.
class ViewWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setLocalSettingsFile(m_dir.path());
        m_settings.setSettingsPath(m_dir.path());
        ASSERT_TRUE(m_settings.connectServer("c1"));
    }

    QString serverFileText(const QString& group) const
    {
        QFile file(m_dir.filePath("c1/" + group + ".ini"));
        // A missing or unreadable file yields an empty string, so a later contains() check fails
        // instead of stopping the test.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QSettingsManager m_settings;
    TestKov m_kov;
};

} // namespace

// With both handles null, neither load nor save is reached: loads stays 0, and after 50 ms of
// event processing no save has been tried.
TEST_F(ViewWidgetTest, WithoutSettingsEveryStepIsANoOp)
{
    CounterView view(&m_kov, "Counter", nullptr, nullptr, {}, nullptr);
    view.change();
    EXPECT_EQ(view.loads, 0);
    QTest::qWait(50);
    EXPECT_TRUE(view.saveTimes.isEmpty());
}

TEST_F(ViewWidgetTest, TheViewOwnsBothSettingsObjectsAndIsTheHandlesObserver)
{
    LocalSettingsInterface* local = m_settings.localSettings("counter");
    GlobalSettingsInterface* global = m_settings.globalSettings("counter");
    QPointer<QObject> localObject(dynamic_cast<QObject*>(local));
    QPointer<QObject> globalObject(dynamic_cast<QObject*>(global));
    auto* view = new CounterView(&m_kov, "Counter", local, global, {{"window", "window1"}}, nullptr);
    EXPECT_EQ(localObject->parent(), view);
    EXPECT_EQ(globalObject->parent(), view);
    EXPECT_EQ(view->loads, 1) << "the handle asked its observer, the view, to load";
    // The interface subobject may sit at another address than the view, so each cast is compared
    // with the static_cast to that interface.
    EXPECT_EQ(qobject_cast<PersistentObjectInterface*>(view), static_cast<PersistentObjectInterface*>(view));
    EXPECT_EQ(view->qt_metacast("com.ordex.Kov.PersistentObjectInterface/1.0"),
              static_cast<void*>(static_cast<PersistentObjectInterface*>(view)));
    delete view;
    EXPECT_TRUE(localObject.isNull());
    EXPECT_TRUE(globalObject.isNull());
}

// Changes at about 0, 400 and 800 ms must give one save between 2800 and 3700 ms; a timer
// restarted by each change would fire near 3800 ms instead.
TEST_F(ViewWidgetTest, ChangesWithin3000MsAreSavedOnceAbout3000MsAfterTheFirst)
{
    // Only the global handle is given, and it is enough for the save to reach the server file.
    auto view = std::make_unique<CounterView>(&m_kov, "Counter", nullptr, m_settings.globalSettings("windowwindow1"),
                                              QVariantHash(), nullptr);
    view->clock.start();
    view->change();
    QTest::qWait(400);
    view->change();
    QTest::qWait(400);
    view->change();
    ASSERT_EQ_SOON(1, view->saveTimes.size(), 5000);
    EXPECT_GE(view->saveTimes.at(0), 2800);
    EXPECT_LT(view->saveTimes.at(0), 3700) << "later changes must not move the save";
    EXPECT_TRUE(serverFileText("windowwindow1").contains("counter=3"));
    // A timer restarted by the last change would fire about 3800 ms after
    // the first one.
    QTest::qWait(int(4300 - view->clock.elapsed()));
    EXPECT_EQ(view->saveTimes.size(), 1);

    // A change still waiting is written when the view goes.
    view->change();
    view.reset();
    EXPECT_TRUE(serverFileText("windowwindow1").contains("counter=4"));
}

TEST(ViewWidgetMetaObject, SetModifiedIsTheOnlyMemberAndTheInterfaceCastAnswers)
{
    const QMetaObject& meta = QViewWidget::staticMetaObject;
    expectOwnMethods(meta, {{QMetaMethod::Slot, QMetaMethod::Public, "setModified()", {}, "void"}});
    // A count equal to its offset means the class adds no properties or class info of its own.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_EQ(meta.classInfoCount(), meta.classInfoOffset());

    QViewWidget view(nullptr, "Plain", nullptr, nullptr, {}, nullptr);
    auto* persistent = static_cast<PersistentObjectInterface*>(&view);
    EXPECT_EQ(view.qt_metacast("QViewWidget"), static_cast<void*>(&view));
    EXPECT_EQ(view.qt_metacast("PersistentObjectInterface"), static_cast<void*>(persistent));
    EXPECT_EQ(view.qt_metacast("QWidget"), static_cast<void*>(static_cast<QWidget*>(&view)));
}
