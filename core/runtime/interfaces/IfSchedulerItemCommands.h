#pragma once

// The configuration commands of core's own scheduler items, one Set/Get pair
// per item type (events and conditions of one class share their pair). Every
// request begins with the task id and the item id, from which the item
// factory's dispatcher learns which item a command addresses. A Get response
// that begins with a choice list holds it as the XML text of one element
// "item" listing the selectable devices or channels.

#include "IfCmd.h"
#include "QMsgRecord.h"

#include <QString>
#include <QStringList>

#include <array>

// One flag per quarter hour of the week in local time, Monday 00:00 first:
// slot (ISO day of week - 1) * 96 + hour * 4 + minute / 15.
inline constexpr int kSchedulerWeekSlots = 672;
using QSchedulerWeek = std::array<bool, kSchedulerWeekSlots>;

// ---- Output event and condition

struct QSetSchedulerOutputEventReq
{
    QString taskId;
    QString eventId;
    QString output;         // object name of the watched output
    int activationTime = 0; // seconds the output must stay active
    KOV_MSG_RECORD(QSetSchedulerOutputEventReq, QMsgXmlPrefix::scheduler, taskId, eventId, output, activationTime)
};

struct QSetSchedulerOutputEventRes
{
    KOV_MSG_EMPTY_RECORD(QSetSchedulerOutputEventRes, QMsgXmlPrefix::scheduler)
};

struct QGetSchedulerOutputEventReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetSchedulerOutputEventReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetSchedulerOutputEventRes
{
    QString outputs; // choice list
    QString output;
    int activationTime = 0;
    KOV_MSG_RECORD(QGetSchedulerOutputEventRes, QMsgXmlPrefix::scheduler, outputs, output, activationTime)
};

// ---- Output action

struct QSetSchedulerOutputActionReq
{
    QString taskId;
    QString actionId;
    QString output;           // object name of the switched output
    int delayTime = 0;        // seconds until it is switched off again
    bool persistent = false;  // true: it is not switched off again
    KOV_MSG_RECORD(QSetSchedulerOutputActionReq, QMsgXmlPrefix::scheduler, taskId, actionId, output, delayTime,
                   persistent)
};

struct QSetSchedulerOutputActionRes
{
    KOV_MSG_EMPTY_RECORD(QSetSchedulerOutputActionRes, QMsgXmlPrefix::scheduler)
};

struct QGetSchedulerOutputActionReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetSchedulerOutputActionReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetSchedulerOutputActionRes
{
    QString outputs; // choice list
    QString output;
    int delayTime = 0;
    bool persistent = false;
    KOV_MSG_RECORD(QGetSchedulerOutputActionRes, QMsgXmlPrefix::scheduler, outputs, output, delayTime, persistent)
};

// ---- Input event and condition

struct QSetSchedulerInputEventReq
{
    QString taskId;
    QString eventId;
    QString input;          // object name of the watched input
    int activationTime = 0; // seconds
    KOV_MSG_RECORD(QSetSchedulerInputEventReq, QMsgXmlPrefix::scheduler, taskId, eventId, input, activationTime)
};

struct QSetSchedulerInputEventRes
{
    KOV_MSG_EMPTY_RECORD(QSetSchedulerInputEventRes, QMsgXmlPrefix::scheduler)
};

struct QGetSchedulerInputEventReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetSchedulerInputEventReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetSchedulerInputEventRes
{
    QString inputs; // choice list
    QString input;
    int activationTime = 0;
    KOV_MSG_RECORD(QGetSchedulerInputEventRes, QMsgXmlPrefix::scheduler, inputs, input, activationTime)
};

// ---- Motion and no-motion events and conditions (the item knows its direction)

struct QSetVideoMotionEventReq
{
    QString taskId;
    QString eventId;
    QString video;          // object name of the video channel
    int activationTime = 0; // seconds
    int windowMask = 0;     // bit n - 1 selects motion window n
    KOV_MSG_RECORD(QSetVideoMotionEventReq, QMsgXmlPrefix::scheduler, taskId, eventId, video, activationTime,
                   windowMask)
};

struct QSetVideoMotionEventRes
{
    KOV_MSG_EMPTY_RECORD(QSetVideoMotionEventRes, QMsgXmlPrefix::scheduler)
};

