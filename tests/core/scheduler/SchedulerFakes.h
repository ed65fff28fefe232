#pragma once

// Items, an application object and a journal for the scheduler tests. The
// items follow the item constructor contract of the factory templates and
// write what happens to them into one journal, so that tests can check the
// order of begin, end, trigger and destroy across items.

#include "IfApp.h"
#include "IfSchedulerAction.h"
#include "IfSchedulerEvent.h"
#include "IfSchedulerTask.h"
#include "IfSettings.h"
#include "QIfPtr.h"
#include "QueryAnswer.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class IfCmdBase;
class IfTaskScheduler;

namespace schedtest {

// What the fake items report, and the states the test sets for them.
struct FakeWorld
{
    QStringList journal;          // "begin X", "end X", "trigger X 5", "destroy X"
    QMap<QString, bool> active;   // by item id; absent: not active
    QSet<QString> alive;          // ids of the items not yet destroyed
    QMap<QString, QString> groups; // item id -> settings group the item got
    int created = 0;

    static FakeWorld*& current()
    {
        static FakeWorld* world = nullptr;
        return world;
    }
};

// Makes `world` the current one for its scope.
class FakeWorldScope
{
public:
    explicit FakeWorldScope(FakeWorld* world) { FakeWorld::current() = world; }
    ~FakeWorldScope() { FakeWorld::current() = nullptr; }
    FakeWorldScope(const FakeWorldScope&) = delete;
    FakeWorldScope& operator=(const FakeWorldScope&) = delete;
};

inline void noteCreated(const QString& id, IfSettings* settings)
{
    FakeWorld* world = FakeWorld::current();
    if (!world)
        return;
    ++world->created;
    world->alive.insert(id);
    world->groups.insert(id, settings ? settings->group() : QString());
}

inline void note(const QString& line)
{
    if (FakeWorld* world = FakeWorld::current())
        world->journal.append(line);
}

inline void noteDestroyed(const QString& id)
{
    note("destroy " + id);
    if (FakeWorld* world = FakeWorld::current()) {
        // A second destroy of one item would find it gone.
        if (!world->alive.remove(id))
            world->journal.append("destroyed twice " + id);
    }
}

class FakeEvent final : public IfSchedulerEvent
{
public:
    template <class App>
    FakeEvent(App*, IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler*, const QString& id)
        : m_task(task)
        , m_settings(settings)
        , m_id(id)
    {
        noteCreated(id, settings);
    }

    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfSchedulerEvent::IID || id == IfUnknownDeleteable::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::give<IfSchedulerEvent>(out, this);
        return QueryAnswer::refuse(out);
    }
    void destroy() override
    {
        noteDestroyed(m_id);
        delete this;
    }
    QString id() override { return m_id; }
    QString description() override { return "event " + m_id; }
    bool isActive() override
    {
        FakeWorld* world = FakeWorld::current();
        return world && world->active.value(m_id, false);
    }
    void handleCommand(IfCmdBase*) override { note("command " + m_id); }

    IfSchedulerTask* task() const { return m_task; }

private:
    ~FakeEvent() = default;

    IfSchedulerTask* m_task;
    QIfPtr<IfSettings> m_settings;
    QString m_id;
};

class FakeAction final : public IfSchedulerAction
{
public:
    template <class App>
    FakeAction(App*, IfSchedulerTask*, IfSettings* settings, IfTaskScheduler*, const QString& id)
        : m_settings(settings)
        , m_id(id)
    {
        noteCreated(id, settings);
    }

    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfSchedulerAction::IID || id == IfUnknownDeleteable::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::give<IfSchedulerAction>(out, this);
        return QueryAnswer::refuse(out);
    }
    void destroy() override
    {
        noteDestroyed(m_id);
        delete this;
    }
    QString id() override { return m_id; }
    QString description() override { return "action " + m_id; }
    void begin() override { note("begin " + m_id); }
    void end() override { note("end " + m_id); }
    void trigger(int arg) override { note(QString("trigger %1 %2").arg(m_id).arg(arg)); }
    void handleCommand(IfCmdBase*) override { note("command " + m_id); }

private:
    ~FakeAction() = default;

    QIfPtr<IfSettings> m_settings;
    QString m_id;
};

// An application object that offers only what the scheduler uses.
class FakeApp final : public IfApp
{
public:
    IfSchedulerItemFactory* itemFactory = nullptr;
    IfTaskScheduler* scheduler = nullptr;

    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfApp::IID || id == IfUnknownInterface::IID)
            return QueryAnswer::give<IfApp>(out, this);
        return QueryAnswer::refuse(out);
    }
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return nullptr; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return nullptr; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return scheduler; }
    IfFrameAllocator* frameAllocator() override { return nullptr; }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return nullptr; }
    IfIoManager* ioManager() override { return nullptr; }
    IfDeviceManager* deviceManager() override { return nullptr; }
    IfSchedulerItemFactory* schedulerItemFactory() override { return itemFactory; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return nullptr; }
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }
};

} // namespace schedtest
