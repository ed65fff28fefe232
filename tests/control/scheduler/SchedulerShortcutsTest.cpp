// Keyboard shortcuts around the scheduler page's item dialogs: a key bound to
// an action that takes the page away (as logging the administrator out does
// in the configuration view) runs nothing while an item dialog is open, and a
// page deleted while its item dialog runs ends the call without touching the
// page or the dialog again.
#include "ActionFactoryInterface.h"
#include "IfSchedulerItemCommands.h"
#include "InputContext.h"
#include "ModalDriver.h"
#include "QActionManager.h"
#include "QActionShortcutManager.h"
#include "QActionShortcuts.h"
#include "QInputDeviceContext.h"
#include "QPluginManager.h"
#include "QSchedulerConfigView.h"
#include "QSchedulerTimeTableEventConfigView.h"
#include "QTimeTableWidget.h"
#include "QXmlTreeWidget.h"
#include "SchedulerFixture.h"
#include "ShortcutKeyFilter.h"
#include "TestWait.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Makes actions whose trigger deletes the page once control is back in an
// event loop, as the configuration view replaces its page.
class PageTakerFactory : public ActionFactoryInterface
{
public:
    bool hasFlags(int mask) override { return (1 & mask) == mask; }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        auto* action = new QAction(id, parent);
        QObject::connect(action, &QAction::triggered, [this] {
            ++triggered;
            if (page)
                page->deleteLater();
        });
        return action;
    }
    bool hasItems() override { return false; }
    void listItems(QDomNode&) override {}

    QPointer<QWidget> page;
    int triggered = 0;
};

// The scheduler with the keyboard shortcuts of the root: the shortcut
// manager with its default set active for the connected profile, F12 bound
// to the page taker, and the root's key filter on the application.
class SchedulerShortcutsTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        if (HasFatalFailure())
            return;
        m_actions.init();
        m_kov.parts.actionManager = &m_actions;
        m_kov.parts.actions = &m_actions;
        m_kov.parts.inputDeviceContext = &m_input;
        m_kov.parts.input = &m_input;
        m_kov.parts.pluginManager = &m_plugins;
        m_kov.parts.plugins = &m_plugins;
        m_taker = new PageTakerFactory;
        ASSERT_TRUE(m_actions.registerAction("TakePage", "", "", "", m_taker));
        auto* shortcuts = new QActionShortcutManager(&m_kov, QStringLiteral("keyboard"));
        shortcuts->init();
        m_plugins.registerObject(QStringLiteral("ShortcutsKeyboard"), shortcuts);
        auto* set = qobject_cast<QActionShortcuts*>(shortcuts->shortcutsObject(InputContextDefault));
        set->changeActivationState(true);
        ASSERT_TRUE(set->isActivated());
        set->setShortcut(Qt::Key_F12, QStringLiteral("TakePage"));
        m_filter = std::make_unique<ShortcutKeyFilter>(&m_kov);
        QCoreApplication::instance()->installEventFilter(m_filter.get());
    }

    void TearDown() override
    {
        if (m_filter)
            QCoreApplication::instance()->removeEventFilter(m_filter.get());
        m_filter.reset();
        // The sets' settings handles go before the connection ends.
        m_plugins.unload();
        m_kov.parts.pluginManager = nullptr;
        m_kov.parts.plugins = nullptr;
        m_kov.parts.inputDeviceContext = nullptr;
        m_kov.parts.input = nullptr;
        m_kov.parts.actionManager = nullptr;
        m_kov.parts.actions = nullptr;
        SchedulerTest::TearDown();
    }

    QActionManager m_actions;
    QInputDeviceContext m_input;
    QPluginManager m_plugins;
    PageTakerFactory* m_taker = nullptr;
    std::unique_ptr<ShortcutKeyFilter> m_filter;
};

// Shows the tab of the task's events, which fills their tree.
void showEventsTab(QSchedulerConfigView* page)
{
    auto* events = page->findChild<QXmlTreeWidget*>(QStringLiteral("eventsWidget"));
    auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(events))
            tabs->setCurrentIndex(i);
}

} // namespace

TEST_F(SchedulerShortcutsTest, AShortcutRunsNothingInsideAnItemDialogAndTheDialogKeepsItsResult)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    std::unique_ptr<QSchedulerConfigView> page = openPage();
    ASSERT_TRUE(page);
    m_taker->page = page.get();
    clickCell(page.get(), 0);
    showEventsTab(page.get());

    ModalDriver<QSchedulerTimeTableEventConfigView> driver([&](QSchedulerTimeTableEventConfigView* dialog) {
        QPointer<QSchedulerTimeTableEventConfigView> guard(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Gate hours"));
        QTest::keyClick(dialog->findChild<QTimeTableWidget*>(QStringLiteral("drawWidget")), Qt::Key_F12);
        // Where a page taken away would be deleted.
        QTest::qWait(100);
        ASSERT_TRUE(guard) << "the dialog went while it ran";
        QTest::mousePress(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    dropOn(page.get(), "eventsWidget", QStringLiteral("TimeTableEvent"));
    EXPECT_EQ(1, driver.seen);
    EXPECT_EQ(0, m_taker->triggered);

    const QStringList ids = eventIds("task.001");
    ASSERT_EQ(1, ids.size());
    QGetTimeTableRes stored;
    ASSERT_TRUE(send<IfGetTimeTable>("GetTimeTable",
                                     [&](QGetTimeTableReq& request) {
                                         request.taskId = "task.001";
                                         request.eventId = ids[0];
                                     },
                                     &stored));
    EXPECT_EQ("Gate hours", stored.title);
    EXPECT_NE(nullptr, page->findChild<QXmlTreeWidget*>(QStringLiteral("eventsWidget"))->itemByObject(ids[0]));
}

TEST_F(SchedulerShortcutsTest, APageDeletedWhileItsItemDialogRunsEndsTheCallQuietly)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    const QString event = addItem("TimeTableEvent", false);
    ASSERT_FALSE(event.isEmpty());
    std::unique_ptr<QSchedulerConfigView> owned = openPage();
    ASSERT_TRUE(owned);
    clickCell(owned.get(), 0);
    showEventsTab(owned.get());
    ASSERT_TRUE(owned->findChild<QXmlTreeWidget*>(QStringLiteral("eventsWidget"))->setCurrentObject(event));
    QPointer<QSchedulerConfigView> page(owned.release());

    QPointer<QSchedulerTimeTableEventConfigView> shown;
    ModalDriver<QSchedulerTimeTableEventConfigView> driver([&](QSchedulerTimeTableEventConfigView* dialog) {
        shown = dialog;
        page->deleteLater();
    });
    auto* modify = page->findChild<QToolButton*>(QStringLiteral("modifyEventButton"));
    ASSERT_TRUE(modify->isVisible());
    QTest::mouseClick(modify, Qt::LeftButton);
    ASSERT_SOON(page.isNull(), 5000);
    EXPECT_EQ(1, driver.seen);
    EXPECT_TRUE(shown.isNull()) << "the dialog went with its page";
    EXPECT_EQ(QStringList{event}, eventIds("task.001"));
}
