// The item dialogs of core's own events, conditions and actions against the
// real core's scheduler: each one opens for a new item of a disabled task,
// saves its widgets, shows them again on reopening and leaves its keys in
// the scheduler file; then the conversions that can lose or change a value.
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "ModalDriver.h"
#include "QSchedulerItemConfigView.h"
#include "QWindowManager.h"
#include "QXmlComboBox.h"
#include "SchedulerFixture.h"
#include "SchedulerItemConfigInterface.h"
#include "TestKov.h"
#include "TestWait.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

using Dialog = QSchedulerItemConfigView;

template <class W>
W* child(Dialog* dialog, const char* name)
{
    W* widget = dialog->findChild<W*>(QLatin1String(name));
    EXPECT_NE(nullptr, widget) << name;
    return widget;
}

// Chooses the first object of the chooser whose id starts with `prefix`
// (any object for an empty prefix) and returns its id.
QString pick(Dialog* dialog, const QString& prefix)
{
    auto* box = child<QXmlComboBox>(dialog, "comboBox");
    for (int n = 0; box && n < 500; ++n) {
        const QString object = box->objectAt(n);
        if (!object.isEmpty() && object.startsWith(prefix)) {
            box->setSelectedObject(object);
            EXPECT_EQ(object, box->currentObject());
            return object;
        }
    }
    ADD_FAILURE() << "no object " << prefix.toStdString() << " in the chooser";
    return QString();
}

QString chosen(Dialog* dialog)
{
    auto* box = child<QXmlComboBox>(dialog, "comboBox");
    return box ? box->currentObject() : QString();
}

void setSeconds(Dialog* dialog, int seconds)
{
    child<QSpinBox>(dialog, "spinBox")->setValue(seconds);
}

int seconds(Dialog* dialog)
{
    return child<QSpinBox>(dialog, "spinBox")->value();
}

QString msecs(const QDate& date, const QTime& time)
{
    return QString::number(QDateTime(date, time).toMSecsSinceEpoch());
}

// One dialog: the item it configures, the widgets the operator sets (the
// chosen object's id is returned), what the dialog shows when reopened and
// the item's keys in the scheduler file ("%1" stands for the chosen id).
struct DialogCase
{
    const char* item;
    bool action;
    const char* view;
    std::function<QString(Dialog*)> set;
    std::function<void(Dialog*, const QString&)> check;
    std::vector<std::pair<const char*, QStringList>> keys;
};

// The object, the seconds and nothing else: four of the event dialogs.
DialogCase choiceAndDelay(const char* item, const char* view, const char* prefix, int delay, const char* key)
{
    return {item,
            false,
            view,
            [=](Dialog* d) {
                const QString id = pick(d, QLatin1String(prefix));
                setSeconds(d, delay);
                return id;
            },
            [=](Dialog* d, const QString& id) {
                EXPECT_EQ(id, chosen(d));
                EXPECT_EQ(delay, seconds(d));
            },
            {{key, {"%1"}}, {"activationTime", {QString::number(delay)}}}};
}

const QDate kFirst(2013, 2, 1);
const QDate kLast(2013, 2, 10);

