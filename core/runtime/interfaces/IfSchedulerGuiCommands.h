#pragma once

// The configuration commands of the four scheduler actions that the control
// contributes (group "gui"): show a layout, show a message, switch the
// current audio channel, play a sound. Core registers and routes them like
// its own; the control's actions answer them. Every field is a string, and
// every request begins with the task id and the action id.

#include "IfCmd.h"
#include "QMsgRecord.h"

#include <QString>

// ---- Show layout

struct QSetLayoutActionReq
{
    QString taskId;
    QString actionId;
    QString monitor; // object id of the window the layout is shown on
    QString layout;  // object id of the layout
    KOV_MSG_RECORD(QSetLayoutActionReq, QMsgXmlPrefix::scheduler, taskId, actionId, monitor, layout)
};

struct QSetLayoutActionRes
{
    KOV_MSG_EMPTY_RECORD(QSetLayoutActionRes, QMsgXmlPrefix::scheduler)
};

struct QGetLayoutActionReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetLayoutActionReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetLayoutActionRes
{
    QString monitor;
    QString layout;
    KOV_MSG_RECORD(QGetLayoutActionRes, QMsgXmlPrefix::scheduler, monitor, layout)
};

// ---- Show message

struct QSetMessageActionReq
{
    QString taskId;
    QString actionId;
    QString message; // the text shown
    QString action;  // id of the action that goes with the message
    KOV_MSG_RECORD(QSetMessageActionReq, QMsgXmlPrefix::scheduler, taskId, actionId, message, action)
};

struct QSetMessageActionRes
{
    KOV_MSG_EMPTY_RECORD(QSetMessageActionRes, QMsgXmlPrefix::scheduler)
};

struct QGetMessageActionReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetMessageActionReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetMessageActionRes
{
    QString message;
    QString action;
    KOV_MSG_RECORD(QGetMessageActionRes, QMsgXmlPrefix::scheduler, message, action)
};

// ---- Set audio channel

struct QSetAudioActionReq
{
    QString taskId;
    QString actionId;
    QString audio; // id of the audio channel made current
    KOV_MSG_RECORD(QSetAudioActionReq, QMsgXmlPrefix::scheduler, taskId, actionId, audio)
};

struct QSetAudioActionRes
{
    KOV_MSG_EMPTY_RECORD(QSetAudioActionRes, QMsgXmlPrefix::scheduler)
};

struct QGetAudioActionReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetAudioActionReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetAudioActionRes
{
    QString channels; // choice list of the audio channels
    QString audio;
    KOV_MSG_RECORD(QGetAudioActionRes, QMsgXmlPrefix::scheduler, channels, audio)
};

// ---- Play sound

struct QSetPlaySoundActionReq
{
    QString taskId;
    QString actionId;
    QString mediaSource; // the sound played
    KOV_MSG_RECORD(QSetPlaySoundActionReq, QMsgXmlPrefix::scheduler, taskId, actionId, mediaSource)
};

struct QSetPlaySoundActionRes
{
    KOV_MSG_EMPTY_RECORD(QSetPlaySoundActionRes, QMsgXmlPrefix::scheduler)
};

struct QGetPlaySoundActionReq
{
    QString taskId;
    QString actionId;
    KOV_MSG_RECORD(QGetPlaySoundActionReq, QMsgXmlPrefix::scheduler, taskId, actionId)
};

struct QGetPlaySoundActionRes
{
    QString mediaSource;
    KOV_MSG_RECORD(QGetPlaySoundActionRes, QMsgXmlPrefix::scheduler, mediaSource)
};

KOV_CMD_INTERFACE(IfSetLayoutAction, QSetLayoutActionReq, QSetLayoutActionRes, IID_IfSetLayoutAction)
KOV_CMD_INTERFACE(IfGetLayoutAction, QGetLayoutActionReq, QGetLayoutActionRes, IID_IfGetLayoutAction)
KOV_CMD_INTERFACE(IfSetMessageAction, QSetMessageActionReq, QSetMessageActionRes, IID_IfSetMessageAction)
KOV_CMD_INTERFACE(IfGetMessageAction, QGetMessageActionReq, QGetMessageActionRes, IID_IfGetMessageAction)
KOV_CMD_INTERFACE(IfSetAudioAction, QSetAudioActionReq, QSetAudioActionRes, IID_IfSetAudioAction)
KOV_CMD_INTERFACE(IfGetAudioAction, QGetAudioActionReq, QGetAudioActionRes, IID_IfGetAudioAction)
KOV_CMD_INTERFACE(IfSetPlaySoundAction, QSetPlaySoundActionReq, QSetPlaySoundActionRes, IID_IfSetPlaySoundAction)
KOV_CMD_INTERFACE(IfGetPlaySoundAction, QGetPlaySoundActionReq, QGetPlaySoundActionRes, IID_IfGetPlaySoundAction)
