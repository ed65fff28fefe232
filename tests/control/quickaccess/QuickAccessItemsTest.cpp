// The quick access lists of the current device against the real core,
// connected to the simulated recording server (four cameras, two inputs,
// outputs and audio channels): what each list shows and what choosing a row
// does, on the wire or in the current item; and the pop-up on the recall
// list, typed into.
#include "CoreObject.h"
#include "IfApp.h"
#include "IfDeviceManager.h"
#include "IfInput.h"
#include "IfOutput.h"
#include "IfObjectManager.h"
#include "PtzSite.h"
#include "QActionManager.h"
#include "QIfPtr.h"
#include "QOutputActionFactory.h"
#include "QPtzManager.h"
#include "QQuickAccessCompleter.h"
#include "QQuickAccessDialog.h"
#include "QQuickAccessManager.h"
#include "QSettingsManager.h"
#include "QuickAccessRows.h"
#include "QQuickAccessItemCurrentAudio.h"
#include "QQuickAccessItemCurrentCamera.h"
#include "QQuickAccessItemCurrentDevice.h"
#include "QQuickAccessItemInputs.h"
#include "QQuickAccessItemOutputs.h"
#include "QQuickAccessItemRecallPreset.h"
#include "QQuickAccessItemSavePreset.h"
#include "SimOutputSwitches.h"
#include "TestCmdLine.h"
#include "TestWait.h"

#include "ActionFactoryInterface.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The "output" family of the action manager as the outputs list uses it:
// every action it makes counts its triggers under its id.
class ProbeOutputFactory : public ActionFactoryInterface
{
public:
    // The hash is not owned and must outlive every action made here, since each action's slot
    // writes into it; the factory itself may go away first, because the slot captures only the
    // pointer and the id.
    explicit ProbeOutputFactory(QHash<QString, int>* triggers) : m_triggers(triggers) {}
    // Answers yes to any flag asked about, so no flag check can turn this family away.
    bool hasFlags(int) override { return true; }
    // The option hash is ignored: every action differs only by its id, and it is parented so it
    // goes with its parent.
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        auto* action = new QAction(parent);
        QHash<QString, int>* triggers = m_triggers;
        // QHash::operator[] inserts 0 for a new id before the increment, so two triggers of one id
        // leave 2 under it and an untriggered id has no entry at all.
        QObject::connect(action, &QAction::triggered, [triggers, id] { ++(*triggers)[id]; });
        return action;
    }
    // No items, so this family adds nothing to any listing.
    bool hasItems() override { return false; }
    void listItems(QDomNode&) override {}

private:
    QHash<QString, int>* m_triggers;
};

// The object name of a live channel of device ovra.001, for example live("input", 1) gives
// "input.live.0.ovra.001.1"; rows, icons and core queries all use this form.
QString live(const char* kind, int index)
{
    return QString("%1.live.0.ovra.001.%2").arg(kind).arg(index);
}

class QuickAccessItemsTest : public ::testing::Test
{
protected:
    // The PTZ manager and command line go into kov before any list is built, then the device and
    // camera 0 are made current; the final waits matter because channel names arrive with the
    // login records, so a test reading the lists earlier could see fewer than two rows.
    void SetUp() override
    {
        ASSERT_TRUE(m_site.error().isEmpty()) << qPrintable(m_site.error());
        ASSERT_TRUE(m_site.waitAttached(0));
        m_ptz = std::make_unique<QPtzManager>(&m_site.kov);
        m_site.kov.parts.ptzManager = m_ptz.get();
        m_site.kov.parts.ptz = m_ptz.get();
        m_site.kov.parts.cmdLine = &m_cmdLine;
        m_site.current->setDevice("ovra.001");
        m_site.current->setVideoChannel(PtzSite::channelName(0));
        // The channel names come with the login records.
        QQuickAccessItemInputs inputs(&m_site.kov);
        ASSERT_SOON(listRows(inputs).objects.size() == 2, 10000);
        QQuickAccessItemCurrentAudio audio(&m_site.kov);
        ASSERT_SOON(listRows(audio).objects.size() == 2, 10000);
    }

