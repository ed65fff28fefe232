#pragma once

#include "IfSchedulerGuiCommands.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTaskCommands.h"
#include "QCmd.h"

class IfIoManager;

// The 41 scheduler commands in the order in which their allocators are
// registered: task management, core's item commands, the control's action
// commands. X(Name) names the interface IfName and the class QName, whose
// registration name is Name.
#define KOV_SCHEDULER_COMMANDS(X) \
    X(GetSchedulerTasks) \
    X(GetFactoryList) \
    X(SetTaskItem) \
    X(DelTaskItem) \
    X(GetTaskItem) \
    X(AddEvent) \
    X(DelEvent) \
    X(AddCondition) \
    X(DelCondition) \
    X(AddAction) \
    X(DelAction) \
    X(SetSchedulerOutputEvent) \
    X(GetSchedulerOutputEvent) \
    X(SetSchedulerOutputAction) \
    X(GetSchedulerOutputAction) \
    X(SetSchedulerInputEvent) \
    X(GetSchedulerInputEvent) \
    X(SetVideoMotionEvent) \
    X(GetVideoMotionEvent) \
    X(SetVideoNoSignalEvent) \
    X(GetVideoNoSignalEvent) \
    X(SetTaskDates) \
    X(GetTaskDates) \
    X(SetTimeTable) \
    X(GetTimeTable) \
    X(SetPtzPresets) \
    X(GetPtzPresets) \
    X(SetPtzPreset) \
    X(GetPtzPreset) \
    X(SetNoDeviceEvent) \
    X(GetNoDeviceEvent) \
    X(SetStartProgram) \
    X(GetStartProgram) \
    X(SetLayoutAction) \
    X(GetLayoutAction) \
    X(SetMessageAction) \
    X(GetMessageAction) \
    X(SetAudioAction) \
    X(GetAudioAction) \
    X(SetPlaySoundAction) \
    X(GetPlaySoundAction)

#define KOV_SCHEDULER_CMD_CLASS_(Name) \
    KOV_CMD_CLASS(Q##Name, If##Name::Request, If##Name::Response, If##Name)
KOV_SCHEDULER_COMMANDS(KOV_SCHEDULER_CMD_CLASS_)
#undef KOV_SCHEDULER_CMD_CLASS_

namespace QSchedulerCommands {

inline constexpr int count = 41;

// Registers one allocator per command with `io`, under the command's
// interface id and registration name, in the order of the list above.
void registerAllocators(IfIoManager* io);

} // namespace QSchedulerCommands
