/*
 * Scheduler configuration page: a task table on top, tabs with the selected task's events,
 * conditions and actions below, and on the right the item types the scheduler offers for the
 * current tab. Each change is a command to the scheduler object, found in core under the view
 * name's part after its first dot, sent through its proxy and awaited in a wait dialog; the page
 * changes its own copies only after success. The three item kinds share one add, modify and remove
 * path, steered by a Family record. rowSelected reads a task's items into DOM elements; tabChanged
 * shows them.
 */
#include "QSchedulerConfigView.h"

#include "CoreObject.h"
#include "GlobalSettingsInterface.h"
#include "ItemXml.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QIconManager.h"
#include "QSchedulerCommand.h"
#include "QSchedulerItemConfigView.h"
#include "QSetTaskItemDialog.h"
#include "QViewManager.h"
#include "QXmlTreeWidget.h"
#include "RetiredViews.h"

#include <QDomDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Tab indices in the order setupForm adds the tabs, after Info at 0; familyTree, familyFactory and
// tabChanged rely on them.
constexpr int EventsTab = 1;
constexpr int ConditionsTab = 2;
constexpr int ActionsTab = 3;

// The number part of a task id ("task.042" gives 42); 0 when it is none,
// and for a number too great to count on from (new ids skip every listed id
// anyway).
qint64 taskNumber(const QString& id)
{
    bool ok = false;
    // The text after the last dot: "task.042" gives 42, while "task" alone is not a number and
    // gives 0.
    const qint64 number = id.section(QLatin1Char('.'), -1, -1).toLongLong(&ok, 10);
    // The half-range limit keeps nextTaskId's upward count from the largest number far from
    // overflow.
    return ok && number < std::numeric_limits<qint64>::max() / 2 ? number : 0;
}

// The page's boxes have no parent and stay on top of everything; a page
// that goes while one is open gets no answer (NoButton).
int askBox(QObject* page, QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // After exec, ownerAlive tells whether the page outlived the box's event loop.
    const LoopGuard loop(page, &box);
    const int answer = box.exec();
    // NoButton is never Yes, so askYes then declines and the caller stops.
    return loop.ownerAlive() ? answer : int(QMessageBox::NoButton);
}

