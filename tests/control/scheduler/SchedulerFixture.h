#pragma once

#include "OvraFixture.h"
#include "SchedulerCommand.h"

#include <QSettings>
#include <QStringList>

#include <memory>

class QSchedulerConfigView;
class QSchedulerGuiActions;
class QTableWidget;

// The real core's scheduler, served while the profile is connected to the
// simulated recording server, with the control's views registered. The test
// talks to the scheduler object with the same commands as the page.
class SchedulerTest : public OvraTest
{
protected:
    SchedulerTest();
    ~SchedulerTest() override;
    void SetUp() override;
    // Ends the connection first, so that core destroys the tasks' actions
    // while everything their runs use is there.
    void TearDown() override;
    // Runs once core is loaded, before the profile connects.
    virtual void beforeConnect() {}
    // Registers the control's own scheduler actions with core (before the
    // connection, which binds their commands).
    void registerGuiActions();

    // Sends the command made by `name` with the request `fill` writes and
    // waits; true, with the response in *out, when it succeeded.
    template <class IfX, class Fill>
    bool send(const char* name, Fill fill, typename IfX::Response* out = nullptr)
    {
        return sendSchedulerCommand<IfX>(m_core.app(), name, fill, out);
    }

    // The scheduler's tasks as "id|name|enabled" lines.
    QStringList tasks();
    bool makeTask(const QString& id, const QString& name, bool enabled);
    bool deleteAllTasks();
    // The ids of the task's events, in order.
    QStringList eventIds(const QString& taskId);
    // Adds an item of `type` to task.001, an action or else an event, and
    // returns its id.
    QString addItem(const char* type, bool action);

    // The page, made by name through the view manager, shown.
    std::unique_ptr<QSchedulerConfigView> openPage();
    // The page's table as "name|status" lines.
    static QStringList rows(QSchedulerConfigView* page);
    // Clicks "Add new task" and answers the task info dialog.
    static void addTask(QSchedulerConfigView* page, const QString& name, bool enabled);
    static void clickCell(QSchedulerConfigView* page, int row, bool twice = false);
    // Drops an entry of the given type on the tree of that name.
    static void dropOn(QSchedulerConfigView* page, const char* tree, const QString& type);

    // Ends the connection, so that core writes the profile's scheduler file,
    // and opens that file.
    std::unique_ptr<QSettings> disconnectAndReadFile();

    std::unique_ptr<QSchedulerGuiActions> m_guiActions;
};
