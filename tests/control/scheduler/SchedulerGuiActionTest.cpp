// The control's own scheduler actions in the real core's scheduler: their
// group in the factory list, their settings and descriptions, their runs on
// the GUI thread when an input of the simulated server fires the task, and
// runs still queued when an action goes.
#include "CoreMessage.h"
#include "CoreObject.h"
#include "IfApp.h"
#include "IfInput.h"
#include "IfSchedulerAction.h"
#include "IfSchedulerGuiCommands.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerItemFactory.h"
#include "IfSchedulerTaskCommands.h"
#include "IfTask.h"
#include "IfTaskScheduler.h"
#include "QCoreCallback.h"
#include "QCoreRefCounted.h"
#include "QCurrentItem.h"
#include "QKovTaskScheduler.h"
#include "QMessageCenter.h"
#include "QSchedulerGuiActions.h"
#include "QTaskEvent.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QueryAnswer.h"
#include "SchedulerFixture.h"
#include "SchedulerSoundInterface.h"
#include "TestWait.h"

#include <QApplication>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Records what the play-sound action plays, and on which thread.
class SoundRecorder : public SchedulerSoundInterface
{
public:
    void play(const QString& path) override
    {
        paths << path;
        threads << QThread::currentThread();
    }

    QStringList paths;
    QList<QThread*> threads;
};

QDomElement parsed(const QString& xml)
{
    QDomDocument document;
    document.setContent(xml);
    return document.documentElement();
}

// Every element with an "object" attribute, depth first.
QList<QDomElement> objects(const QDomElement& root)
{
    QList<QDomElement> found;
    const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).toElement().hasAttribute(QStringLiteral("object")))
            found << items.at(i).toElement();
    return found;
}

QString firstObject(const QString& xml, const QString& prefix)
{
    for (const QDomElement& element : objects(parsed(xml)))
        if (element.attribute(QStringLiteral("object")).startsWith(prefix))
            return element.attribute(QStringLiteral("object"));
    return QString();
}

// Keeps back and counts the wake-up events of a GUI-thread scheduler.
class HeldWakeUps : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QTaskEvent::eventType())
            return QObject::eventFilter(watched, event);
        ++count;
        return true;
    }

    int count = 0;
};

// Sets a flag when it runs.
class FlagTask : public QCoreRefCounted<IfTask>
{
public:
    explicit FlagTask(bool* flag) : m_flag(flag) {}

    bool query(const Uuid& id, void** out) override
    {
        if (id == IfTask::IID || id == IfUnknownObject::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::giveCounted<IfTask>(out, this);
        return QueryAnswer::refuse(out);
    }

    void execute() override { *m_flag = true; }

private:
    bool* m_flag;
};

// Counts the reports of an input that core's task-scheduler thread has got
// through. Subscribed after the scheduler's input event, it is called after
// the event's callback for each report, which has then queued the event's
// run; the count's own task, queued behind it, runs after the event handled
// the report.
class SchedulerGuiActionReportProbe
{
    Q_DISABLE_COPY(SchedulerGuiActionReportProbe)

public:
    SchedulerGuiActionReportProbe(IfInput* input, IfTaskScheduler* scheduler) : m_scheduler(scheduler)
    {
        m_callbacks.connect(input->activeNotify(), this, &SchedulerGuiActionReportProbe::onReport);
    }

    int handled() const { return m_handled->load(); }

private:
    class Count : public QCoreRefCounted<IfTask>
    {
    public:
        explicit Count(std::shared_ptr<std::atomic<int>> handled) : m_handled(std::move(handled)) {}

        bool query(const Uuid& id, void** out) override
        {
            if (id == IfTask::IID || id == IfUnknownObject::IID || id == IfUnknownInterface::IID)
                return QueryAnswer::giveCounted<IfTask>(out, this);
            return QueryAnswer::refuse(out);
        }

        void execute() override { ++*m_handled; }

    private:
        std::shared_ptr<std::atomic<int>> m_handled;
    };

    // On the notifying thread.
    void onReport()
    {
        QIfPtr<IfTask> count(new Count(m_handled));
        m_scheduler->post(count.get());
    }

