#pragma once

#include "IfOvraMessages.h"
#include "QCmd.h"
#include "QMsg.h"

class IfIoManager;

// The ten one-way messages, in the order in which their allocators are
// registered. X(Name) names the interface IfName and the class QName,
// whose registration name is Name.
#define KOV_OVRA_MESSAGES(X) \
    X(PtzMoveMsg) \
    X(PtzZoomMsg) \
    X(PtzFocusMsg) \
    X(PtzIrisMsg) \
    X(PtzPresetSaveMsg) \
    X(PtzPresetRecallMsg) \
    X(SetPresetNameMsg) \
    X(DelPresetNameMsg) \
    X(CreatePtzPanoramaMsg) \
    X(StopCreatingPtzPanoramaMsg)

// The eight commands, registered after the messages in this order.
#define KOV_OVRA_COMMANDS(X) \
    X(GetOvraServerList) \
    X(SetOvraServerList) \
    X(GetOvraServerStates) \
    X(GetCameraInfo) \
    X(SetCameraInfo) \
    X(SetOutput) \
    X(PtzCmd) \
    X(GetPtzPanoramaCmd)

#define KOV_OVRA_MSG_CLASS_(Name) KOV_MSG_CLASS(Q##Name, If##Name::Body, If##Name)
KOV_OVRA_MESSAGES(KOV_OVRA_MSG_CLASS_)
#undef KOV_OVRA_MSG_CLASS_

#define KOV_OVRA_CMD_CLASS_(Name) KOV_CMD_CLASS(Q##Name, If##Name::Request, If##Name::Response, If##Name)
KOV_OVRA_COMMANDS(KOV_OVRA_CMD_CLASS_)
#undef KOV_OVRA_CMD_CLASS_

// Files one allocator per Ovra message and command with `io`, under its
// interface id and registration name, messages first, each list in order.
void registerOvraMessages(IfIoManager* io);