bool askYes(QObject* page, const QString& title, const QString& text)
{
    // Closing the box or losing the page counts as No.
    return askBox(page, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Id points at the response member holding the new item's id, so one template serves AddEvent,
// AddCondition and AddAction.
template <class IfAdd, QString IfAdd::Response::*Id>
bool sendAdd(KovInterface* kov, IfObjectProxy* proxy, QWidget* parent, const char* name, const QString& taskId,
             const QString& type, QString* itemId)
{
    QSchedulerCommand<IfAdd> command(kov, name);
    command.request().taskId = taskId;
    command.request().factoryId = type;
    // On failure itemId is left untouched.
    if (!command.run(proxy, parent))
        return false;
    *itemId = command.response().*Id;
    return true;
}

// Id names the request member that takes the item's id, which differs per kind.
template <class IfDel, QString IfDel::Request::*Id>
bool sendDel(KovInterface* kov, IfObjectProxy* proxy, QWidget* parent, const char* name, const QString& taskId,
             const QString& itemId)
{
    QSchedulerCommand<IfDel> command(kov, name);
    command.request().taskId = taskId;
    command.request().*Id = itemId;
    return command.run(proxy, parent);
}

using AddFunction = bool (*)(KovInterface*, IfObjectProxy*, QWidget*, const char*, const QString&, const QString&,
                             QString*);
using DelFunction = bool (*)(KovInterface*, IfObjectProxy*, QWidget*, const char*, const QString&, const QString&);

} // namespace

// One record per item kind, bundling what addItem, modifyItem and removeItem need; its texts are
// left untranslated and go through tr at use.
struct QSchedulerConfigView::Family
{
    // Compared with EventsTab and ConditionsTab; any other value is treated as the actions kind.
    int tab;
    const char* addCommand;
    AddFunction add;
    const char* delCommand;
    DelFunction del;
    const char* removeTitle;
    const char* removeText;
    const char* noRowText;
};

// Built once on first use; the returned reference stays valid for the whole run.
const QSchedulerConfigView::Family& QSchedulerConfigView::eventFamily()
{
    // The template arguments fix which command type and which id members each function pointer
    // uses.
    static const Family family{EventsTab, "AddEvent", &sendAdd<IfAddEvent, &QAddEventRes::eventId>, "DelEvent",
                               &sendDel<IfDelEvent, &QDelEventReq::eventId>, QT_TR_NOOP("Remove event"),
                               QT_TR_NOOP("Are you sure you want to remove selected event?"),
                               QT_TR_NOOP("Event cannot be assigned if no task item was selected!")};
    return family;
}

const QSchedulerConfigView::Family& QSchedulerConfigView::conditionFamily()
{
    static const Family family{ConditionsTab, "AddCondition",
                               &sendAdd<IfAddCondition, &QAddConditionRes::conditionId>, "DelCondition",
                               &sendDel<IfDelCondition, &QDelConditionReq::conditionId>,
                               QT_TR_NOOP("Remove condition"),
                               QT_TR_NOOP("Are you sure you want to remove selected condition?"),
                               QT_TR_NOOP("Condition cannot be assigned if no task item was selected!")};
    return family;
}

const QSchedulerConfigView::Family& QSchedulerConfigView::actionFamily()
{
    static const Family family{ActionsTab, "AddAction", &sendAdd<IfAddAction, &QAddActionRes::actionId>,
                               "DelAction", &sendDel<IfDelAction, &QDelActionReq::actionId>,
                               QT_TR_NOOP("Remove action"),
                               QT_TR_NOOP("Are you sure you want to remove selected action ?"),
                               QT_TR_NOOP("Action cannot be assigned if no task item was selected!")};
    return family;
}

QSchedulerConfigView::QSchedulerConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                           GlobalSettingsInterface* global, const QVariantHash& context,
                                           QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    // The form comes first: the loop below and loadTasks use its widgets.
    setupForm();
    QIconManager* icons = m_kov ? m_kov->icons() : nullptr;
    // All four trees take their icons from the icon manager, which is null when there is no root.
    for (QXmlTreeWidget* tree : {m_form.itemsWidget, m_form.actionsWidget, m_form.eventsWidget,
                                 m_form.conditionsWidget}) {
        tree->setIconManager(icons);
        tree->setDropAnywhere(true);
        // Entries are dropped into a task's lists, never dragged out.
        if (tree != m_form.itemsWidget)
            tree->setDragEnabled(false);
    }

    // The page keeps no settings.
    if (m_globalSettings)
        m_globalSettings->setObserver(nullptr);
    // Both members are nulled after the delete, so nothing later reaches freed settings objects.
    delete m_globalSettings;
    m_globalSettings = nullptr;
    delete m_localSettings;
    m_localSettings = nullptr;

    // Everything after the first dot: "sched.obj.1" gives "obj.1".
    m_objectId = viewName.section(QLatin1Char('.'), 1, -1);
    // A null proxy makes loadTasks return at once and each later command show its failure warning.
    m_proxy = queryCoreObject<IfObjectProxy>(m_kov ? m_kov->app() : nullptr, m_objectId);
    // Runs while constructing, with this page as the parent of each wait dialog.
    loadTasks();
}

QSchedulerConfigView::~QSchedulerConfigView() = default;

// ---- Form