std::vector<DialogCase> dialogCases()
{
    return {
        choiceAndDelay("SchedulerOutputEvent", "SchedulerOutputEventConfig", "output.", 7, "outputId"),
        choiceAndDelay("SchedulerInputEvent", "SchedulerInputEventConfig", "input.", 3, "inputId"),
        choiceAndDelay("VideoNoSignalEvent", "VideoNoSignalConfig", "video.", 2, "videoId"),
        choiceAndDelay("NoDeviceEvent", "SchedulerNoDeviceConfig", "", 60, "deviceId"),
        {"VideoMotionEvent", false, "VideoMotionConfig",
         [](Dialog* d) {
             const QString id = pick(d, "video.");
             setSeconds(d, 1);
             // The simulated camera has one motion window.
             EXPECT_TRUE(child<QCheckBox>(d, "windowBox1")->isVisibleTo(d));
             EXPECT_FALSE(child<QCheckBox>(d, "windowBox2")->isVisibleTo(d));
             EXPECT_EQ("Motion window 1", child<QCheckBox>(d, "windowBox1")->text());
             child<QCheckBox>(d, "windowBox1")->setChecked(true);
             return id;
         },
         [](Dialog* d, const QString& id) {
             EXPECT_EQ(id, chosen(d));
             EXPECT_EQ(1, seconds(d));
             EXPECT_TRUE(child<QCheckBox>(d, "windowBox1")->isChecked());
             EXPECT_TRUE(child<QCheckBox>(d, "windowBox1")->isVisibleTo(d));
         },
         {{"videoId", {"%1"}}, {"activationTime", {"1"}}, {"windowMask", {"1"}}}},
        {"SchedulerDatesEvent", false, "SchedulerDatesEventConfig",
         [](Dialog* d) {
             child<QDateTimeEdit>(d, "beginEdit")->setDate(kFirst);
             child<QDateTimeEdit>(d, "endEdit")->setDate(kLast);
             return QString();
         },
         [](Dialog* d, const QString&) {
             EXPECT_EQ(QDateTime(kFirst, QTime(0, 0)), child<QDateTimeEdit>(d, "beginEdit")->dateTime());
             EXPECT_EQ(QDateTime(kLast, QTime(23, 59, 59)), child<QDateTimeEdit>(d, "endEdit")->dateTime());
         },
         {{"beginTime", {msecs(kFirst, QTime(0, 0))}}, {"endTime", {msecs(kLast, QTime(23, 59, 59))}}}},
        {"SchedulerOutputAction", true, "SchedulerOutputActionConfig",
         [](Dialog* d) {
             const QString id = pick(d, "output.");
             setSeconds(d, 5);
             EXPECT_EQ("Change permamently", child<QCheckBox>(d, "checkBox")->text());
             child<QCheckBox>(d, "checkBox")->setChecked(true);
             return id;
         },
         [](Dialog* d, const QString& id) {
             EXPECT_EQ(id, chosen(d));
             EXPECT_EQ(5, seconds(d));
             EXPECT_TRUE(child<QCheckBox>(d, "checkBox")->isChecked());
         },
         {{"outputId", {"%1"}}, {"delayTime", {"5"}}, {"persistent", {"true"}}}},
        {"SchedulerPtzPreset", true, "SchedulerPtzPresetActionConfig",
         [](Dialog* d) {
             const QString id = pick(d, "video.");
             child<QLineEdit>(d, "presetEdit")->setText("7x");
             setSeconds(d, 4);
             return id;
         },
         [](Dialog* d, const QString& id) {
             EXPECT_EQ(id, chosen(d));
             EXPECT_EQ("0", child<QLineEdit>(d, "presetEdit")->text());
             EXPECT_EQ(4, seconds(d));
         },
         {{"videoId", {"%1"}}, {"preset", {"0"}}, {"waitTime", {"4"}}}},
        {"SchedulerPtzPresets", true, "SchedulerPtzPresetsActionConfig",
         [](Dialog* d) {
             const QString id = pick(d, "video.");
             child<QLineEdit>(d, "preset1Edit")->setText("3");
             child<QLineEdit>(d, "preset2Edit")->setText("12");
             setSeconds(d, 9);
             return id;
         },
         [](Dialog* d, const QString& id) {
             EXPECT_EQ(id, chosen(d));
             EXPECT_EQ("3", child<QLineEdit>(d, "preset1Edit")->text());
             EXPECT_EQ("12", child<QLineEdit>(d, "preset2Edit")->text());
             EXPECT_EQ(9, seconds(d));
         },
         {{"videoId", {"%1"}}, {"preset1", {"3"}}, {"preset2", {"12"}}, {"waitTime", {"9"}}}},
        {"SchedulerStartProgram", true, "SchedulerStartProgramActionConfig",
         [](Dialog* d) {
             child<QLineEdit>(d, "programEdit")->setText("/bin/true");
             child<QLineEdit>(d, "argsEdit")->setText("a  b c");
             return QString();
         },
         [](Dialog* d, const QString&) {
             EXPECT_EQ("/bin/true", child<QLineEdit>(d, "programEdit")->text());
             EXPECT_EQ("a b c", child<QLineEdit>(d, "argsEdit")->text());
         },
         {{"programName", {"/bin/true"}}, {"programArgs", {"a", "b", "c"}}}},
    };
}

} // namespace

