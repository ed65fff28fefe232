#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The records of the recording server's two links: their frame types, their
// sizes and the builders of the records that the client sends. Every record
// is little-endian and zero-filled where it has nothing to say.
namespace QOvraRecords {

// Records that the client sends.
constexpr quint32 kLogin = 3;          // link 0
constexpr quint32 kRequestName = 5;    // link 0
constexpr quint32 kStartSession = 11;  // link 0
constexpr quint32 kLiveMask = 13;      // link 0
constexpr quint32 kEventLogin = 20;    // link 1
constexpr quint32 kStreamSize = 44;    // link 0
constexpr quint32 kEventStart = 36;    // link 1
constexpr quint32 kEventStates = 41;   // link 1
constexpr quint32 kPtz = 24;           // link 1
// On the connections of direct streams and panorama pictures.
constexpr quint32 kVideoOn = 11;
constexpr quint32 kCameraMask = 13;
constexpr quint32 kDirectStream = 41;
constexpr quint32 kFrameRate = 45;

// Flag byte of record 3: the server connection's link 0, and a connection
// that only carries the video of one camera.
constexpr quint8 kLoginServer = 0x40;
constexpr quint8 kLoginStream = 0xC0;

// Commands of record 24.
constexpr quint16 kPtzPanoramaMove = 24;

// Records that the client reads.
constexpr quint32 kLoginReply = 4;     // link 0
constexpr quint32 kCamera = 6;         // link 0
constexpr quint32 kIoStates = 7;       // link 0
constexpr quint32 kInputName = 8;      // link 0
constexpr quint32 kOutputName = 9;     // link 0
constexpr quint32 kVideoFrame = 14;    // link 0
constexpr quint32 kAudioName = 30;     // link 0
constexpr quint32 kEventLoginReply = 21; // link 1
constexpr quint32 kEvent = 10;         // link 1
constexpr quint32 kAudio = 37;         // link 1
constexpr quint32 kServerState = 42;   // link 1
constexpr quint32 kCameraStates = 43;  // link 1

// Kinds of record 5.
constexpr quint8 kNameCamera = 1;
constexpr quint8 kNameInput = 2;
constexpr quint8 kNameOutput = 3;
constexpr quint8 kNameStates = 4;
constexpr quint8 kNameAudio = 5;

// Camera control records that the client sends.
constexpr quint32 kSetOutput = 22;     // link 1
constexpr quint32 kCameraQuality = 25; // link 0
constexpr quint32 kAudioRequest = 39;  // link 1
constexpr quint32 kCameraCodec = 42;   // link 0 (on link 1 the same number is the server state reply)

// Sizes of the records that the client reads; a longer payload is used up
// to this size, a shorter one reads as zero where it ends.
constexpr int kLoginReplySize = 68;
constexpr int kCameraSize = 35;
constexpr int kIoStatesSize = 8;
constexpr int kIoNameSize = 31;
constexpr int kAudioNameSize = 36;
constexpr int kEventSize = 12;
constexpr int kCameraStatesSize = 12;

// Field offsets of the login reply (records 4 and 21).
constexpr int kReplyLiveMask = 8;
constexpr int kReplyArchiveMask = 12;
constexpr int kReplyInputMask = 16;
constexpr int kReplyOutputMask = 20;
constexpr int kReplyResult = 28;
constexpr int kReplyAudioMask = 32;
constexpr int kReplyServerName = 36;
constexpr int kNameFieldSize = 30;
constexpr int kAudioNameFieldSize = 32;

// A fixed-size copy of a received payload: the first `size` bytes, zero
// where the payload ends earlier.
QByteArray fixedRecord(const void* data, quint32 length, int size);

quint32 readU32(const QByteArray& record, int offset);
qint32 readI32(const QByteArray& record, int offset);

// Record 3 (with the flag byte, 0x40 for link 0) and record 20: login and
// password, one character per byte (Latin-1, "?" for others), at most 28
// characters each.
QByteArray loginRecord(const QString& login, const QString& password, quint8 flags = kLoginServer);
QByteArray eventLoginRecord(const QString& login, const QString& password);

QByteArray nameRequestRecord(quint8 kind, quint8 index);
QByteArray u32Record(quint32 value);
// Record 41: the value and two zero words.
QByteArray eventStatesRecord(quint32 value);
// Record 44: camera, width, height and 32 zero bytes.
QByteArray streamSizeRecord(int camera, int width, int height);

// Record 24: camera, command and six parameters, 52 bytes.
QByteArray ptzRecord(int camera, int command, double p0 = 0.0, double p1 = 0.0, double p2 = 0.0, double p3 = 0.0,
                     double p4 = 0.0, double p5 = 0.0);
// Record 41 of a direct stream connection: camera, 1 and two zero words.
QByteArray directStreamRecord(int camera);
// Record 45: camera, frames per second and two zero words.
QByteArray frameRateRecord(int camera, int framesPerSecond);

// Checks a received video frame record (14): the 21-byte header, the whole
// payload that it announces, and a channel below 32. True with the channel.
bool checkVideoFrameRecord(const void* data, quint32 length, int* channel);

// The status text of a login result; a null string for results it does not know.
QString loginResultText(qint32 result);
// The login result of a login reply (records 4 and 21, and record 4 of the
// connections that carry one camera's video). False for a reply shorter than
// its record: its fields cannot be trusted, so it is a failed login and not
// a zero-filled success.
bool readLoginResult(const void* data, quint32 length, qint32* result);
// The status text of a login reply too short to be one.
QString invalidLoginReplyText();

// Record 22: the output index and 1 for on, 0 for off.
QByteArray setOutputRecord(quint8 output, bool on);
// Record 25: camera, key quality, delta quality and the frame rate of the
// camera's stream on link 0.
QByteArray cameraQualityRecord(int camera, int keyQuality, int deltaQuality, int frameRate);
// Record 42: camera, codec number and two zero words.
QByteArray cameraCodecRecord(int camera, int codec);
// Record 39: the audio channel's bit (1 shifted left by its index) and two
// zero words.
QByteArray audioRequestRecord(int channel);

} // namespace QOvraRecords