void QSchedulerConfigView::setupForm()
{
    resize(1022, 813);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    // Tasks above, tabs below; the operator can move the divide.
    m_form.splitter = new QSplitter(Qt::Vertical, this);
    m_form.splitter->setObjectName(QStringLiteral("splitter"));

    auto* upper = new QWidget(m_form.splitter);
    upper->setObjectName(QStringLiteral("widget"));
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    auto* taskButtons = new QHBoxLayout;
    taskButtons->addStretch(1);
    // Builds one flat text-and-icon button under the given owner.
    auto toolButton = [](QWidget* owner, const char* name, const QString& text, const char* icon) {
        auto* button = new QToolButton(owner);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        return button;
    };
    m_form.addTaskButton = toolButton(upper, "addTaskButton", tr("Add new task"), ":/icons/add.png");
    m_form.removeTaskButton = toolButton(upper, "removeTaskButton", tr("Remove task"), ":/icons/delete.png");
    taskButtons->addWidget(m_form.addTaskButton);
    taskButtons->addWidget(m_form.removeTaskButton);
    upperLayout->addLayout(taskButtons);

    m_form.taskWidget = new QTableWidget(0, 2, upper);
    m_form.taskWidget->setObjectName(QStringLiteral("taskWidget"));
    m_form.taskWidget->setHorizontalHeaderLabels({tr("Task name"), tr("Status")});
    // One row at a time; currentRow then names the task every handler works on.
    m_form.taskWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_form.taskWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_form.taskWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_form.taskWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Task names get 400 pixels; the status column takes the rest.
    m_form.taskWidget->horizontalHeader()->setDefaultSectionSize(400);
    m_form.taskWidget->horizontalHeader()->setStretchLastSection(true);
    m_form.taskWidget->horizontalHeader()->setHighlightSections(false);
    m_form.taskWidget->verticalHeader()->hide();
    upperLayout->addWidget(m_form.taskWidget);

    m_form.tabWidget = new QTabWidget(m_form.splitter);
    m_form.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    QSizePolicy upperPolicy = upper->sizePolicy();
    // Stretch 2 against 1 gives the task table two thirds of the splitter's height at first.
    upperPolicy.setVerticalStretch(2);
    upper->setSizePolicy(upperPolicy);
    QSizePolicy lowerPolicy = m_form.tabWidget->sizePolicy();
    lowerPolicy.setVerticalStretch(1);
    m_form.tabWidget->setSizePolicy(lowerPolicy);

    // Parentless here; addTab makes the tab widget its parent.
    auto* info = new QWidget;
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->addWidget(new QLabel(tr("Name:"), info));
    m_form.taskName = new QLineEdit(info);
    m_form.taskName->setObjectName(QStringLiteral("taskName"));
    m_form.taskName->setReadOnly(true);
    infoLayout->addWidget(m_form.taskName);
    m_form.editTaskButton = toolButton(info, "editTaskButton", tr("Modify task"), ":/icons/config.png");
    infoLayout->addWidget(m_form.editTaskButton);
    m_form.tabWidget->addTab(info, tr("Info"));
    // The hint goes in untranslated; setupItemTab passes it through tr, where the QT_TR_NOOP mark
    // lets it be found.
    m_form.tabWidget->addTab(setupItemTab(QStringLiteral("Event"), QT_TR_NOOP("To add a new event drag it from an event list on the right "
                                                     "to the list below.Any event from this list will trigger all "
                                                     "actions."),
                                          &m_form.eventsWidget, &QSchedulerConfigView::addEvent,
                                          &QSchedulerConfigView::modifyEvent, &QSchedulerConfigView::removeEvent),
                             tr("Events"));
    m_form.tabWidget->addTab(
        setupItemTab(QStringLiteral("Condition"), QT_TR_NOOP("To add a new condition drag it from a condition list on the right to the list "
                                "below.All conditions have to be met to trigger actions. "),
                     &m_form.conditionsWidget, &QSchedulerConfigView::addCondition,
                     &QSchedulerConfigView::modifyCondition, &QSchedulerConfigView::removeCondition),
        tr("Conditions"));
    m_form.tabWidget->addTab(setupItemTab(QStringLiteral("Action"), QT_TR_NOOP("To add a new action drag it from an action list on the "
                                                     "right to the list below."),
                                          &m_form.actionsWidget, &QSchedulerConfigView::addAction,
                                          &QSchedulerConfigView::modifyAction, &QSchedulerConfigView::removeAction),
                             tr("Actions"));

    // Its text names the kind of list shown beneath it and is set by tabChanged.
    m_form.itemLabel = new QLabel(this);
    m_form.itemLabel->setObjectName(QStringLiteral("itemLabel"));
    QFont labelFont(QStringLiteral("Segoe UI Light"), 12);
    labelFont.setBold(false);
    m_form.itemLabel->setFont(labelFont);
    m_form.itemLabel->setFrameShape(QFrame::NoFrame);
    m_form.itemLabel->setAlignment(Qt::AlignCenter);
    m_form.itemsWidget = new QXmlTreeWidget(this, nullptr);
    m_form.itemsWidget->setObjectName(QStringLiteral("itemsWidget"));
    m_form.itemsWidget->setMaximumWidth(260);
    m_form.itemsWidget->setDragEnabled(true);
    // Drag only: types are copied out of it, never dropped into it.
    m_form.itemsWidget->setDragDropMode(QAbstractItemView::DragOnly);
    m_form.itemsWidget->setHeaderHidden(true);

    auto* right = new QVBoxLayout;
    right->addWidget(m_form.itemLabel);
    right->addWidget(m_form.itemsWidget);
    grid->addWidget(m_form.splitter, 0, 0);
    grid->addLayout(right, 0, 1);
    // All extra width goes to the splitter column; the type list is capped at 260.
    grid->setColumnStretch(0, 1);

    connect(m_form.addTaskButton, &QToolButton::released, this, &QSchedulerConfigView::addNewTask);
    connect(m_form.removeTaskButton, &QToolButton::released, this, &QSchedulerConfigView::removeTask);
    connect(m_form.editTaskButton, &QToolButton::released, this, &QSchedulerConfigView::editTask);
    // A click loads that task's items; a double click also opens the edit dialog, its first click
    // having loaded the row.
    connect(m_form.taskWidget, &QTableWidget::cellClicked, this, &QSchedulerConfigView::rowSelected);
    connect(m_form.taskWidget, &QTableWidget::cellDoubleClicked, this, &QSchedulerConfigView::editTask);
    connect(m_form.tabWidget, &QTabWidget::currentChanged, this, &QSchedulerConfigView::tabChanged);
    // Set after the connects, so the switch away from Info reaches tabChanged.
    m_form.tabWidget->setCurrentIndex(ActionsTab);
}