class SchedulerItemDialogs : public SchedulerTest
{
protected:
    void beforeConnect() override
    {
        m_kov.parts.windowManager = &m_windows;
        m_kov.parts.windows = &m_windows;
        registerGuiActions();
    }

    // Each case's dialog opens for a new item of task.001 (disabled), saves,
    // shows the values again, and the item's keys are in the file once the
    // connection ends.
    void runCases(const std::vector<DialogCase>& cases)
    {
        m_kov.parts.gridLayoutManager = m_layouts.get();
        ASSERT_TRUE(makeTask("task.001", "Gate", false));
        struct Stored
        {
            QString group;
            QString picked;
            const DialogCase* row;
        };
        std::vector<Stored> stored;
        for (const DialogCase& row : cases) {
            SCOPED_TRACE(row.item);
            const QString itemId = addItem(row.item, row.action);
            ASSERT_FALSE(itemId.isEmpty());
            std::unique_ptr<Dialog> dialog = open(row.view, itemId);
            ASSERT_TRUE(dialog);
            const QString picked = row.set(dialog.get());
            pressOk(dialog.get());
            dialog = open(row.view, itemId);
            ASSERT_TRUE(dialog);
            row.check(dialog.get(), picked);
            stored.push_back({"Scheduler.task.001." + itemId + "/", picked, &row});
        }

        std::unique_ptr<QSettings> file = disconnectAndReadFile();
        for (const Stored& item : stored) {
            for (const auto& key : item.row->keys) {
                const QString name = item.group + key.first;
                const QVariant value = file->value(name);
                // One value reads back as a string, a list as a list.
                if (key.second == QStringList{"%1"})
                    EXPECT_EQ(item.picked, value.toString()) << name.toStdString();
                else if (key.second.size() == 1)
                    EXPECT_EQ(key.second[0], value.toString()) << name.toStdString();
                else
                    EXPECT_EQ(key.second, value.toStringList()) << name.toStdString();
            }
        }
    }

    // The dialog registered as `view`, loaded for the item and shown, as the
    // page opens it.
    std::unique_ptr<Dialog> open(const char* view, const QString& itemId)
    {
        std::unique_ptr<QWidget> widget(m_views.createView(nullptr, view, nullptr, nullptr, {}));
        auto* item = qobject_cast<SchedulerItemConfigInterface*>(widget.get());
        EXPECT_NE(nullptr, item) << view;
        if (!item)
            return nullptr;
        item->setTaskId("task.001");
        item->setItemId(itemId);
        item->setObjectId("scheduler.kov");
        item->loadConfig();
        std::unique_ptr<Dialog> dialog(qobject_cast<Dialog*>(widget.release()));
        EXPECT_NE(nullptr, dialog) << view;
        if (dialog)
            dialog->show();
        return dialog;
    }

    static void pressOk(Dialog* dialog)
    {
        auto* ok = child<QPushButton>(dialog, "okButton");
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ok->isEnabled());
        QTest::mousePress(ok, Qt::LeftButton);
        EXPECT_EQ(QDialog::Accepted, dialog->result());
        EXPECT_FALSE(dialog->isVisible());
    }

    QWindowManager m_windows{&m_kov, nullptr};
};

TEST_F(SchedulerItemDialogs, EachDialogSavesShowsAgainAndStoresItsKeys)
{
    runCases(dialogCases());
}

