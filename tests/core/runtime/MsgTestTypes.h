/*
 * Declares the records, interface identifiers, interfaces and classes that the message model tests
 * use. Each record lists its fields and XML prefix through a KOV_MSG_RECORD-family macro. The
 * interface and class macros then bind a record, or a request and response pair, to an identifier
 * and a concrete class. Two classes are written out by hand: an in-process message that exposes
 * its time through a pointer, and a command that counts its live instances in a shared atomic.
 */
#pragma once

// Records, interfaces and classes that the message model tests declare the
// way the message families do.

#include "IfCmd.h"
#include "IfMsg.h"
#include "QCmd.h"
#include "QIoAllocator.h"
#include "QMsg.h"
#include "QMsgRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <atomic>

namespace msgtest {

// Records of every field type.
struct QPtzMove
{
    // These two fields have no default initializers, unlike the fields of the other records.
    int panSpeed;
    int tiltSpeed;
    KOV_MSG_RECORD(QPtzMove, QMsgXmlPrefix::ovra, panSpeed, tiltSpeed)
};

struct QSetPresetName
{
    int preset = 0;
    // An int and a QString side by side cover the two most common scalar field kinds in one
    // record.
    QString name;
    KOV_MSG_RECORD(QSetPresetName, QMsgXmlPrefix::ovra, preset, name)
};

struct QTaskItem
{
    QString id;
    QString name;
    bool status = false;
    KOV_MSG_RECORD(QTaskItem, QMsgXmlPrefix::scheduler, id, name, status)
};

struct QSchedulerTasksReq
{
    KOV_MSG_EMPTY_RECORD(QSchedulerTasksReq, QMsgXmlPrefix::scheduler)
};

struct QSchedulerTasksRes
{
    // A list of nested records; each QTaskItem in it carries its own three fields under the
    // scheduler prefix.
    QList<QTaskItem> taskList;
    KOV_MSG_RECORD(QSchedulerTasksRes, QMsgXmlPrefix::scheduler, taskList)
};

struct QSetTaskItemReq
{
    // A whole nested record used as a single field, rather than as a list item.
    QTaskItem info;
    KOV_MSG_RECORD(QSetTaskItemReq, QMsgXmlPrefix::scheduler, info)
};

struct QSetTaskDatesReq
{
    QString taskId;
    QString eventId;
    // Both times are qint64 and start at 0, covering the 64-bit integer field kind.
    qint64 begin = 0;
    qint64 end = 0;
    KOV_MSG_RECORD(QSetTaskDatesReq, QMsgXmlPrefix::scheduler, taskId, eventId, begin, end)
};

struct QTimeTableRes
{
    QString title;
    // A fixed-size array field; the empty braces value-initialize it, so every element starts
    // false.
    std::array<bool, 672> week{};
    KOV_MSG_RECORD(QTimeTableRes, QMsgXmlPrefix::scheduler, title, week)
};

struct QLoginRequest
{
    QString address;
    int port = 0;
    QString login;
    QString password;
    KOV_MSG_RECORD(QLoginRequest, QMsgXmlPrefix::connectionManager, address, port, login, password)
};

struct QLoginResponse
{
    bool admin = false;
    KOV_MSG_RECORD(QLoginResponse, QMsgXmlPrefix::connectionManager, admin)
};

struct QTestFileInfo
{
    int size = 0;
    qint64 date = 0;
    QString dir;
    KOV_MSG_RECORD(QTestFileInfo, QMsgXmlPrefix::connectionManager, size, date, dir)
};

struct QSaveFileRequest
{
    QString fileId;
    QTestFileInfo fileInfo;
    // Raw bytes sit beside a nested record, so one record mixes binary, string and record fields.
    QByteArray contents;
    KOV_MSG_RECORD(QSaveFileRequest, QMsgXmlPrefix::connectionManager, fileId, fileInfo, contents)
};

struct QGetFileListResponse
{
    QStringList nameList;
    // A string list and a record list in the same record, each with its own length.
    QList<QTestFileInfo> infoList;
    KOV_MSG_RECORD(QGetFileListResponse, QMsgXmlPrefix::connectionManager, nameList, infoList)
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

struct QServerStates
{
    QStringList serverStates;
    KOV_MSG_RECORD(QServerStates, QMsgXmlPrefix::ovra, serverStates)
};

// A list whose items take no bytes at all.
struct QNothing
{
    KOV_MSG_EMPTY_RECORD(QNothing, QMsgXmlPrefix::scheduler)
};

struct QNothingList
{
    // Each item has no fields, so two such lists can differ only in how many items they hold.
    QList<QNothing> items;
    KOV_MSG_RECORD(QNothingList, QMsgXmlPrefix::scheduler, items)
};

// Field element names other than the members' names.
struct QRenamed
{
    int value = 0;
    QString text;
    KOV_MSG_RECORD_NAMES(QRenamed, QMsgXmlPrefix::scheduler)
    static constexpr auto msgFields()
    {
        // Each msgField pairs a member pointer with the element name written in place of the
        // member's own name, e.g. value appears as "number".
        return std::make_tuple(msgField(&QRenamed::value, "number"), msgField(&QRenamed::text, "label"));
    }
};

inline constexpr Uuid IID_IfPtzMoveMsg{0x36E9A945, 0xC733, 0x4E77, {0xAC, 0x51, 0x15, 0x90, 0xF6, 0x90, 0x4C, 0xAC}};
// The identifiers at 165, 167 and 168 differ only in their last byte, so each names a distinct
// test interface.
inline constexpr Uuid IID_IfGetSchedulerTasks{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
// IfLoginCmd takes the real login command's identifier, IID_IfLoginCmd.
inline constexpr Uuid IID_IfSeekMsg{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};
inline constexpr Uuid IID_IfCountedCmd{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x03}};

// IfCountedCmd reuses the login request and response types under its own identifier, so it is a
// separate interface from IfLoginCmd.
KOV_MSG_INTERFACE(IfPtzMoveMsg, QPtzMove, IID_IfPtzMoveMsg)
KOV_CMD_INTERFACE(IfGetSchedulerTasks, QSchedulerTasksReq, QSchedulerTasksRes, IID_IfGetSchedulerTasks)
KOV_CMD_INTERFACE(IfLoginCmd, QLoginRequest, QLoginResponse, IID_IfLoginCmd)
KOV_CMD_INTERFACE(IfCountedCmd, QLoginRequest, QLoginResponse, IID_IfCountedCmd)

KOV_MSG_CLASS(QPtzMoveMsg, QPtzMove, IfPtzMoveMsg)
KOV_CMD_CLASS(QGetSchedulerTasks, QSchedulerTasksReq, QSchedulerTasksRes, IfGetSchedulerTasks)
KOV_CMD_CLASS(QLoginCmd, QLoginRequest, QLoginResponse, IfLoginCmd)

// An in-process message: the IfMsgBase operations and its own accessor only.
class IfSeekMsg : public IfMsgBase
{
public:
    // A reference to the namespace constant, so IID and IID_IfSeekMsg are the same object.
    static constexpr const Uuid& IID = IID_IfSeekMsg;
    // Returns a pointer into the message, so a caller can read or change the time in place.
    virtual qint64* time() = 0;

protected:
    // Protected and non-virtual, so code outside the derived classes cannot delete an object
    // through an IfSeekMsg pointer.
    ~IfSeekMsg() = default;
};

class QSeekMsg final : public QMsgBase<IfSeekMsg>
{
public:
    const char* name() override { return "SeekMsg"; }
    // The pointer stays valid only as long as this message lives.
    qint64* time() override { return &m_time; }

private:
    qint64 m_time = 0;
};

// Counts its live instances.
class QCountedCmd final : public QCmd<QLoginRequest, QLoginResponse, IfCountedCmd>
{
public:
    // Each construction and destruction adjusts the same counter, so alive equals the number of
    // objects that currently exist.
    QCountedCmd() { ++alive; }
    ~QCountedCmd() override { --alive; }
    const char* name() override { return "CountedCmd"; }

    // An inline static atomic: one counter shared by every translation unit and thread that
    // includes this header.
    static inline std::atomic<int> alive{0};
};

} // namespace msgtest