struct QGetVideoMotionEventReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetVideoMotionEventReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetVideoMotionEventRes
{
    QString channels; // choice list
    QString video;
    int activationTime = 0;
    int windowMask = 0;
    KOV_MSG_RECORD(QGetVideoMotionEventRes, QMsgXmlPrefix::scheduler, channels, video, activationTime, windowMask)
};

// ---- No-signal event and condition

struct QSetVideoNoSignalEventReq
{
    QString taskId;
    QString eventId;
    QString video;
    int activationTime = 0; // seconds
    KOV_MSG_RECORD(QSetVideoNoSignalEventReq, QMsgXmlPrefix::scheduler, taskId, eventId, video, activationTime)
};

struct QSetVideoNoSignalEventRes
{
    KOV_MSG_EMPTY_RECORD(QSetVideoNoSignalEventRes, QMsgXmlPrefix::scheduler)
};

struct QGetVideoNoSignalEventReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetVideoNoSignalEventReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetVideoNoSignalEventRes
{
    QString channels; // choice list
    QString video;
    int activationTime = 0;
    KOV_MSG_RECORD(QGetVideoNoSignalEventRes, QMsgXmlPrefix::scheduler, channels, video, activationTime)
};

// ---- Date range event and condition

struct QSetTaskDatesReq
{
    QString taskId;
    QString eventId;
    qint64 begin = 0; // milliseconds since 1970-01-01T00:00:00 UTC
    qint64 end = 0;
    KOV_MSG_RECORD(QSetTaskDatesReq, QMsgXmlPrefix::scheduler, taskId, eventId, begin, end)
};

struct QSetTaskDatesRes
{
    KOV_MSG_EMPTY_RECORD(QSetTaskDatesRes, QMsgXmlPrefix::scheduler)
};

struct QGetTaskDatesReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetTaskDatesReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetTaskDatesRes
{
    qint64 begin = 0;
    qint64 end = 0;
    KOV_MSG_RECORD(QGetTaskDatesRes, QMsgXmlPrefix::scheduler, begin, end)
};

// ---- Time-table event and condition

struct QSetTimeTableReq
{
    QString taskId;
    QString eventId;
    QString title;
    QSchedulerWeek week{};
    KOV_MSG_RECORD(QSetTimeTableReq, QMsgXmlPrefix::scheduler, taskId, eventId, title, week)
};

struct QSetTimeTableRes
{
    KOV_MSG_EMPTY_RECORD(QSetTimeTableRes, QMsgXmlPrefix::scheduler)
};

struct QGetTimeTableReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetTimeTableReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetTimeTableRes
{
    QString title;
    QSchedulerWeek week{};
    KOV_MSG_RECORD(QGetTimeTableRes, QMsgXmlPrefix::scheduler, title, week)
};

// ---- PTZ preset recall with a return preset

struct QSetPtzPresetsReq
{
    QString taskId;
    QString actionId;
    QString videoId;
    int preset1 = 0;  // recalled when the action begins
    int preset2 = 0;  // recalled at the end, waitTime later
    int waitTime = 0; // seconds
    KOV_MSG_RECORD(QSetPtzPresetsReq, QMsgXmlPrefix::scheduler, taskId, actionId, videoId, preset1, preset2, waitTime)
};

struct QSetPtzPresetsRes
{
    KOV_MSG_EMPTY_RECORD(QSetPtzPresetsRes, QMsgXmlPrefix::scheduler)
};

struct QGetPtzPresetsReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetPtzPresetsReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetPtzPresetsRes
{
    QString channels; // choice list
    QString videoId;
    int preset1 = 0;
    int preset2 = 0;
    int waitTime = 0;
    KOV_MSG_RECORD(QGetPtzPresetsRes, QMsgXmlPrefix::scheduler, channels, videoId, preset1, preset2, waitTime)
};

// ---- Single PTZ preset recall

struct QSetPtzPresetReq
{
    QString taskId;
    QString actionId;
    QString videoId;
    int preset = 0;
    int waitTime = 0; // seconds before the recall
    KOV_MSG_RECORD(QSetPtzPresetReq, QMsgXmlPrefix::scheduler, taskId, actionId, videoId, preset, waitTime)
};

struct QSetPtzPresetRes
{
    KOV_MSG_EMPTY_RECORD(QSetPtzPresetRes, QMsgXmlPrefix::scheduler)
};