// Builds one item tab: hint row, the task's list (written to *tree), and modify and remove
// buttons. The family name builds object names, "Event" giving "eventsWidget" and
// "modifyEventButton".
QWidget* QSchedulerConfigView::setupItemTab(const QString& family, const char* hint, QXmlTreeWidget** tree,
                                            void (QSchedulerConfigView::*added)(const QString&),
                                            void (QSchedulerConfigView::*modify)(),
                                            void (QSchedulerConfigView::*remove)())
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* hintRow = new QHBoxLayout;
    auto* icon = new QLabel(tab);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/info.png")));
    auto* text = new QLabel(tr(hint), tab);
    text->setWordWrap(true);
    hintRow->addWidget(icon);
    hintRow->addWidget(text, 1);
    layout->addLayout(hintRow);

    *tree = new QXmlTreeWidget(tab, nullptr);
    (*tree)->setObjectName(family.toLower() + QStringLiteral("sWidget"));
    (*tree)->setAcceptDrops(true);
    (*tree)->setDragDropMode(QAbstractItemView::DragDrop);
    (*tree)->setDefaultDropAction(Qt::CopyAction);
    (*tree)->setHeaderHidden(true);
    layout->addWidget(*tree);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* modifyButton = new QToolButton(tab);
    modifyButton->setObjectName(QStringLiteral("modify%1Button").arg(family));
    modifyButton->setText(tr("Modify"));
    modifyButton->setIcon(QIcon(QStringLiteral(":/icons/config.png")));
    auto* removeButton = new QToolButton(tab);
    removeButton->setObjectName(QStringLiteral("remove%1Button").arg(family));
    removeButton->setText(tr("Remove"));
    removeButton->setIcon(QIcon(QStringLiteral(":/icons/delete.png")));
    for (QToolButton* button : {modifyButton, removeButton}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // A dropped type arrives as objectDropped's string and goes to the add slot.
    connect(*tree, &QXmlTreeWidget::objectDropped, this, added);
    // The clicked item is not passed on; the modify slot reads the tree's current object.
    connect(*tree, &QTreeWidget::itemDoubleClicked, this, modify);
    connect(modifyButton, &QToolButton::released, this, modify);
    connect(removeButton, &QToolButton::released, this, remove);
    return tab;
}