    IfTaskScheduler* m_scheduler;
    std::shared_ptr<std::atomic<int>> m_handled = std::make_shared<std::atomic<int>>(0);
    QCoreCallback m_callbacks;
};

} // namespace

class SchedulerGuiActionTest : public SchedulerTest
{
protected:
    void beforeConnect() override
    {
        m_kov.parts.guiThread = &m_gui;
        m_kov.parts.messageCenter = &m_messages;
        m_kov.parts.message = &m_messages;
        m_kov.parts.windowManager = &m_windows;
        m_kov.parts.windows = &m_windows;
        m_kov.parts.currentItem = &m_current;
        m_kov.parts.current = &m_current;
        registerGuiActions();
        setSchedulerSoundPlayer(&m_sound);
    }

    void TearDown() override
    {
        SchedulerTest::TearDown();
        setSchedulerSoundPlayer(nullptr);
    }

    QString addAction(const char* type) { return addItem(type, true); }

    bool setLayout(const QString& actionId, const QString& monitor, const QString& layout)
    {
        return send<IfSetLayoutAction>("SetLayoutAction", [&](QSetLayoutActionReq& request) {
            request.taskId = "task.001";
            request.actionId = actionId;
            request.monitor = monitor;
            request.layout = layout;
        });
    }

    bool setMessage(const QString& actionId, const QString& message, const QString& action)
    {
        return send<IfSetMessageAction>("SetMessageAction", [&](QSetMessageActionReq& request) {
            request.taskId = "task.001";
            request.actionId = actionId;
            request.message = message;
            request.action = action;
        });
    }

    // Sets the first audio channel that the action's Get offers; its id, or
    // empty when none was offered or the Set failed.
    QString setFirstAudioChannel(const QString& actionId)
    {
        QGetAudioActionRes audio;
        const bool got = send<IfGetAudioAction>("GetAudioAction",
                                                [&](QGetAudioActionReq& request) {
                                                    request.taskId = "task.001";
                                                    request.actionId = actionId;
                                                },
                                                &audio);
        const QString channel = got ? firstObject(audio.channels, "audio.") : QString();
        EXPECT_FALSE(channel.isEmpty()) << audio.channels.toStdString();
        if (channel.isEmpty())
            return QString();
        const bool set = send<IfSetAudioAction>("SetAudioAction", [&](QSetAudioActionReq& request) {
            request.taskId = "task.001";
            request.actionId = actionId;
            request.audio = channel;
        });
        return set ? channel : QString();
    }

    bool setSound(const QString& actionId, const QString& path)
    {
        return send<IfSetPlaySoundAction>("SetPlaySoundAction", [&](QSetPlaySoundActionReq& request) {
            request.taskId = "task.001";
            request.actionId = actionId;
            request.mediaSource = path;
        });
    }

    // The task's action descriptions, by item id.
    QHash<QString, QString> descriptions()
    {
        QGetTaskItemRes response;
        EXPECT_TRUE(send<IfGetTaskItem>("GetTaskItem", [](QGetTaskItemReq& request) { request.id = "task.001"; },
                                        &response));
        QHash<QString, QString> texts;
        for (const QDomElement& element : objects(parsed(response.actions)))
            texts.insert(element.attribute("object"), element.attribute("text"));
        return texts;
    }

    // A new layout "Hall" in the layout tree, as (id, title).
    QPair<QString, QString> someLayout()
    {
        return {m_layouts->addLayout("hall", "layout.grid2x2c4", "Hall", 0, ""), "Hall"};
    }

