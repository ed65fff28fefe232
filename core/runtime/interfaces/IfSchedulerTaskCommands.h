#pragma once

// The commands with which a client lists, creates, renames, enables and
// deletes scheduler tasks and adds items to a task or removes them. They are
// sent to "scheduler.kov"; the records are shared by core and the control,
// which fills requests and reads responses in place.

#include "IfCmd.h"
#include "QMsgRecord.h"

#include <QList>
#include <QString>

// A task as a client sees it. In XML it is "info" inside SetTaskItemReq and
// "item" inside a task list.
struct QTaskItem
{
    QString id;
    QString name;
    bool status = false; // the task's enabled flag
    KOV_MSG_RECORD(QTaskItem, QMsgXmlPrefix::scheduler, id, name, status)
};

struct QSchedulerTasksReq
{
    KOV_MSG_EMPTY_RECORD(QSchedulerTasksReq, QMsgXmlPrefix::scheduler)
};

struct QSchedulerTasksRes
{
    QList<QTaskItem> taskList; // ascending task ids
    KOV_MSG_RECORD(QSchedulerTasksRes, QMsgXmlPrefix::scheduler, taskList)
};

struct QFactoryListReq
{
    KOV_MSG_EMPTY_RECORD(QFactoryListReq, QMsgXmlPrefix::scheduler)
};

// Each text is one XML element "item" listing the item types of one kind
// that a client may add, grouped.
struct QFactoryListRes
{
    QString events;
    QString conditions;
    QString actions;
    KOV_MSG_RECORD(QFactoryListRes, QMsgXmlPrefix::scheduler, events, conditions, actions)
};

struct QSetTaskItemReq
{
    QTaskItem info;
    KOV_MSG_RECORD(QSetTaskItemReq, QMsgXmlPrefix::scheduler, info)
};

struct QSetTaskItemRes
{
    KOV_MSG_EMPTY_RECORD(QSetTaskItemRes, QMsgXmlPrefix::scheduler)
};

struct QDelTaskItemReq
{
    QString id;
    KOV_MSG_RECORD(QDelTaskItemReq, QMsgXmlPrefix::scheduler, id)
};

struct QDelTaskItemRes
{
    KOV_MSG_EMPTY_RECORD(QDelTaskItemRes, QMsgXmlPrefix::scheduler)
};

struct QGetTaskItemReq
{
    QString id;
    KOV_MSG_RECORD(QGetTaskItemReq, QMsgXmlPrefix::scheduler, id)
};

// Each text is one XML element "item" holding the task's items of one kind.
struct QGetTaskItemRes
{
    QString events;
    QString conditions;
    QString actions;
    KOV_MSG_RECORD(QGetTaskItemRes, QMsgXmlPrefix::scheduler, events, conditions, actions)
};

struct QAddEventReq
{
    QString taskId;
    QString factoryId;
    KOV_MSG_RECORD(QAddEventReq, QMsgXmlPrefix::scheduler, taskId, factoryId)
};

struct QAddEventRes
{
    QString eventId;
    KOV_MSG_RECORD(QAddEventRes, QMsgXmlPrefix::scheduler, eventId)
};

struct QDelEventReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QDelEventReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QDelEventRes
{
    KOV_MSG_EMPTY_RECORD(QDelEventRes, QMsgXmlPrefix::scheduler)
};

struct QAddConditionReq
{
    QString taskId;
    QString factoryId;
    KOV_MSG_RECORD(QAddConditionReq, QMsgXmlPrefix::scheduler, taskId, factoryId)
};

struct QAddConditionRes
{
    QString conditionId;
    KOV_MSG_RECORD(QAddConditionRes, QMsgXmlPrefix::scheduler, conditionId)
};

struct QDelConditionReq
{
    QString taskId;
    QString conditionId;
    KOV_MSG_RECORD(QDelConditionReq, QMsgXmlPrefix::scheduler, taskId, conditionId)
};

struct QDelConditionRes
{
    KOV_MSG_EMPTY_RECORD(QDelConditionRes, QMsgXmlPrefix::scheduler)
};

struct QAddActionReq
{
    QString taskId;
    QString factoryId;
    KOV_MSG_RECORD(QAddActionReq, QMsgXmlPrefix::scheduler, taskId, factoryId)
};

struct QAddActionRes
{
    QString actionId;
    KOV_MSG_RECORD(QAddActionRes, QMsgXmlPrefix::scheduler, actionId)
};

struct QDelActionReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QDelActionReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QDelActionRes
{
    KOV_MSG_EMPTY_RECORD(QDelActionRes, QMsgXmlPrefix::scheduler)
};

KOV_CMD_INTERFACE(IfGetSchedulerTasks, QSchedulerTasksReq, QSchedulerTasksRes, IID_IfGetSchedulerTasks)
KOV_CMD_INTERFACE(IfGetFactoryList, QFactoryListReq, QFactoryListRes, IID_IfGetFactoryList)
KOV_CMD_INTERFACE(IfSetTaskItem, QSetTaskItemReq, QSetTaskItemRes, IID_IfSetTaskItem)
KOV_CMD_INTERFACE(IfDelTaskItem, QDelTaskItemReq, QDelTaskItemRes, IID_IfDelTaskItem)
KOV_CMD_INTERFACE(IfGetTaskItem, QGetTaskItemReq, QGetTaskItemRes, IID_IfGetTaskItem)
KOV_CMD_INTERFACE(IfAddEvent, QAddEventReq, QAddEventRes, IID_IfAddEvent)
KOV_CMD_INTERFACE(IfDelEvent, QDelEventReq, QDelEventRes, IID_IfDelEvent)
KOV_CMD_INTERFACE(IfAddCondition, QAddConditionReq, QAddConditionRes, IID_IfAddCondition)
KOV_CMD_INTERFACE(IfDelCondition, QDelConditionReq, QDelConditionRes, IID_IfDelCondition)
KOV_CMD_INTERFACE(IfAddAction, QAddActionReq, QAddActionRes, IID_IfAddAction)
KOV_CMD_INTERFACE(IfDelAction, QDelActionReq, QDelActionRes, IID_IfDelAction)
