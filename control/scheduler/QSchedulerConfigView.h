#pragma once

#include "IfObjectProxy.h"
#include "IfSchedulerTaskCommands.h"
#include "QIfPtr.h"
#include "QViewWidget.h"

#include <QDomElement>
#include <QList>

class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QXmlTreeWidget;

// The operator's page for the tasks of core's scheduler object (the part of
// the view name after its first '.'). It keeps copies of the tasks, of the
// lists of item types that can be added and of the selected task's items,
// and changes them only after the scheduler accepted a command. Items are
// added, changed and removed only on a disabled task. Every command waits
// under the command wait dialog with the page as parent.
class QSchedulerConfigView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerConfigView)

public:
    QSchedulerConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                         GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerConfigView() override;

private slots:
    void addNewTask();
    void removeTask();
    void editTask();
    void addEvent(const QString& ev);
    void modifyEvent();
    void removeEvent();
    void addCondition(const QString& condition);
    void modifyCondition();
    void removeCondition();
    void addAction(const QString& action);
    void modifyAction();
    void removeAction();
    void tabChanged(int index);
    void rowSelected(int row);

private:
    // What sets the events, conditions and actions of a task apart.
    struct Family;
    static const Family& eventFamily();
    static const Family& conditionFamily();
    static const Family& actionFamily();

    struct Form
    {
        QSplitter* splitter = nullptr;
        QToolButton* addTaskButton = nullptr;
        QToolButton* removeTaskButton = nullptr;
        QTableWidget* taskWidget = nullptr;
        QTabWidget* tabWidget = nullptr;
        QLineEdit* taskName = nullptr;
        QToolButton* editTaskButton = nullptr;
        QXmlTreeWidget* eventsWidget = nullptr;
        QXmlTreeWidget* conditionsWidget = nullptr;
        QXmlTreeWidget* actionsWidget = nullptr;
        QLabel* itemLabel = nullptr;
        QXmlTreeWidget* itemsWidget = nullptr;
    };
    void setupForm();
    QWidget* setupItemTab(const QString& family, const char* hint, QXmlTreeWidget** tree, void (QSchedulerConfigView::*added)(const QString&),
                          void (QSchedulerConfigView::*modify)(), void (QSchedulerConfigView::*remove)());

    void loadTasks();
    // A list the scheduler sent; one that cannot be read is shown empty and
    // logged under the name `list`.
    QDomElement parseItems(const QString& text, const char* list) const;
    // The id the next new task gets: one more than the greatest number of
    // the ids listed or used so far, past any id already listed.
    QString nextTaskId() const;
    void refreshTask();
    bool ensureTaskDisabled(int row);
    // Runs the item's dialog; false when the page was deleted meanwhile,
    // and nothing of it may be touched any more.
    bool openItemDialog(const QString& configName, const QString& itemId);

    bool validRow(int row) const;
    // Sends "SetTaskItem" with `info`; on success the row shows it.
    bool setTask(int row, const QTaskItem& info);
    void showTaskRow(int row);
    QXmlTreeWidget* familyTree(const Family& family) const;
    QDomElement familyFactory(const Family& family) const;
    QString configName(const Family& family, const QString& type) const;
    void addItem(const Family& family, const QString& type);
    void modifyItem(const Family& family);
    void removeItem(const Family& family);

    Form m_form;
    QIfPtr<IfObjectProxy> m_proxy;
    // Wider than any number part an id can hold.
    qint64 m_lastTaskNumber = 0;
    QString m_objectId;
    QDomElement m_factoryEvents;
    QDomElement m_factoryConditions;
    QDomElement m_factoryActions;
    QDomElement m_taskEvents;
    QDomElement m_taskConditions;
    QDomElement m_taskActions;
    QList<QTaskItem> m_tasks;
};
