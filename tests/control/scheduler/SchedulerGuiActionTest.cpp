// The control's own scheduler actions in the real core's scheduler: their
// group in the factory list, their settings and descriptions, their runs on
// the GUI thread when an input of the simulated server fires the task, and
// runs still queued when an action goes.
#include "CoreMessage.h"
#include "CoreObject.h"
#include "IfInput.h"
#include "IfSchedulerAction.h"
#include "IfSchedulerGuiCommands.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerItemFactory.h"
#include "IfSchedulerTaskCommands.h"
#include "QCurrentItem.h"
#include "QKovTaskScheduler.h"
#include "QMessageCenter.h"
#include "QSchedulerGuiActions.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "SchedulerFixture.h"
#include "SchedulerSoundInterface.h"
#include "TestWait.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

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
    ASSERT_TRUE(makeTask("task.001", "Gate", false));
    const QString eventId = addItem("SchedulerInputEvent", false);
    QGetSchedulerInputEventRes inputs;
    ASSERT_TRUE(send<IfGetSchedulerInputEvent>("GetSchedulerInputEvent",
                                               [&](QGetSchedulerInputEventReq& request) {
                                                   request.taskId = "task.001";
                                                   request.eventId = eventId;
                                               },
                                               &inputs));
    const QString input = firstObject(inputs.inputs, "input.");
    ASSERT_FALSE(input.isEmpty());
    ASSERT_TRUE(send<IfSetSchedulerInputEvent>("SetSchedulerInputEvent", [&](QSetSchedulerInputEventReq& request) {
        request.taskId = "task.001";
        request.eventId = eventId;
        request.input = input;
        request.activationTime = 0;
    }));

    const QString layoutAction = addAction("SchedulerLayoutAction");
    const QString messageAction = addAction("SchedulerMessageAction");
    const QString soundAction = addAction("SchedulerPlaySoundAction");
    const QString audioAction = addAction("SchedulerAudioAction");
    const QString channel = setFirstAudioChannel(audioAction);
    ASSERT_FALSE(channel.isEmpty());
    QTemporaryDir folder;
    const QString sound = folder.filePath("gate.wav");
    {
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    const QPair<QString, QString> layout = someLayout();
    ASSERT_TRUE(setLayout(layoutAction, "window1", layout.first));
    ASSERT_TRUE(setMessage(messageAction, "Gate <b>open</b>", "PtzPreset.recall.1"));
    ASSERT_TRUE(setSound(soundAction, sound));
    ASSERT_TRUE(makeTask("task.001", "Gate", true));

    m_sim->setInput(0, true);
    ASSERT_EQ_SOON(1, m_sound.paths.size(), 5000);
    EXPECT_EQ(sound, m_sound.paths.value(0));
    EXPECT_EQ(QApplication::instance()->thread(), m_sound.threads.value(0));
    ASSERT_SOON(m_windows.windowState("window1")->view() == layout.first, 5000);
    EXPECT_EQ(channel, m_current.audioChannel());
    EXPECT_SOON(m_messages.messageCount() >= 1 || !m_messages.currentMessage().isEmpty(), 5000);
    EXPECT_TRUE(m_messages.currentMessage().contains("<b>open</b>")) << m_messages.currentMessage().toStdString();

    // Each activation plays again.
    QIfPtr<IfInput> watched = queryCoreObject<IfInput>(m_core.app(), input);
    ASSERT_TRUE(watched);
    for (int i = 2; i <= 3; ++i) {
        m_sim->setInput(0, false);
        ASSERT_SOON(!watched->isActive(), 5000);
        m_sim->setInput(0, true);
        ASSERT_EQ_SOON(i, m_sound.paths.size(), 5000);
    }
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