// ---- Tasks

bool QSchedulerConfigView::validRow(int row) const
{
    // currentRow is -1 when no row is current; the row must exist in both the table and m_tasks.
    return row >= 0 && row < m_form.taskWidget->rowCount() && row < m_tasks.size();
}

void QSchedulerConfigView::showTaskRow(int row)
{
    // Expects a row that m_tasks and the table both hold; setItem replaces whatever the cells
    // held.
    const QTaskItem& task = m_tasks.at(row);
    const QString texts[] = {task.name, task.status ? tr("task enabled") : tr("task disabled")};
    // Column 0 the name, column 1 the status text.
    for (int column = 0; column < 2; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        // Not editable: names change only through the task dialog and the SetTaskItem command.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_form.taskWidget->setItem(row, column, item);
    }
}

void QSchedulerConfigView::loadTasks()
{
    // Without an attached proxy nothing is listed, not even the offered types.
    if (!m_proxy || !m_proxy->isAttached())
        return;
    QSchedulerCommand<IfGetSchedulerTasks> list(m_kov, "GetSchedulerTasks");
    if (list.run(m_proxy.get(), this)) {
        const QList<QTaskItem>& tasks = list.response().taskList;
        // Rows are made first so that showTaskRow fills each in place; m_tasks starts empty here,
        // so appended indices match the rows from zero.
        m_form.taskWidget->setRowCount(tasks.size());
        for (const QTaskItem& task : tasks) {
            m_tasks.append(task);
            showTaskRow(m_tasks.size() - 1);
            // String order of the ids is not the order of their numbers
            // past 999, so every id counts.
            m_lastTaskNumber = std::max(m_lastTaskNumber, taskNumber(task.id));
        }
    }
    // Asked even when listing the tasks failed; a failure leaves the offered lists unset.
    QSchedulerCommand<IfGetFactoryList> factories(m_kov, "GetFactoryList");
    if (factories.run(m_proxy.get(), this)) {
        m_factoryEvents = parseItems(factories.response().events, "events offered");
        m_factoryConditions = parseItems(factories.response().conditions, "conditions offered");
        m_factoryActions = parseItems(factories.response().actions, "actions offered");
    }
}

QString QSchedulerConfigView::nextTaskId() const
{
    // Every listed id is skipped whatever its number, so the new id is none of the listed ones.
    QSet<QString> listed;
    for (const QTaskItem& task : m_tasks)
        listed.insert(task.id);
    // With m_lastTaskNumber 41 and "task.042" listed, 42 is taken and "task.043" is returned.
    for (qint64 number = m_lastTaskNumber + 1;; ++number) {
        // At least three digits, zero-padded: 7 gives "task.007", 1234 gives "task.1234".
        const QString id = QStringLiteral("task.%1").arg(number, 3, 10, QLatin1Char('0'));
        if (!listed.contains(id))
            return id;
    }
}

// Sends the whole record; the local copy and row change only on success. Expects a valid row.
bool QSchedulerConfigView::setTask(int row, const QTaskItem& info)
{
    QSchedulerCommand<IfSetTaskItem> command(m_kov, "SetTaskItem");
    command.request().info = info;
    if (!command.run(m_proxy.get(), this))
        return false;
    m_tasks[row] = info;
    showTaskRow(row);
    return true;
}

