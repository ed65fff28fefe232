#pragma once

// The messages and commands with which the rest of the system asks an Ovra
// recording server for something: ten one-way messages (PTZ movement, zoom,
// focus, iris, presets, preset names, panorama creation) and eight commands
// (server list, server states, camera settings, outputs, PTZ positioning,
// panorama image). A sender creates one by its registration name through the
// IO manager, fills the body or request in place and sends it to the proxy of
// the receiving object: the camera's live video channel, the device's output,
// or the Ovra server list.
//
// The records are declared field by field in their serialised order; their
// binary and XML forms follow from the declarations. The numeric fields of
// a new record are 0, booleans false; every sender sets what it sends.

#include "IfCmd.h"
#include "IfMsg.h"
#include "QMsgRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// ---- Shared records

// One configured recording server.
struct QOvraServerItem
{
    QString address;
    int port = 0;
    QString login;
    QString password;
    KOV_MSG_RECORD(QOvraServerItem, QMsgXmlPrefix::ovra, address, port, login, password)
};

// The servers of a server list. In binary it is the plain list (a count and
// the items); in XML the element "serverList" holds one element "servers",
// which holds one "item" per server.
struct QOvraServerList
{
    QList<QOvraServerItem> servers;
    KOV_MSG_RECORD(QOvraServerList, QMsgXmlPrefix::ovra, servers)
};

// The settings of one camera on its recording server, with the meaning and
// ranges of the server's protocol.
struct QOvraCameraInfo
{
    int codec = 0;
    int frameRate1 = 0;
    int frameRate2 = 0;
    int frameRate3 = 0;
    int keyQuality = 0;
    int deltaQuality = 0;
    int panCorrection = 0;
    int tiltCorrection = 0;
    KOV_MSG_RECORD(QOvraCameraInfo, QMsgXmlPrefix::ovra, codec, frameRate1, frameRate2, frameRate3, keyQuality,
                   deltaQuality, panCorrection, tiltCorrection)
};

// ---- Bodies of the one-way messages

struct QPtzMove
{
    int panSpeed = 0;
    int tiltSpeed = 0;
    KOV_MSG_RECORD(QPtzMove, QMsgXmlPrefix::ovra, panSpeed, tiltSpeed)
};

struct QPtzZoom
{
    int zoomSpeed = 0;
    KOV_MSG_RECORD(QPtzZoom, QMsgXmlPrefix::ovra, zoomSpeed)
};

struct QPtzFocus
{
    int speed = 0;
    KOV_MSG_RECORD(QPtzFocus, QMsgXmlPrefix::ovra, speed)
};

struct QPtzIris
{
    int speed = 0;
    KOV_MSG_RECORD(QPtzIris, QMsgXmlPrefix::ovra, speed)
};

struct QPtzPresetSave
{
    int position = 0;
    KOV_MSG_RECORD(QPtzPresetSave, QMsgXmlPrefix::ovra, position)
};

struct QPtzPresetRecall
{
    int position = 0;
    KOV_MSG_RECORD(QPtzPresetRecall, QMsgXmlPrefix::ovra, position)
};

struct QSetPresetName
{
    int preset = 0;
    QString name;
    KOV_MSG_RECORD(QSetPresetName, QMsgXmlPrefix::ovra, preset, name)
};

struct QDelPresetName
{
    int preset = 0;
    KOV_MSG_RECORD(QDelPresetName, QMsgXmlPrefix::ovra, preset)
};

struct QCreatePtzPanorama
{
    KOV_MSG_EMPTY_RECORD(QCreatePtzPanorama, QMsgXmlPrefix::ovra)
};

struct QStopCreatingPtzPanorama
{
    KOV_MSG_EMPTY_RECORD(QStopCreatingPtzPanorama, QMsgXmlPrefix::ovra)
};

// ---- Records of the commands

struct QGetOvraServerListRequest
{
    KOV_MSG_EMPTY_RECORD(QGetOvraServerListRequest, QMsgXmlPrefix::ovra)
};

struct QGetOvraServerListResponse
{
    QOvraServerList serverList;
    KOV_MSG_RECORD(QGetOvraServerListResponse, QMsgXmlPrefix::ovra, serverList)
};

struct QSetOvraServerListRequest
{
    QOvraServerList serverList;
    KOV_MSG_RECORD(QSetOvraServerListRequest, QMsgXmlPrefix::ovra, serverList)
};

struct QSetOvraServerListResponse
{
    KOV_MSG_EMPTY_RECORD(QSetOvraServerListResponse, QMsgXmlPrefix::ovra)
};

struct QGetOvraServerStatesRequest
{
    KOV_MSG_EMPTY_RECORD(QGetOvraServerStatesRequest, QMsgXmlPrefix::ovra)
};

struct QGetOvraServerStatesResponse
{
    QStringList serverStates;
    KOV_MSG_RECORD(QGetOvraServerStatesResponse, QMsgXmlPrefix::ovra, serverStates)
};

