#pragma once

// A connected scheduler with one enabled task "task.001" and a fake device
// "ovra.dev", and the commands the item tests send, by type.

#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "QScheduler.h"
#include "QSchedulerTask.h"
#include "SchedulerHarness.h"

#include <QByteArray>
#include <QDateTime>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace schedtest {

constexpr int Succeeded = IfCmdBase::Succeeded;
constexpr int Failed = IfCmdBase::Failed;

// Sets the process's time zone for its scope.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

class ItemFixture : public ::testing::Test
{
protected:
    static constexpr const char* Task = "task.001";

    void SetUp() override
    {
        h.connect();
        auto cmd = h.make<IfSetTaskItem>("SetTaskItem");
        cmdRequest(cmd.get())->info = QTaskItem{Task, "t", true};
        ASSERT_EQ(h.run(cmd.get()), Succeeded);
    }

    // The new item's id, empty on failure.
    QString addEvent(const QString& type)
    {
        auto cmd = h.make<IfAddEvent>("AddEvent");
        *cmdRequest(cmd.get()) = QAddEventReq{Task, type};
        return h.run(cmd.get()) == Succeeded ? cmdResponse(cmd.get())->eventId : QString();
    }
    QString addCondition(const QString& type)
    {
        auto cmd = h.make<IfAddCondition>("AddCondition");
        *cmdRequest(cmd.get()) = QAddConditionReq{Task, type};
        return h.run(cmd.get()) == Succeeded ? cmdResponse(cmd.get())->conditionId : QString();
    }
    QString addAction(const QString& type)
    {
        auto cmd = h.make<IfAddAction>("AddAction");
        *cmdRequest(cmd.get()) = QAddActionReq{Task, type};
        return h.run(cmd.get()) == Succeeded ? cmdResponse(cmd.get())->actionId : QString();
    }

    void removeEvent(const QString& id)
    {
        auto cmd = h.make<IfDelEvent>("DelEvent");
        *cmdRequest(cmd.get()) = QDelEventReq{Task, id};
        EXPECT_EQ(h.run(cmd.get()), Succeeded);
    }

    // Sends a command with `request`; its final state.
    template <class IfX>
    int send(const char* name, const typename IfX::Request& request)
    {
        auto cmd = h.make<IfX>(name);
        *cmdRequest(cmd.get()) = request;
        return h.run(cmd.get());
    }

    // The response of a Get that must succeed.
    template <class IfX>
    typename IfX::Response get(const char* name, const typename IfX::Request& request)
    {
        auto cmd = h.make<IfX>(name);
        *cmdRequest(cmd.get()) = request;
        EXPECT_EQ(h.run(cmd.get()), Succeeded);
        return *cmdResponse(cmd.get());
    }

    // The descriptions of the task's items of one list, by item id.
    QMap<QString, QString> descriptions(QString QGetTaskItemRes::*list)
    {
        auto cmd = h.make<IfGetTaskItem>("GetTaskItem");
        cmdRequest(cmd.get())->id = Task;
        EXPECT_EQ(h.run(cmd.get()), Succeeded);
        QDomDocument document;
        EXPECT_TRUE(document.setContent(cmdResponse(cmd.get())->*list));
        QMap<QString, QString> texts;
        for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
             item = item.nextSiblingElement())
            texts.insert(item.attribute("object"), item.attribute("text"));
        return texts;
    }
    QString eventText(const QString& id) { return descriptions(&QGetTaskItemRes::events).value(id); }
    QString conditionText(const QString& id) { return descriptions(&QGetTaskItemRes::conditions).value(id); }
    QString actionText(const QString& id) { return descriptions(&QGetTaskItemRes::actions).value(id); }

    bool active() { return h.scheduler()->task(Task)->isActive(); }

    // Makes the task active and inactive again through an input event on
    // input 9 with no activation time, added once.
    void pulse(bool on)
    {
        if (m_pulseEvent.isEmpty()) {
            m_pulseEvent = addEvent("SchedulerInputEvent");
            ASSERT_EQ(send<IfSetSchedulerInputEvent>("SetSchedulerInputEvent",
                                                     {Task, m_pulseEvent, device.inputName(9), 0}),
                      Succeeded);
        }
        device.setInput(9, on);
        h.advance(0);
    }

    SchedulerHarness h;
    FakeDevice device{h.objectManager(), "ovra.dev"};

private:
    QString m_pulseEvent;
};

} // namespace schedtest