void QSchedulerConfigView::addNewTask()
{
    QSetTaskItemDialog dialog;
    const LoopGuard loop(this, &dialog);
    // A page deleted during the dialog returns before touching any member.
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    QTaskItem info;
    info.id = nextTaskId();
    // The number is used up whatever the answer.
    m_lastTaskNumber = taskNumber(info.id);
    info.name = dialog.name();
    info.status = dialog.isTaskEnabled();
    QSchedulerCommand<IfSetTaskItem> command(m_kov, "SetTaskItem");
    command.request().info = info;
    if (!command.run(m_proxy.get(), this))
        return;
    // Appended and its row inserted at the end, keeping rows and m_tasks in step.
    m_tasks.append(info);
    m_form.taskWidget->insertRow(m_tasks.size() - 1);
    showTaskRow(m_tasks.size() - 1);
}

void QSchedulerConfigView::editTask()
{
    const int row = m_form.taskWidget->currentRow();
    // currentRow can outlive a cleared selection, so both are checked.
    if (m_form.taskWidget->selectedItems().isEmpty() || !validRow(row)) {
        askBox(this, QMessageBox::Warning, tr("No item selected!"), tr("Select task item which you want to edit!"),
               QMessageBox::Ok);
        return;
    }
    QSetTaskItemDialog dialog;
    dialog.setName(m_tasks.at(row).name);
    dialog.setTaskEnabled(m_tasks.at(row).status);
    const LoopGuard loop(this, &dialog);
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    // A copy of the stored record, so the id goes back unchanged.
    QTaskItem info = m_tasks.at(row);
    info.name = dialog.name();
    info.status = dialog.isTaskEnabled();
    // The name field follows only a stored change.
    if (setTask(row, info))
        m_form.taskName->setText(info.name);
}

void QSchedulerConfigView::removeTask()
{
    const int row = m_form.taskWidget->currentRow();
    if (!validRow(row))
        return;
    if (!askYes(this, tr("Remove task"), tr("Are you sure you want to remove task: %1?").arg(m_tasks.at(row).name)))
        return;
    // Cleared before the command, so it stays empty even when the removal fails.
    m_form.taskName->clear();
    QSchedulerCommand<IfDelTaskItem> command(m_kov, "DelTaskItem");
    command.request().id = m_tasks.at(row).id;
    if (!command.run(m_proxy.get(), this))
        return;
    // The local copy and row go only once the scheduler has removed the task.
    m_tasks.removeAt(row);
    m_form.taskWidget->removeRow(row);
    // With no task left there is nothing to reselect; the item lists and their stored elements are
    // cleared.
    if (m_tasks.isEmpty()) {
        m_taskEvents = QDomElement();
        m_taskConditions = QDomElement();
        m_taskActions = QDomElement();
        m_form.eventsWidget->clear();
        m_form.conditionsWidget->clear();
        m_form.actionsWidget->clear();
        return;
    }
    // The table has made another row current after the removal; select it and load its items.
    m_form.taskWidget->selectRow(m_form.taskWidget->currentRow());
    refreshTask();
}

bool QSchedulerConfigView::ensureTaskDisabled(int row)
{
    // A disabled task may be changed at once; an enabled one is first offered to be disabled.
    if (!m_tasks.at(row).status)
        return true;
    // False when the operator declines or the disabling command fails; the caller then changes
    // nothing.
    if (!askYes(this, tr("Task is not disabled!"),
                tr("Task can be modified only when it is disabled!\nDo you want to diasble task?")))
        return false;
    // A copy with only the status changed, so the name and id survive.
    QTaskItem info = m_tasks.at(row);
    info.status = false;
    return setTask(row, info);
}

QDomElement QSchedulerConfigView::parseItems(const QString& text, const char* list) const
{
    return QSchedulerItemConfigView::readList(m_kov, text, QLatin1String(list)).documentElement();
}