    // An enabled task "Gate" (task.001) fired by the sim's first input
    // (0 s) with the four actions: a new layout on "window1", a message with
    // an action, the first audio channel offered and the sound `sound`.
    struct GateTask
    {
        QString input;
        QString layout;
        QString channel;
    };
    bool makeGateTask(const QString& sound, GateTask* gate)
    {
        if (!makeTask("task.001", "Gate", false))
            return false;
        const QString eventId = addItem("SchedulerInputEvent", false);
        QGetSchedulerInputEventRes inputs;
        if (!send<IfGetSchedulerInputEvent>("GetSchedulerInputEvent",
                                            [&](QGetSchedulerInputEventReq& request) {
                                                request.taskId = "task.001";
                                                request.eventId = eventId;
                                            },
                                            &inputs))
            return false;
        gate->input = firstObject(inputs.inputs, "input.");
        if (gate->input.isEmpty()
            || !send<IfSetSchedulerInputEvent>("SetSchedulerInputEvent", [&](QSetSchedulerInputEventReq& request) {
                   request.taskId = "task.001";
                   request.eventId = eventId;
                   request.input = gate->input;
                   request.activationTime = 0;
               }))
            return false;

        const QString layoutAction = addAction("SchedulerLayoutAction");
        const QString messageAction = addAction("SchedulerMessageAction");
        const QString soundAction = addAction("SchedulerPlaySoundAction");
        const QString audioAction = addAction("SchedulerAudioAction");
        gate->channel = setFirstAudioChannel(audioAction);
        gate->layout = someLayout().first;
        return !gate->channel.isEmpty() && !gate->layout.isEmpty()
               && setLayout(layoutAction, "window1", gate->layout)
               && setMessage(messageAction, "Gate <b>open</b>", "PtzPreset.recall.1")
               && setSound(soundAction, sound) && makeTask("task.001", "Gate", true);
    }

    // A small file "gate.wav" in `folder`; its path.
    static QString writtenSound(const QTemporaryDir& folder)
    {
        const QString path = folder.filePath("gate.wav");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        return path;
    }

    QKovTaskScheduler m_gui;
    QMessageCenter m_messages;
    QWindowManager m_windows{&m_kov, nullptr};
    QCurrentItem m_current{&m_kov};
    SoundRecorder m_sound;
};

TEST_F(SchedulerGuiActionTest, GroupIsListedWithItsFourTypes)
{
    QFactoryListRes list;
    ASSERT_TRUE(send<IfGetFactoryList>("GetFactoryList", [](QFactoryListReq&) {}, &list));
    const QDomElement root = parsed(list.actions);
    QDomElement gui;
    for (QDomElement group = root.firstChildElement(); !group.isNull(); group = group.nextSiblingElement())
        if (group.attribute("category") == "gui")
            gui = group;
    ASSERT_FALSE(gui.isNull()) << list.actions.toStdString();
    EXPECT_EQ("GUI", gui.attribute("text"));
    QStringList rows;
    for (QDomElement type = gui.firstChildElement(); !type.isNull(); type = type.nextSiblingElement())
        rows << QStringList{type.attribute("object"), type.attribute("text"), type.attribute("icon"),
                            type.attribute("config")}
                    .join('|');
    EXPECT_EQ(QStringList({"SchedulerLayoutAction|Show layout|layout|SchedulerLayoutActionConfig",
                           "SchedulerMessageAction|Show message|message|SchedulerMessageActionConfig",
                           "SchedulerAudioAction|Set audio channel|audio|SchedulerAudioActionConfig",
                           "SchedulerPlaySoundAction|Play sound|audio|SchedulerPlaySoundActionConfig"}),
              rows);

    // A second registration is refused and changes nothing.
    m_guiActions->registerWith(m_core.app()->schedulerItemFactory());
    QFactoryListRes again;
    ASSERT_TRUE(send<IfGetFactoryList>("GetFactoryList", [](QFactoryListReq&) {}, &again));
    EXPECT_EQ(list.actions, again.actions);
}

