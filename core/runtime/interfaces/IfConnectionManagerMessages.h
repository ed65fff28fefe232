#pragma once

// The connection-manager messages: what the control's settings-file client
// sends to the core object "object.SettingsFileManager" to log in to the
// management server, list, download and upload settings files, and end the
// connection. Their binary forms are what travels to the management server.

#include "IfCmd.h"
#include "IfMsg.h"
#include "QMsgRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One settings file as the management server describes it.
struct QSettingsFileInfo
{
    int size = 0;      // bytes
    qint64 date = 0;   // last modification, milliseconds since 1970-01-01 00:00 UTC
    QString dir;       // the settings folder it belongs to ("core", "gui")
    KOV_MSG_RECORD(QSettingsFileInfo, QMsgXmlPrefix::connectionManager, size, date, dir)
};

// ---- Login: connects to the management server and logs in.

struct QLoginRequest
{
    QString address; // host name or address of the management server
    int port = 0;
    QString login;
    QString password; // travels as the server expects it: in the clear
    KOV_MSG_RECORD(QLoginRequest, QMsgXmlPrefix::connectionManager, address, port, login, password)
};

struct QLoginResponse
{
    bool admin = false; // the server's administrator flag for this login
    KOV_MSG_RECORD(QLoginResponse, QMsgXmlPrefix::connectionManager, admin)
};

// ---- The files kept on the server.

struct QGetFileListRequest
{
    KOV_MSG_EMPTY_RECORD(QGetFileListRequest, QMsgXmlPrefix::connectionManager)
};

struct QGetFileListResponse
{
    QStringList nameList;
    QList<QSettingsFileInfo> infoList; // infoList[i] describes nameList[i]
    KOV_MSG_RECORD(QGetFileListResponse, QMsgXmlPrefix::connectionManager, nameList, infoList)
};

// ---- Download of one file.

struct QGetFileRequest
{
    QString fileId;
    KOV_MSG_RECORD(QGetFileRequest, QMsgXmlPrefix::connectionManager, fileId)
};

struct QGetFileResponse
{
    QString dir;         // the folder the file belongs to
    QByteArray contents; // the file's bytes as the server keeps them
    KOV_MSG_RECORD(QGetFileResponse, QMsgXmlPrefix::connectionManager, dir, contents)
};

// ---- Upload of one file.

struct QSaveFileRequest
{
    QString fileId;
    QSettingsFileInfo fileInfo;
    QByteArray contents;
    KOV_MSG_RECORD(QSaveFileRequest, QMsgXmlPrefix::connectionManager, fileId, fileInfo, contents)
};

struct QSaveFileResponse
{
    KOV_MSG_EMPTY_RECORD(QSaveFileResponse, QMsgXmlPrefix::connectionManager)
};

// ---- End of the connection (one-way).

struct QCloseConnection
{
    KOV_MSG_EMPTY_RECORD(QCloseConnection, QMsgXmlPrefix::connectionManager)
};

KOV_MSG_INTERFACE(IfCloseConnectionMsg, QCloseConnection, IID_IfCloseConnectionMsg)
KOV_CMD_INTERFACE(IfLoginCmd, QLoginRequest, QLoginResponse, IID_IfLoginCmd)
KOV_CMD_INTERFACE(IfGetFileList, QGetFileListRequest, QGetFileListResponse, IID_IfGetFileList)
KOV_CMD_INTERFACE(IfGetFile, QGetFileRequest, QGetFileResponse, IID_IfGetFile)
KOV_CMD_INTERFACE(IfSaveFile, QSaveFileRequest, QSaveFileResponse, IID_IfSaveFile)