void QSchedulerConfigView::rowSelected(int row)
{
    if (!validRow(row))
        return;
    // Column 0 holds the task name, set by showTaskRow.
    m_form.taskName->setText(m_form.taskWidget->item(row, 0)->text());
    QSchedulerCommand<IfGetTaskItem> command(m_kov, "GetTaskItem");
    command.request().id = m_tasks.at(row).id;
    // On failure the stored item lists are left as they were.
    if (!command.run(m_proxy.get(), this))
        return;
    m_taskEvents = parseItems(command.response().events, "the task's events");
    m_taskConditions = parseItems(command.response().conditions, "the task's conditions");
    m_taskActions = parseItems(command.response().actions, "the task's actions");
    // Shows the fresh lists on whichever tab is open.
    tabChanged(m_form.tabWidget->currentIndex());
}

void QSchedulerConfigView::refreshTask()
{
    rowSelected(m_form.taskWidget->currentRow());
    // rowSelected already shows the lists when it succeeds; this call re-shows them when it
    // returned early.
    tabChanged(m_form.tabWidget->currentIndex());
}

void QSchedulerConfigView::tabChanged(int index)
{
    // Holds references, so each entry reads the members as they are at this call.
    struct Shown
    {
        int tab;
        const QDomElement& available;
        const char* label;
        QXmlTreeWidget* tree;
        const QDomElement& items;
    };
    const Shown shown[] = {
        {EventsTab, m_factoryEvents, QT_TR_NOOP("Available events :"), m_form.eventsWidget, m_taskEvents},
        {ConditionsTab, m_factoryConditions, QT_TR_NOOP("Available conditions :"), m_form.conditionsWidget,
         m_taskConditions},
        {ActionsTab, m_factoryActions, QT_TR_NOOP("Available actions :"), m_form.actionsWidget, m_taskActions},
    };
    for (const Shown& entry : shown) {
        // The Info tab matches no entry; the type list then keeps what it showed.
        if (entry.tab != index)
            continue;
        m_form.itemsWidget->setContent(entry.available, false);
        m_form.itemsWidget->expandAll();
        m_form.itemLabel->setText(tr(entry.label));
        entry.tree->setContent(entry.items, false);
        entry.tree->expandAll();
    }
}

// ---- Items

QXmlTreeWidget* QSchedulerConfigView::familyTree(const Family& family) const
{
    switch (family.tab) {
    case EventsTab:
        return m_form.eventsWidget;
    case ConditionsTab:
        return m_form.conditionsWidget;
    default:
        return m_form.actionsWidget;
    }
}

QDomElement QSchedulerConfigView::familyFactory(const Family& family) const
{
    switch (family.tab) {
    case EventsTab:
        return m_factoryEvents;
    case ConditionsTab:
        return m_factoryConditions;
    default:
        return m_factoryActions;
    }
}

QString QSchedulerConfigView::configName(const Family& family, const QString& type) const
{
    // The type's entry in the offered list names its configuration view in its "config" attribute.
    return findXmlItem(familyFactory(family), type, true).attribute(QStringLiteral("config"));
}

void QSchedulerConfigView::addItem(const Family& family, const QString& type)
{
    const int row = m_form.taskWidget->currentRow();
    // A dropped type needs a selected task to go into.
    if (!validRow(row)) {
        askBox(this, QMessageBox::Warning, tr("No item selected!"), tr(family.noRowText), QMessageBox::Ok);
        return;
    }
    if (!ensureTaskDisabled(row))
        return;
    const QString config = configName(family, type);
    QString itemId;
    // Returns early only when the add succeeded, a configuration view is registered for the type
    // and its dialog reported the page gone or hidden; a failed add, a type without a view or a
    // finished dialog all reload the task.
    if (family.add(m_kov, m_proxy.get(), this, family.addCommand, m_tasks.at(row).id, type, &itemId)
        && m_kov && m_kov->views() && m_kov->views()->isRegistered(config) && !openItemDialog(config, itemId))
        return;
    refreshTask();
}