TEST_F(SchedulerGuiActionTest, SettingsAndDescriptions)
{
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    const QString layoutAction = addAction("SchedulerLayoutAction");
    const QString messageAction = addAction("SchedulerMessageAction");
    const QString audioAction = addAction("SchedulerAudioAction");
    const QString soundAction = addAction("SchedulerPlaySoundAction");
    for (const QString& id : {layoutAction, messageAction, audioAction, soundAction})
        EXPECT_EQ("(item not configured)", descriptions().value(id)) << id.toStdString();

    const QPair<QString, QString> layout = someLayout();
    ASSERT_FALSE(layout.first.isEmpty());
    ASSERT_TRUE(setLayout(layoutAction, "window1", layout.first));
    ASSERT_TRUE(setMessage(messageAction, "Gate\nopen", "PtzPreset.recall.1"));
    const QString channel = setFirstAudioChannel(audioAction);
    ASSERT_FALSE(channel.isEmpty());
    ASSERT_TRUE(setSound(soundAction, "/missing/gate.wav"));

    const QHash<QString, QString> texts = descriptions();
    EXPECT_EQ("Show layout: " + layout.second + " on window1", texts.value(layoutAction));
    EXPECT_EQ("Show message", texts.value(messageAction));
    EXPECT_TRUE(texts.value(audioAction).startsWith("Set audio channel to: Audio"))
        << texts.value(audioAction).toStdString();
    EXPECT_EQ("Play sound: /missing/gate.wav", texts.value(soundAction));

    QGetMessageActionRes message;
    ASSERT_TRUE(send<IfGetMessageAction>("GetMessageAction",
                                         [&](QGetMessageActionReq& request) {
                                             request.taskId = "task.001";
                                             request.actionId = messageAction;
                                         },
                                         &message));
    EXPECT_EQ("Gate\nopen", message.message);
    EXPECT_EQ("PtzPreset.recall.1", message.action);

    std::unique_ptr<QSettings> file = disconnectAndReadFile();
    const QString group = "Scheduler.task.001.";
    EXPECT_EQ("window1", file->value(group + layoutAction + "/monitor").toString());
    EXPECT_EQ(layout.first, file->value(group + layoutAction + "/layout").toString());
    EXPECT_EQ("Gate\nopen", file->value(group + messageAction + "/message").toString());
    EXPECT_EQ("PtzPreset.recall.1", file->value(group + messageAction + "/action").toString());
    EXPECT_EQ(channel, file->value(group + audioAction + "/audio").toString());
    EXPECT_EQ("/missing/gate.wav", file->value(group + soundAction + "/mediaSource").toString());
}

TEST_F(SchedulerGuiActionTest, InputFiresEveryActionOnTheGuiThread)
{
    QTemporaryDir folder;
    const QString sound = writtenSound(folder);
    GateTask gate;
    ASSERT_TRUE(makeGateTask(sound, &gate));

    m_sim->setInput(0, true);
    ASSERT_EQ_SOON(1, m_sound.paths.size(), 5000);
    EXPECT_EQ(sound, m_sound.paths.value(0));
    EXPECT_EQ(QApplication::instance()->thread(), m_sound.threads.value(0));
    // Each action of the task runs on its own: the audio action, the task's
    // last, may still be on its way when the others have run.
    ASSERT_SOON(m_windows.windowState("window1")->view() == gate.layout, 5000);
    ASSERT_EQ_SOON(gate.channel, m_current.audioChannel(), 5000);
    ASSERT_EQ_SOON(1, m_messages.messageCount(), 5000);
    // The pop-up's form: the time stamp bold, the text as rich text.
    EXPECT_TRUE(QRegularExpression("^<b>\\d\\d:\\d\\d:\\d\\d</b> : Gate <b>open</b>$")
                    .match(m_messages.currentMessage())
                    .hasMatch())
        << m_messages.currentMessage().toStdString();

    // Each activation plays and shows again.
    // The scheduler reads the input's state when it handles a report: the
    // input goes on again only once the scheduler has seen it off.
    QIfPtr<IfInput> watched = queryCoreObject<IfInput>(m_core.app(), gate.input);
    ASSERT_TRUE(watched);
    SchedulerGuiActionReportProbe reports(watched.get(), m_core.app()->taskScheduler());
    for (int i = 2; i <= 3; ++i) {
        const int before = reports.handled();
        m_sim->setInput(0, false);
        ASSERT_SOON(!watched->isActive(), 5000);
        ASSERT_SOON(reports.handled() > before, 5000);
        m_sim->setInput(0, true);
        ASSERT_EQ_SOON(i, m_sound.paths.size(), 5000);
        ASSERT_EQ_SOON(i, m_messages.messageCount(), 5000);
    }
}