    // When the query fails or hands back null, the returned pointer stays empty, which callers
    // check before use.
    QIfPtr<IfInput> input(int index)
    {
        void* out = nullptr;
        QIfPtr<IfInput> result;
        if (m_site.site->app()->objectManager()->queryObject(live("input", index), IfInput::IID, &out) && out)
            result.adopt(static_cast<IfInput*>(out));
        return result;
    }

    // Members are destroyed in reverse order, so m_ptz, whose address sits in kov.parts, goes
    // before the site that holds kov.
    PtzSite m_site;
    TestCmdLine m_cmdLine;
    std::unique_ptr<QPtzManager> m_ptz;
};

} // namespace

TEST_F(QuickAccessItemsTest, PresetListsNumberThePresetsAndChoosingOneReachesTheCamera)
{
    struct Case
    {
        const char* what;
        bool save;
        QVariant option;
        int rows;
        QString lastObject;
        QString lastIcon;
        int choose;
        std::vector<ExpectedPtzRecord> records;
    };
    // Recall defaults to ten rows and the "presets" option sets the count; the chosen row number
    // is sent as the preset, so row 1 gives {0, 11, {1.0}} and row 3 of save gives {0, 12, {3.0}},
    // while a row equal to the count or negative is refused and sends nothing.
    const std::vector<Case> cases = {
        {"recall, ten by default", false, QVariant(), 10, "PtzPreset.recall.9", "PtzPreset.recall.9", 1,
         {{0, 11, {1.0}}}},
        {"save, four by option", true, 4, 4, "PtzPreset.save.3", "preset_save.3", 3, {{0, 12, {3.0}}}},
        {"recall, the count of rows is out", false, QVariant(), 10, "PtzPreset.recall.9", "PtzPreset.recall.9", 10, {}},
        {"save, a negative row is out", true, QVariant(), 10, "PtzPreset.save.9", "preset_save.9", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared every round so the option of the save case cannot leak into the later cases,
        // which expect the default of ten.
        m_cmdLine.values.clear();
        if (c.option.isValid())
            m_cmdLine.values.insert("presets", c.option);
        std::unique_ptr<QuickAccessItemInterface> item;
        if (c.save)
            item = std::make_unique<QQuickAccessItemSavePreset>(&m_site.kov);
        else
            item = std::make_unique<QQuickAccessItemRecallPreset>(&m_site.kov);
        const QuickAccessRows rows = listRows(*item);
        ASSERT_EQ(c.rows, rows.objects.size());
        EXPECT_EQ("Preset 0", rows.texts.first());
        EXPECT_EQ(c.lastObject, rows.objects.last());
        EXPECT_EQ(c.lastIcon, rows.icons.last());
        // Records are read from this sequence mark on, so only what this one invoke sent is
        // counted, zero for a refused row.
        const uint64_t before = m_site.lastSeq();
        EXPECT_EQ(!c.records.empty(), item->invoke(c.choose));
        expectPtzRecords(c.records, m_site.ptzRecords(before, c.records.size()));
    }

    // Without a current camera the list is empty.
    m_site.current->setVideoChannel(QString());
    QQuickAccessItemRecallPreset recall(&m_site.kov);
    EXPECT_TRUE(listRows(recall).objects.isEmpty());
    EXPECT_FALSE(recall.invoke(0));
}

TEST_F(QuickAccessItemsTest, ChannelListsShowTheCurrentDevicesChannelsAndActOnTheChosenOne)
{
    QActionManager actions;
    QHash<QString, int> triggers;
    // The probe under the "output" family, placed in both kov slots, is what the outputs list asks
    // for its actions.
    ASSERT_TRUE(actions.registerAction("output", "", "", "", new ProbeOutputFactory(&triggers)));
    m_site.kov.parts.actionManager = &actions;
    m_site.kov.parts.actions = &actions;

    QQuickAccessItemOutputs outputs(&m_site.kov);
    QQuickAccessItemInputs inputs(&m_site.kov);
    QQuickAccessItemCurrentAudio audio(&m_site.kov);
    QQuickAccessItemCurrentCamera cameras(&m_site.kov);
    struct Case
    {
        const char* what;
        QuickAccessItemInterface* item;
        const char* kind;
        int rows;
        int choose;
        bool acted;
        std::function<bool()> effect;
    };
    // The cases run in order on shared state: the second expects the single trigger of the first
    // to stay alone, and the negative camera row expects the channel the previous case chose,
    // showing nothing changed.
    const std::vector<Case> cases = {
        {"output row 2 triggers that output's action once", &outputs, "output", 2, 1, true,
         [&] { return triggers == QHash<QString, int>({{live("output", 1), 1}}); }},
        {"an output row past the list", &outputs, "output", 2, 2, false,
         [&] { return triggers.size() == 1; }},
        {"audio row 2 becomes current", &audio, "audio", 2, 1, true,
         [&] { return m_site.current->audioChannel() == live("audio", 1); }},
        {"camera row 3 becomes current", &cameras, "video", 4, 2, true,
         [&] { return m_site.current->videoChannel() == live("video", 2); }},
        {"a negative camera row", &cameras, "video", 4, -1, false,
         [&] { return m_site.current->videoChannel() == live("video", 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QuickAccessRows rows = listRows(*c.item);
        ASSERT_EQ(c.rows, rows.objects.size());
        // Objects and icons are both the live name of the channel, in index order from 0.
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(live(c.kind, i), rows.objects.at(i));
            EXPECT_EQ(live(c.kind, i), rows.icons.at(i));
            EXPECT_FALSE(rows.texts.at(i).isEmpty());
        }
        EXPECT_EQ(c.acted, c.item->invoke(c.choose));
        EXPECT_TRUE(c.effect());
    }
    EXPECT_EQ("Set output", outputs.title());
    EXPECT_EQ("output", outputs.id());

    // Without an output action nothing can be switched.
    QActionManager none;
    // Listing still runs with an empty action manager, but invoking has no output action to
    // trigger; the real manager is put back for what follows.
    m_site.kov.parts.actionManager = &none;
    listRows(outputs);
    EXPECT_FALSE(outputs.invoke(0));
    m_site.kov.parts.actionManager = &actions;

    // A device that is not connected lists nothing, and asking about it
    // leaves core's device list as it was.
    IfDeviceManager* devices = m_site.site->app()->deviceManager();
    const QStringList before = devices->deviceNames();
    // Comparing deviceNames before and after shows that listing and invoking for an unconnected
    // device does not add it to core's list.
    m_site.current->setDevice("ovra.999");
    EXPECT_TRUE(listRows(outputs).objects.isEmpty());
    EXPECT_FALSE(outputs.invoke(0));
    EXPECT_FALSE(devices->isConnected("ovra.999"));
    EXPECT_EQ(before, devices->deviceNames());
    m_site.current->setDevice(QString());
    EXPECT_TRUE(listRows(cameras).objects.isEmpty());
}

TEST_F(QuickAccessItemsTest, AnOutputRowSwitchesThatOutputAtTheServerThroughTheRealOutputAction)
{
    QActionManager actions;
    // The real factory this time, so a choice reaches the simulated server as a switch.
    ASSERT_TRUE(actions.registerAction("output", "", "", "", new QOutputActionFactory(&m_site.kov, 1)));
    m_site.kov.parts.actionManager = &actions;
    m_site.kov.parts.actions = &actions;
    const QIfPtr<IfOutput> second = queryCoreObject<IfOutput>(m_site.site->app(), live("output", 1));
    ASSERT_TRUE(second);
    ASSERT_SOON(second->isAttached(), 10000);
    // Pairs recorded by the simulated server after the mark; here {1, 1} is output 1 switched on
    // and {1, 0} the same output off.
    const auto switches = [this](uint64_t mark) { return simOutputSwitches(m_site.site->sim(), mark); };

    QQuickAccessItemOutputs outputs(&m_site.kov);
    ASSERT_EQ(2, listRows(outputs).objects.size());
    uint64_t mark = m_site.lastSeq();
    EXPECT_TRUE(outputs.invoke(1));
    ASSERT_SOON(switches(mark).size() == 1, 5000);
    EXPECT_EQ(switches(mark), (std::vector<std::pair<int, int>>{{1, 1}}));
    // Each choice makes its action anew, which reads the state the server
    // echoed: the second choice switches the output off.
    ASSERT_SOON(second->isActive(), 5000);
    // Without first waiting for isActive, the new action could still read the output as off and
    // send a second switch-on instead of off.
    mark = m_site.lastSeq();
    EXPECT_TRUE(outputs.invoke(1));
    ASSERT_SOON(switches(mark).size() == 1, 5000);
    EXPECT_EQ(switches(mark), (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(QuickAccessItemsTest, AnInputIsAcknowledgedOnceAfterItWasActive)
{
    QIfPtr<IfInput> first = input(0);
    ASSERT_TRUE(first);
    // The input must go active and then inactive before the list may acknowledge it.
    m_site.site->sim().setInput(0, true);
    ASSERT_SOON(first->isActive(), 5000);
    QQuickAccessItemInputs inputs(&m_site.kov);
    ASSERT_EQ(2, listRows(inputs).objects.size());
    // Still active: acknowledging waits until it is over.
    m_site.site->sim().setInput(0, false);
    ASSERT_SOON(!first->isActive(), 5000);
    ASSERT_FALSE(first->acknowledged());

    // The first invoke acknowledges; a second one is refused because it is already acknowledged,
    // and row 2 is past the two inputs.
    EXPECT_TRUE(inputs.invoke(0));
    ASSERT_SOON(first->acknowledged(), 5000);
    EXPECT_FALSE(inputs.invoke(0));
    EXPECT_FALSE(inputs.invoke(2));
}

TEST_F(QuickAccessItemsTest, DeviceListChoosesTheCurrentDevice)
{
    QQuickAccessItemCurrentDevice devices(&m_site.kov);
    // With no current device the list still shows ovra.001, and the refused row 1 leaves the
    // current device empty.
    m_site.current->setDevice(QString());
    const QuickAccessRows rows = listRows(devices);
    ASSERT_EQ(QStringList({"ovra.001"}), rows.objects);
    EXPECT_FALSE(rows.texts.first().isEmpty());
    EXPECT_FALSE(devices.invoke(1));
    EXPECT_TRUE(m_site.current->device().isEmpty());
    EXPECT_TRUE(devices.invoke(0));
    EXPECT_EQ("ovra.001", m_site.current->device());
    EXPECT_EQ("server", devices.id());
    EXPECT_EQ("Set current device", devices.title());
}

TEST_F(QuickAccessItemsTest, TypingARowNumberInThePopUpRecallsThatPreset)
{
    // The manager needs a settings store for its delay and pop-up place; a temporary directory
    // keeps these apart from other tests.
    QTemporaryDir settingsDir;
    QSettingsManager settings;
    settings.setSettingsPath(settingsDir.path());
    m_site.kov.parts.settingsManager = &settings;
    m_site.kov.parts.settings = &settings;
    QQuickAccessManager manager(nullptr, &m_site.kov);
    manager.init();
    ASSERT_TRUE(manager.registerItem("quickrecallpreset", new QQuickAccessItemRecallPreset(&m_site.kov)));
    QQuickAccessDialog* dialog = manager.dialog();

    manager.edit("quickrecallpreset");
    ASSERT_SOON(dialog->completer()->popup()->isVisible(), 10000);
    QAbstractItemModel* rows = dialog->completer()->model();
    ASSERT_EQ(10, rows->rowCount());
    EXPECT_EQ("1. Preset 0", rows->index(0, 0).data().toString());
    EXPECT_EQ("10. Preset 9", rows->index(9, 0).data().toString());
    // Xvfb has no window manager to activate the new window.
    QApplication::setActiveWindow(dialog);
    dialog->lineEdit()->setFocus();
    ASSERT_SOON(dialog->lineEdit()->hasFocus(), 10000);

    const uint64_t before = m_site.lastSeq();
    QWidget* list = dialog->completer()->popup();
    // Rows are numbered from 1 in the pop-up, so typing 2 picks row index 1 and sends the same
    // record as recalling row 1 directly; the keys go to the list because it has the keyboard
    // while shown.
    QTest::keyClick(list, Qt::Key_2);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_FALSE(dialog->isVisible());
    expectPtzRecords({{0, 11, {1.0}}}, m_site.ptzRecords(before, 1));
}