void QSchedulerConfigView::modifyItem(const Family& family)
{
    const int row = m_form.taskWidget->currentRow();
    if (!validRow(row) || !ensureTaskDisabled(row))
        return;
    const QString itemId = familyTree(family)->currentObject();
    // Nothing selected in the tree: nothing to modify.
    if (itemId.isEmpty())
        return;
    // The type is the id without its last dot section: "motion.3" gives "motion".
    const QString config = configName(family, itemId.section(QLatin1Char('.'), 0, -2));
    if (m_kov && m_kov->views() && m_kov->views()->isRegistered(config) && !openItemDialog(config, itemId))
        return;
    // The same reload as refreshTask, after the dialog may have changed the item.
    rowSelected(m_form.taskWidget->currentRow());
    tabChanged(m_form.tabWidget->currentIndex());
}

void QSchedulerConfigView::removeItem(const Family& family)
{
    const int row = m_form.taskWidget->currentRow();
    const QString itemId = familyTree(family)->currentObject();
    // Nothing happens without a task row, a selected item and a disabled task.
    if (!validRow(row) || itemId.isEmpty() || !ensureTaskDisabled(row))
        return;
    if (!askYes(this, tr(family.removeTitle), tr(family.removeText)))
        return;
    // The lists are reloaded only after the scheduler removed the item.
    if (family.del(m_kov, m_proxy.get(), this, family.delCommand, m_tasks.at(row).id, itemId))
        refreshTask();
}

// True means the caller may go on and reload, false means stop since the page is gone or off
// screen; nothing to configure also counts as true.
bool QSchedulerConfigView::openItemDialog(const QString& configName, const QString& itemId)
{
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    const int row = m_form.taskWidget->currentRow();
    if (!views || !validRow(row))
        return true;
    // The dialog is the page's child: a page replaced while the dialog runs
    // (the configuration view replaces it when the administrator logs out)
    // has it rejected and goes once the dialog's loop has returned.
    QPointer<QWidget> view(views->createView(this, configName, nullptr, nullptr, QVariantHash()));
    // Null when the view is not a scheduler item dialog; such a view is deleted and treated as
    // nothing to configure.
    auto* dialog = qobject_cast<QSchedulerItemConfigView*>(view.data());
    if (!dialog) {
        delete view.data();
        return true;
    }
    // Ids go in before loadConfig, whose request carries them.
    SchedulerItemConfigInterface* item = dialog;
    item->setTaskId(m_tasks.at(row).id);
    item->setItemId(itemId);
    item->setObjectId(m_objectId);
    item->loadConfig();
    const LoopGuard loop(this, dialog);
    dialog->exec();
    // A page deleted during exec returns at once without touching members.
    if (!loop.ownerAlive())
        return false;
    RetiredViews::release(view.data());
    // A page taken off the screen while its dialog ran (the connection
    // ended) sends nothing more: it is on its way out.
    return isVisible();
}

// These wrappers give each kind a member slot of the signal's shape, as setupItemTab connects
// member functions.
void QSchedulerConfigView::addEvent(const QString& ev)
{
    addItem(eventFamily(), ev);
}

void QSchedulerConfigView::modifyEvent()
{
    modifyItem(eventFamily());
}

void QSchedulerConfigView::removeEvent()
{
    removeItem(eventFamily());
}

void QSchedulerConfigView::addCondition(const QString& condition)
{
    addItem(conditionFamily(), condition);
}

void QSchedulerConfigView::modifyCondition()
{
    modifyItem(conditionFamily());
}

void QSchedulerConfigView::removeCondition()
{
    removeItem(conditionFamily());
}

void QSchedulerConfigView::addAction(const QString& action)
{
    addItem(actionFamily(), action);
}

void QSchedulerConfigView::modifyAction()
{
    modifyItem(actionFamily());
}

void QSchedulerConfigView::removeAction()
{
    removeItem(actionFamily());
}