struct QGetPtzPresetReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetPtzPresetReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetPtzPresetRes
{
    QString channels; // choice list
    QString videoId;
    int preset = 0;
    int waitTime = 0;
    KOV_MSG_RECORD(QGetPtzPresetRes, QMsgXmlPrefix::scheduler, channels, videoId, preset, waitTime)
};

// ---- No-connection event and condition

struct QSetNoDeviceEventReq
{
    QString taskId;
    QString eventId;
    QString device;
    int activationTime = 0; // seconds the device must stay unconnected
    KOV_MSG_RECORD(QSetNoDeviceEventReq, QMsgXmlPrefix::scheduler, taskId, eventId, device, activationTime)
};

struct QSetNoDeviceEventRes
{
    KOV_MSG_EMPTY_RECORD(QSetNoDeviceEventRes, QMsgXmlPrefix::scheduler)
};

struct QGetNoDeviceEventReq
{
    QString taskId;
    QString eventId;
    KOV_MSG_RECORD(QGetNoDeviceEventReq, QMsgXmlPrefix::scheduler, taskId, eventId)
};

struct QGetNoDeviceEventRes
{
    QString devices; // choice list
    QString device;
    int activationTime = 0;
    KOV_MSG_RECORD(QGetNoDeviceEventRes, QMsgXmlPrefix::scheduler, devices, device, activationTime)
};

// ---- Start program action

struct QSetStartProgramReq
{
    QString taskId;
    QString actionId;
    QString programName;
    QStringList programArgs;
    KOV_MSG_RECORD(QSetStartProgramReq, QMsgXmlPrefix::scheduler, taskId, actionId, programName, programArgs)
};

struct QSetStartProgramRes
{
    KOV_MSG_EMPTY_RECORD(QSetStartProgramRes, QMsgXmlPrefix::scheduler)
};

struct QGetStartProgramReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetStartProgramReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetStartProgramRes
{
    QString programName;
    QStringList programArgs;
    KOV_MSG_RECORD(QGetStartProgramRes, QMsgXmlPrefix::scheduler, programName, programArgs)
};

// Each interface is named after its command and its records after the
// interface: IfSetTaskDates over QSetTaskDatesReq and QSetTaskDatesRes.
#define KOV_SCHEDULER_CMD_INTERFACE(Name) \
    KOV_CMD_INTERFACE(If##Name, Q##Name##Req, Q##Name##Res, IID_If##Name)

KOV_SCHEDULER_CMD_INTERFACE(SetSchedulerOutputEvent)
KOV_SCHEDULER_CMD_INTERFACE(GetSchedulerOutputEvent)
KOV_SCHEDULER_CMD_INTERFACE(SetSchedulerOutputAction)
KOV_SCHEDULER_CMD_INTERFACE(GetSchedulerOutputAction)
KOV_SCHEDULER_CMD_INTERFACE(SetSchedulerInputEvent)
KOV_SCHEDULER_CMD_INTERFACE(GetSchedulerInputEvent)
KOV_SCHEDULER_CMD_INTERFACE(SetVideoMotionEvent)
KOV_SCHEDULER_CMD_INTERFACE(GetVideoMotionEvent)
KOV_SCHEDULER_CMD_INTERFACE(SetVideoNoSignalEvent)
KOV_SCHEDULER_CMD_INTERFACE(GetVideoNoSignalEvent)
KOV_SCHEDULER_CMD_INTERFACE(SetTaskDates)
KOV_SCHEDULER_CMD_INTERFACE(GetTaskDates)
KOV_SCHEDULER_CMD_INTERFACE(SetTimeTable)
KOV_SCHEDULER_CMD_INTERFACE(GetTimeTable)
KOV_SCHEDULER_CMD_INTERFACE(SetPtzPresets)
KOV_SCHEDULER_CMD_INTERFACE(GetPtzPresets)
KOV_SCHEDULER_CMD_INTERFACE(SetPtzPreset)
KOV_SCHEDULER_CMD_INTERFACE(GetPtzPreset)
KOV_SCHEDULER_CMD_INTERFACE(SetNoDeviceEvent)
KOV_SCHEDULER_CMD_INTERFACE(GetNoDeviceEvent)
KOV_SCHEDULER_CMD_INTERFACE(SetStartProgram)
KOV_SCHEDULER_CMD_INTERFACE(GetStartProgram)