// The dialogs of the control's own actions: monitors and layouts from the
// control's managers, the audio channels from core, the sound file through
// the file dialog.
TEST_F(SchedulerItemDialogs, ControlActionDialogsSaveAndShowAgain)
{
    QObject window;
    ASSERT_TRUE(m_windows.addWindow("window1", {}, &window));
    const QString layoutId = m_layouts->addLayout("hall", "layout.grid2x2c4", "Hall", 0, "");
    ASSERT_FALSE(layoutId.isEmpty());
    QTemporaryDir folder;
    const QString sound = folder.filePath("gate.wav");
    {
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::vector<DialogCase> cases = {
        {"SchedulerLayoutAction", true, "SchedulerLayoutActionConfig",
         [&](Dialog* d) {
             auto* monitors = child<QXmlComboBox>(d, "monitorBox");
             auto* layouts = child<QXmlComboBox>(d, "layoutBox");
             monitors->setSelectedObject("window1");
             layouts->setSelectedObject(layoutId);
             EXPECT_EQ("window1", monitors->currentObject());
             EXPECT_EQ(layoutId, layouts->currentObject());
             return QString();
         },
         [&](Dialog* d, const QString&) {
             EXPECT_EQ("window1", child<QXmlComboBox>(d, "monitorBox")->currentObject());
             EXPECT_EQ(layoutId, child<QXmlComboBox>(d, "layoutBox")->currentObject());
         },
         {{"monitor", {"window1"}}, {"layout", {layoutId}}}},
        {"SchedulerMessageAction", true, "SchedulerMessageActionConfig",
         [](Dialog* d) {
             child<QPlainTextEdit>(d, "messageEdit")->setPlainText("Gate\nopen");
             return QString();
         },
         [](Dialog* d, const QString&) {
             EXPECT_EQ("Gate\nopen", child<QPlainTextEdit>(d, "messageEdit")->toPlainText());
         },
         {{"message", {"Gate\nopen"}}}},
        {"SchedulerAudioAction", true, "SchedulerAudioActionConfig",
         [](Dialog* d) { return pick(d, "audio."); },
         [](Dialog* d, const QString& id) { EXPECT_EQ(id, chosen(d)); },
         {{"audio", {"%1"}}}},
        {"SchedulerPlaySoundAction", true, "SchedulerPlaySoundActionConfig",
         [&](Dialog* d) {
             ModalDriver<QFileDialog> files([&](QFileDialog* dialog) {
                 // Typed as the operator would: selectFile alone is lost when
                 // the dialog's folder model is still loading (a loaded
                 // machine), and accepting an empty name does nothing.
                 dialog->selectFile(sound);
                 if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                     name->setText(sound);
                 QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
             });
             auto* open = child<QToolButton>(d, "toolButton");
             QTest::mousePress(open, Qt::LeftButton);
             QTest::mouseRelease(open, Qt::LeftButton);
             EXPECT_EQ(1, files.seen);
             EXPECT_EQ(sound, child<QLineEdit>(d, "mediaSourceEdit")->text());
             return QString();
         },
         [&](Dialog* d, const QString&) { EXPECT_EQ(sound, child<QLineEdit>(d, "mediaSourceEdit")->text()); },
         {{"mediaSource", {sound}}}},
    };
    runCases(cases);
}

// A camera that its server names with a control character is offered like
// any other, under that name: core writes the list with QDom, which keeps the
// character as it is.
TEST_F(SchedulerItemDialogs, ACameraNamedWithAControlCharacterIsOffered)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    const QString itemId = addItem("VideoNoSignalEvent", false);
    ASSERT_FALSE(itemId.isEmpty());
    m_sim->renameCamera(0, "Door\x1b"
                           "1");
    const QString door = QString("Door") + QChar(0x1B) + "1";
    m_kov.testLog.clear();
    std::unique_ptr<Dialog> dialog;
    // Core takes the new name when its notice arrives.
    ASSERT_SOON(([&] {
                    dialog = open("VideoNoSignalConfig", itemId);
                    auto* box = dialog ? dialog->findChild<QXmlComboBox*>("comboBox") : nullptr;
                    for (int n = 0; box && n < 20; ++n) {
                        if (box->objectAt(n).startsWith("video.")) {
                            box->setSelectedObject(box->objectAt(n));
                            return box->currentText().contains(door);
                        }
                    }
                    return false;
                }()),
                10000);
    EXPECT_EQ(0, m_kov.testLog.count("cannot be read"));
}

