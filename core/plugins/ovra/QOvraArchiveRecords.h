#pragma once

#include <QByteArray>
#include <QtGlobal>

// The records of the archive connections (on the server's port + 1) and of
// the map connection (on the port): their numbers, the fields that the
// client reads, and the builders of what it sends. Little-endian throughout;
// times travel as file times (100 ns ticks since 1601, local time).
namespace QOvraArchiveRecords {

// Archive connection.
constexpr quint32 kLogin = 20;           // to the server: login and password
constexpr quint32 kLoginReply = 21;      // from the server: the result at 28
constexpr quint32 kStart = 1000;         // to the server: i32 1, i32 0
constexpr quint32 kRefresh = 26;         // to the server: i32 0
constexpr quint32 kSeek = 1001;          // to the server
constexpr quint32 kGetFrames = 1003;     // to the server
constexpr quint32 kStreamSize = 44;      // to the server
constexpr quint32 kRange = 27;           // from the server: begin and end at 4 and 12
constexpr quint32 kSeekDone = 1002;      // from the server: the request id at 32
constexpr quint32 kFrame = 1004;         // from the server: 64-byte header, payload

// Map connection.
constexpr quint32 kMapLogin = 3;         // to the server: record 3 with the flags 0xC0
constexpr quint32 kMapLoginReply = 4;    // from the server: the result at 28
constexpr quint32 kMapStart = 15;        // to the server: the byte 1
constexpr quint32 kMapRequest = 16;      // to the server
constexpr quint32 kMapReply = 17;        // from the server: 56-byte header, three lists

constexpr quint8 kMapLoginFlags = 0xC0;

// The fixed parts that the client reads; shorter records are ignored.
constexpr int kLoginResultOffset = 28;
constexpr int kLoginReplyReadSize = 32;
constexpr int kRangeSize = 20;
constexpr int kSeekDoneSize = 36;

// The header of an archive frame (record 1004).
constexpr int kFrameHeaderSize = 64;
constexpr int kFrameCamera = 0;
constexpr int kFrameTime = 16;
constexpr int kFrameRequestId = 44;
constexpr int kFrameNumber = 48;
constexpr int kFrameKind = 52;
constexpr int kFrameLength = 56;

// Kinds of archive frames.
constexpr qint32 kKindKey = 1;
constexpr qint32 kKindDelta = 2;
constexpr qint32 kKindText = 3;

// The stream selector of a seek for stream index 0, 1, 2.
constexpr qint32 streamSelector(int streamIndex) { return streamIndex * 8; }

QByteArray startRecord();
QByteArray refreshRecord();
QByteArray seekRecord(qint64 fileTime, quint32 cameraMask, qint32 selector, qint32 requestId);
QByteArray getFramesRecord(qint32 count, qint32 requestId);
QByteArray mapLoginRecord(const QString& login, const QString& password);
QByteArray mapStartRecord();
QByteArray mapRequestRecord(qint64 beginFileTime, qint64 endFileTime);

} // namespace QOvraArchiveRecords