// Runs queued while the GUI thread's loop is held, when their task is then
// deleted through the scheduler's command, do nothing once the loop runs.
TEST_F(SchedulerGuiActionTest, RunsQueuedForADeletedTaskDoNothing)
{
    QTemporaryDir folder;
    GateTask gate;
    ASSERT_TRUE(makeGateTask(writtenSound(folder), &gate));
    const QString view = m_windows.windowState("window1")->view();
    const QString channel = m_current.audioChannel();

    // Holds the GUI thread's runs: their wake-up events are kept back (and
    // counted) while the test's own waits process every other event.
    HeldWakeUps held;
    m_gui.installEventFilter(&held);
    m_sim->setInput(0, true);
    ASSERT_SOON(held.count >= 4, 5000);
    ASSERT_TRUE(send<IfDelTaskItem>("DelTaskItem", [](QDelTaskItemReq& request) { request.id = "task.001"; }));
    EXPECT_TRUE(tasks().isEmpty());
    m_gui.removeEventFilter(&held);

    // A last task wakes the GUI thread's scheduler, which runs everything
    // queued before it first.
    bool ran = false;
    QIfPtr<IfTask> last(new FlagTask(&ran));
    ASSERT_TRUE(m_gui.post(last.get()));
    ASSERT_SOON(ran, 5000);
    EXPECT_TRUE(m_sound.paths.isEmpty());
    EXPECT_EQ(view, m_windows.windowState("window1")->view());
    EXPECT_EQ(channel, m_current.audioChannel());
    EXPECT_EQ(0, m_messages.messageCount());
}

// Every begin queues exactly one run; runs still queued when their action
// goes do nothing. Set commands, begins and descriptions from other threads
// race the GUI thread's runs and the action's end without harm.
TEST_F(SchedulerGuiActionTest, QueuedRunsFollowTheActionsLife)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.wav");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    IfSchedulerItemFactory* items = m_core.app()->schedulerItemFactory();
    auto make = [&](const QString& id) {
        IfSchedulerAction* action = items->createAction("SchedulerPlaySoundAction", nullptr, nullptr, nullptr, id);
        EXPECT_NE(nullptr, action);
        return action;
    };
    auto configure = [&](IfSchedulerAction* action, const QString& source) {
        QIfPtr<IfSetPlaySoundAction> set = makeCoreMessage<IfSetPlaySoundAction>(m_core.app(), "SetPlaySoundAction");
        if (!set)
            return false;
        cmdRequest(set.get())->mediaSource = source;
        action->handleCommand(set.get());
        return set->isSucceeded();
    };

    IfSchedulerAction* kept = make("PlaySound.001");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(configure(kept, path));
    IfSchedulerAction* gone = make("PlaySound.002");
    ASSERT_TRUE(gone);
    ASSERT_TRUE(configure(gone, path));
    for (int i = 0; i < 3; ++i) {
        kept->begin();
        gone->trigger(0);
    }
    kept->end();
    gone->destroy();
    ASSERT_EQ_SOON(3, m_sound.paths.size(), 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringList({path, path, path}), m_sound.paths);

    // A URL or a missing file plays nothing and logs one line each run.
    const int logged = m_kov.testLog.count("not a local file");
    for (const QString& source : {QString("http://example.invalid/a.wav"), path + ".missing"}) {
        ASSERT_TRUE(configure(kept, source));
        kept->begin();
    }
    ASSERT_EQ_SOON(logged + 2, m_kov.testLog.count("not a local file"), 5000);
    EXPECT_EQ(3, m_sound.paths.size());
    // The stored value is kept as it is.
    EXPECT_EQ("Play sound: " + path + ".missing", kept->description());

    // The stress run: a core-side thread sets, begins and describes while the
    // GUI thread runs, then ends the action with runs still queued.
    m_sound.paths.clear();
    m_sound.threads.clear();
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 300; ++i) {
            configure(kept, i % 2 ? path : path + ".missing");
            kept->begin();
            kept->description();
        }
        kept->destroy();
        done = true;
    });
    worker->start();
    ASSERT_SOON(done.load(), 20000);
    worker->wait();
    delete worker;
    QCoreApplication::processEvents();
    for (QThread* thread : m_sound.threads)
        EXPECT_EQ(QApplication::instance()->thread(), thread);
}