// A list the scheduler sends that cannot be read is shown empty, and the log
// says which list it was and why.
TEST(SchedulerItemDialogTest, AListThatCannotBeReadIsLogged)
{
    TestKov kov;
    const struct
    {
        const char* name;
        QString text;
        bool read;
    } cases[] = {
        {"a control character", QString("<item><item text=\"Door") + QChar(0x1B) + "1\"/></item>", true},
        {"U+FFFF", QString("<item><item text=\"Door") + QChar(0xFFFF) + "1\"/></item>", false},
        {"declarations", "<!DOCTYPE item [<!ENTITY e \"x\">]><item/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kov.testLog.clear();
        const QDomDocument document = Dialog::readList(&kov, c.text, "outputs");
        EXPECT_EQ(c.read, !document.documentElement().isNull());
        EXPECT_EQ(c.read ? 0 : 1, kov.testLog.count("The scheduler's list of outputs cannot be read ("));
    }
}

// A stored mask bit of a window the channel does not have is not shown and
// is dropped by the next save; the bits of the shown windows are kept.
TEST_F(SchedulerItemDialogs, MotionMaskKeepsOnlyTheChannelsWindows)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    const QString itemId = addItem("VideoMotionEvent", false);
    std::unique_ptr<Dialog> dialog = open("VideoMotionConfig", itemId);
    ASSERT_TRUE(dialog);
    // No channel chosen yet: no window boxes.
    for (int n = 1; n <= 32; ++n)
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("windowBox%1").arg(n))->isVisibleTo(dialog.get()));
    const QString video = pick(dialog.get(), "video.");
    dialog->reject();

    ASSERT_TRUE(send<IfSetVideoMotionEvent>("SetVideoMotionEvent", [&](QSetVideoMotionEventReq& request) {
        request.taskId = "task.001";
        request.eventId = itemId;
        request.video = video;
        request.activationTime = 2;
        request.windowMask = 5;
    }));
    dialog = open("VideoMotionConfig", itemId);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(child<QCheckBox>(dialog.get(), "windowBox1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog.get(), "windowBox3")->isVisibleTo(dialog.get()));
    pressOk(dialog.get());

    QGetVideoMotionEventRes response;
    ASSERT_TRUE(send<IfGetVideoMotionEvent>("GetVideoMotionEvent",
                                            [&](QGetVideoMotionEventReq& request) {
                                                request.taskId = "task.001";
                                                request.eventId = itemId;
                                            },
                                            &response));
    EXPECT_EQ(video, response.video);
    EXPECT_EQ(2, response.activationTime);
    EXPECT_EQ(1, response.windowMask);
}

// Loading and saving never move a stored range, even one before the
// pickers' usual first day; an end before the last second of the start day
// is raised to it, and a range never set shows today.
TEST_F(SchedulerItemDialogs, DateRangeRoundTrips)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    const QString itemId = addItem("SchedulerDatesEvent", false);
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const struct
    {
        QDateTime begin;
        QDateTime end;
        QDateTime shownBegin;
        QDateTime shownEnd;
    } cases[] = {
        {QDateTime(QDate(2011, 3, 1), QTime(0, 0)), QDateTime(QDate(2011, 3, 31), QTime(23, 59, 59)),
         QDateTime(QDate(2011, 3, 1), QTime(0, 0)), QDateTime(QDate(2011, 3, 31), QTime(23, 59, 59))},
        {QDateTime(QDate(2014, 5, 2), QTime(0, 0)), QDateTime(QDate(2014, 5, 2), QTime(8, 0)),
         QDateTime(QDate(2014, 5, 2), QTime(0, 0)), QDateTime(QDate(2014, 5, 2), QTime(23, 59, 59))},
        {QDateTime(), QDateTime(), today, QDateTime(QDate::currentDate(), QTime(23, 59, 59))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin.toString().toStdString());
        ASSERT_TRUE(send<IfSetTaskDates>("SetTaskDates", [&](QSetTaskDatesReq& request) {
            request.taskId = "task.001";
            request.eventId = itemId;
            request.begin = c.begin.isValid() ? c.begin.toMSecsSinceEpoch() : 0;
            request.end = c.end.isValid() ? c.end.toMSecsSinceEpoch() : 0;
        }));
        std::unique_ptr<Dialog> dialog = open("SchedulerDatesEventConfig", itemId);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(c.shownBegin, child<QDateTimeEdit>(dialog.get(), "beginEdit")->dateTime());
        EXPECT_EQ(c.shownEnd, child<QDateTimeEdit>(dialog.get(), "endEdit")->dateTime());
        pressOk(dialog.get());
        QGetTaskDatesRes response;
        ASSERT_TRUE(send<IfGetTaskDates>("GetTaskDates",
                                         [&](QGetTaskDatesReq& request) {
                                             request.taskId = "task.001";
                                             request.eventId = itemId;
                                         },
                                         &response));
        EXPECT_EQ(c.shownBegin.toMSecsSinceEpoch(), response.begin);
        EXPECT_EQ(c.shownEnd.toMSecsSinceEpoch(), response.end);
    }
}