struct QGetCameraInfoRequest
{
    KOV_MSG_EMPTY_RECORD(QGetCameraInfoRequest, QMsgXmlPrefix::ovra)
};

struct QGetCameraInfoResponse
{
    QOvraCameraInfo info;
    KOV_MSG_RECORD(QGetCameraInfoResponse, QMsgXmlPrefix::ovra, info)
};

struct QSetCameraInfoRequest
{
    QOvraCameraInfo info;
    KOV_MSG_RECORD(QSetCameraInfoRequest, QMsgXmlPrefix::ovra, info)
};

struct QSetCameraInfoResponse
{
    KOV_MSG_EMPTY_RECORD(QSetCameraInfoResponse, QMsgXmlPrefix::ovra)
};

struct QSetOutputRequest
{
    bool on = false;
    KOV_MSG_RECORD(QSetOutputRequest, QMsgXmlPrefix::ovra, on)
};

struct QSetOutputResponse
{
    KOV_MSG_EMPTY_RECORD(QSetOutputResponse, QMsgXmlPrefix::ovra)
};

struct QPtzRequest
{
    int type = 0;
    int param0 = 0;
    int param1 = 0;
    int param2 = 0;
    int param3 = 0;
    int param4 = 0;
    int param5 = 0;
    KOV_MSG_RECORD(QPtzRequest, QMsgXmlPrefix::ovra, type, param0, param1, param2, param3, param4, param5)
};

struct QPtzResponse
{
    KOV_MSG_EMPTY_RECORD(QPtzResponse, QMsgXmlPrefix::ovra)
};

struct QGetPtzPanoramaRequest
{
    int cx = 0;
    int cy = 0;
    KOV_MSG_RECORD(QGetPtzPanoramaRequest, QMsgXmlPrefix::ovra, cx, cy)
};

struct QGetPtzPanoramaResponse
{
    QByteArray data;
    bool isFinished = false;
    int verticalCorrection = 0;
    int horizontalCorrection = 0;
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    KOV_MSG_RECORD(QGetPtzPanoramaResponse, QMsgXmlPrefix::ovra, data, isFinished, verticalCorrection,
                   horizontalCorrection, xMin, xMax, yMin, yMax)
};

// ---- Interfaces

KOV_MSG_INTERFACE(IfPtzMoveMsg, QPtzMove, IID_IfPtzMoveMsg)
KOV_MSG_INTERFACE(IfPtzZoomMsg, QPtzZoom, IID_IfPtzZoomMsg)
KOV_MSG_INTERFACE(IfPtzFocusMsg, QPtzFocus, IID_IfPtzFocusMsg)
KOV_MSG_INTERFACE(IfPtzIrisMsg, QPtzIris, IID_IfPtzIrisMsg)
KOV_MSG_INTERFACE(IfPtzPresetSaveMsg, QPtzPresetSave, IID_IfPtzPresetSaveMsg)
KOV_MSG_INTERFACE(IfPtzPresetRecallMsg, QPtzPresetRecall, IID_IfPtzPresetRecallMsg)
KOV_MSG_INTERFACE(IfSetPresetNameMsg, QSetPresetName, IID_IfSetPresetNameMsg)
KOV_MSG_INTERFACE(IfDelPresetNameMsg, QDelPresetName, IID_IfDelPresetNameMsg)
KOV_MSG_INTERFACE(IfCreatePtzPanoramaMsg, QCreatePtzPanorama, IID_IfCreatePtzPanoramaMsg)
KOV_MSG_INTERFACE(IfStopCreatingPtzPanoramaMsg, QStopCreatingPtzPanorama, IID_IfStopCreatingPtzPanoramaMsg)

KOV_CMD_INTERFACE(IfGetOvraServerList, QGetOvraServerListRequest, QGetOvraServerListResponse,
                  IID_IfGetOvraServerList)
KOV_CMD_INTERFACE(IfSetOvraServerList, QSetOvraServerListRequest, QSetOvraServerListResponse,
                  IID_IfSetOvraServerList)
KOV_CMD_INTERFACE(IfGetOvraServerStates, QGetOvraServerStatesRequest, QGetOvraServerStatesResponse,
                  IID_IfGetOvraServerStates)
KOV_CMD_INTERFACE(IfGetCameraInfo, QGetCameraInfoRequest, QGetCameraInfoResponse, IID_IfGetCameraInfo)
KOV_CMD_INTERFACE(IfSetCameraInfo, QSetCameraInfoRequest, QSetCameraInfoResponse, IID_IfSetCameraInfo)
KOV_CMD_INTERFACE(IfSetOutput, QSetOutputRequest, QSetOutputResponse, IID_IfSetOutput)
KOV_CMD_INTERFACE(IfPtzCmd, QPtzRequest, QPtzResponse, IID_IfPtzCmd)
KOV_CMD_INTERFACE(IfGetPtzPanoramaCmd, QGetPtzPanoramaRequest, QGetPtzPanoramaResponse, IID_IfGetPtzPanoramaCmd)
