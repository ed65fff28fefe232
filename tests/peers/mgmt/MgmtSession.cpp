/*
 * Serves one client connection on the server's thread. readHeader, readPayload and handleFrame
 * loop over frames, each an 8-byte header of type and length, little-endian, then its payload,
 * dispatched by type and logged before any answer. Answers from login, getFileList, getFile and
 * saveFile are sent, held in m_held until config.holdAnswers are there, or kept in m_kept until
 * releaseAnswers. sendFrame queues frames that write and onWritten drain one at a time at the pace
 * set. Every async handler holds a shared pointer that keeps the session alive.
 */
#include "MgmtSession.h"

#include "MgmtAnswerPace.h"
#include "MgmtByteReader.h"
#include "MgmtByteWriter.h"
#include "MgmtClassId.h"
#include "MgmtCompression.h"
#include "MgmtConfig.h"
#include "MgmtFileStore.h"
#include "MgmtFrameLog.h"
#include "MgmtRecords.h"
#include "MgmtSwitches.h"
#include "MgmtText.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstring>
#include <random>

namespace asio = boost::asio;

namespace mgmtsim {

namespace {

// Frame types as they appear in the first header field.
constexpr uint32_t kMessageFrame = 1;
constexpr uint32_t kCommandFrame = 2;
constexpr uint32_t kResponseFrame = 3;

// Result codes of type 3 frames; a success carries the response record, a failure the code as
// text.
constexpr int32_t kSucceeded = 1;
constexpr int32_t kFailed = 2;

// Reads 4 bytes little-endian: 01 00 00 00 gives 1.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Two lower-case hex digits per byte, high nibble first, as request ids appear in the log.
std::string hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
    return text;
}

// A name from the wire as it may appear in a log line.
std::string printable(const std::string& name)
{
    // Control characters become '?' so a name from the wire cannot break the one-line log text.
    std::string text = name;
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return "\"" + text + "\"";
}

// A random (version 4) UUID in RFC 4122 byte order.
MgmtSession::RequestId newRequestId()
{
    // One generator per thread, seeded once.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    MgmtSession::RequestId id;
    for (size_t i = 0; i < id.size(); i += 8) {
        const uint64_t bits = generator();
        std::memcpy(id.data() + i, &bits, 8);
    }
    // Sets the version nibble of byte 6 to 4 and the top two bits of byte 8 to 10; all other bits
    // stay random.
    id[6] = uint8_t((id[6] & 0x0F) | 0x40);
    id[8] = uint8_t((id[8] & 0x3F) | 0x80);
    return id;
}

} // namespace

// The pace timer uses the socket's executor, so its handlers run on the same thread as the
// socket's.
MgmtSession::MgmtSession(asio::ip::tcp::socket socket, int id, const MgmtConfig& config, MgmtFileStore& store,
                         MgmtFrameLog& log, const MgmtAnswerPace& pace,
                         const MgmtSwitches& switches)
    : m_socket(std::move(socket))
    , m_id(id)
    , m_config(config)
    , m_store(store)
    , m_log(log)
    , m_pace(pace)
    , m_switches(switches)
    , m_paceTimer(m_socket.get_executor())
{
}

void MgmtSession::start()
{
    MgmtLogEntry entry;
    entry.event = MgmtLogEntry::Event::Connected;
    entry.connection = m_id;
    // The connection is logged before the first read so its entry precedes all its frames.
    m_log.add(entry);
    readHeader();
}

void MgmtSession::close(const std::string& reason)
{
    // close can be reached from stop, a CloseConnectionMsg or a failing read or write; only the
    // first call acts.
    if (m_closed)
        return;
    m_closed = true;
    boost::system::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    // Cancelling the timer ends a trickle pause, whose handler then clears m_writing; clearing
    // held and kept answers drops what nobody can receive.
    m_paceTimer.cancel();
    m_held.clear();
    m_kept.clear();

    MgmtLogEntry entry;
    entry.event = MgmtLogEntry::Event::Closed;
    entry.connection = m_id;
    entry.note = reason;
    m_log.add(entry);
}

void MgmtSession::fail(const std::string& reason)
{
    // After our own close the aborted operations end up here: nothing to do.
    if (!m_closed)
        close(reason);
}

void MgmtSession::readHeader()
{
    // m_closing stops reading after a CloseConnectionMsg, so nothing new arrives while the queue
    // drains.
    if (m_closed || m_closing)
        return;
    auto self = shared_from_this();
    asio::async_read(m_socket, asio::buffer(m_header), [this, self](boost::system::error_code ec, size_t) {
        if (ec) {
            fail(ec == asio::error::eof ? "the client closed the connection" : "read failed: " + ec.message());
            return;
        }
        const uint32_t type = le32(m_header.data());
        const uint32_t length = le32(m_header.data() + 4);
        // The length is checked before the buffer is resized, so a client cannot make the server
        // allocate more than maxPayload.
        if (length > m_config.maxPayload) {
            close("a frame of type " + std::to_string(type) + " announces " + std::to_string(length)
                  + " bytes, more than " + std::to_string(m_config.maxPayload));
            return;
        }
        readPayload(type, length);
    });
}

void MgmtSession::readPayload(uint32_t type, uint32_t length)
{
    m_payload.resize(length);
    // An empty payload needs no read and is handled at once.
    if (length == 0) {
        handleFrame(type, {});
        readHeader();
        return;
    }
    auto self = shared_from_this();
    asio::async_read(m_socket, asio::buffer(m_payload), [this, self, type](boost::system::error_code ec, size_t) {
        if (ec) {
            fail(ec == asio::error::eof ? "the client closed the connection inside a frame"
                                        : "read failed: " + ec.message());
            return;
        }
        // The payload is moved out; clear leaves a valid empty buffer for the next frame.
        handleFrame(type, std::move(m_payload));
        m_payload.clear();
        readHeader();
    });
}

void MgmtSession::handleFrame(uint32_t type, std::vector<uint8_t> payload)
{
    MgmtLogEntry entry;
    entry.event = MgmtLogEntry::Event::Received;
    entry.connection = m_id;
    entry.type = type;
    entry.payload = std::move(payload);
    switch (type) {
    case kMessageFrame:
        handleMessage(entry);
        break;
    case kCommandFrame:
        handleCommand(entry);
        break;
    case kResponseFrame:
        handleResponse(entry);
        break;
    default:
        entry.note = "unknown frame type, ignored";
        m_log.add(entry);
        break;
    }
}

// Type 1: class id (16), n (4), object name (n), the message's body.
void MgmtSession::handleMessage(MgmtLogEntry& entry)
{
    const std::vector<uint8_t>& p = entry.payload;
    // 16 bytes of class id and a 4-byte name length at the least.
    if (p.size() < 20) {
        entry.note = "too short for a message, dropped";
        m_log.add(entry);
        return;
    }
    MgmtClassId classId;
    std::copy(p.begin(), p.begin() + 16, classId.bytes.begin());
    const uint32_t n = le32(p.data() + 16);
    entry.classId = classId.text();
    entry.command = classId.typeName();
    // Compared with the bytes left rather than adding n to 20, so a length near 2^32 cannot wrap
    // around.
    if (n > p.size() - 20) {
        entry.note = "object name runs past the end, dropped";
        m_log.add(entry);
        return;
    }
    entry.objectName.assign(p.begin() + 20, p.begin() + 20 + n);
    const size_t bodySize = p.size() - 20 - n;

    // CloseConnectionMsg is the only message acted on, and only with an empty body.
    if (classId != kCloseConnectionMsg) {
        entry.note = "no such message type, dropped";
        m_log.add(entry);
        return;
    }
    if (bodySize != 0) {
        entry.note = "malformed body, dropped";
        m_log.add(entry);
        return;
    }
    entry.note = "closing the connection";
    m_log.add(entry);
    // write closes the connection once the queue is empty, so answers already queued still go out
    // first.
    m_closing = true;
    write();
}

// Type 2: request id (16), class id (16), n (4), object name (n), the request.
void MgmtSession::handleCommand(MgmtLogEntry& entry)
{
    const std::vector<uint8_t>& p = entry.payload;
    if (p.size() < 36) {
        entry.note = "too short for a command, dropped";
        m_log.add(entry);
        return;
    }
    RequestId id;
    std::copy(p.begin(), p.begin() + 16, id.begin());
    MgmtClassId classId;
    std::copy(p.begin() + 16, p.begin() + 32, classId.bytes.begin());
    const uint32_t n = le32(p.data() + 32);
    entry.requestId = hex(id.data(), id.size());
    entry.classId = classId.text();
    entry.command = classId.typeName();
    // Same test as for messages: n against the bytes left after the 36-byte head.
    if (n > p.size() - 36) {
        entry.note = "object name runs past the end, dropped";
        m_log.add(entry);
        return;
    }
    entry.objectName.assign(p.begin() + 36, p.begin() + 36 + n);
    const size_t bodyOffset = 36 + size_t(n);
    // The reader sees the request body only, so record offsets such as the password's count from
    // bodyOffset.
    MgmtByteReader in(p.data() + bodyOffset, p.size() - bodyOffset);

    Answer result;
    // File commands need an accepted login on this connection; a login is handled in every state.
    const bool fileCommand = classId == kGetFileList || classId == kGetFile || classId == kSaveFile;
    if (classId == kLoginCmd) {
        result = login(in, entry, bodyOffset);
    } else if (fileCommand && !m_loggedIn) {
        result.note = "refused: not logged in";
    } else if (classId == kGetFileList) {
        result = getFileList(in);
    } else if (classId == kGetFile) {
        result = getFile(in);
    } else if (classId == kSaveFile) {
        result = saveFile(in);
    } else {
        result.note = "no such command type";
    }

    // hold collects answers for sending newest first; keep waits for releaseAnswers and wins when
    // both apply, since kept answers are later sent with holding off.
    const bool hold = fileCommand && m_config.holdAnswers >= 2;
    // While answers wait to be released, later ones wait behind them.
    const bool keep = fileCommand && (m_switches.holdAnswers() || !m_kept.empty());
    entry.note = result.note + (keep ? "; answer held until released" : hold ? "; answer held" : "");
    // The command is logged before its answer, so its Received entry precedes the Sent one.
    m_log.add(entry);
    // Only the first accepted login of the connection triggers the own command, which goes out
    // after the login's answer.
    const bool sendOwn = classId == kLoginCmd && result.result == kSucceeded && m_config.commandAfterLogin
        && !m_ownCommandSent;
    if (keep)
        m_kept.push_back({id, entry.command, std::move(result)});
    else
        answer(id, entry.command, std::move(result), hold);
    if (sendOwn)
        sendOwnCommand();
}

// Type 3: request id (16), result (4), then the response or nothing of use.
void MgmtSession::handleResponse(MgmtLogEntry& entry)
{
    const std::vector<uint8_t>& p = entry.payload;
    if (p.size() < 20) {
        entry.note = "too short for a response, ignored";
        m_log.add(entry);
        return;
    }
    RequestId id;
    std::copy(p.begin(), p.begin() + 16, id.begin());
    entry.requestId = hex(id.data(), id.size());
    entry.result = static_cast<int32_t>(le32(p.data() + 16));

    // A response either ends a held or kept answer, whose command the client gave up, or answers
    // our own command; they are checked in that order.
    const auto held = std::find_if(m_held.begin(), m_held.end(), [&](const HeldAnswer& a) { return a.id == id; });
    const auto own = m_ownCommands.find(id);
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptAnswer& a) { return a.id == id; });
    if (held != m_held.end()) {
        entry.command = held->command;
        entry.note = "the client gave up on this command; its answer is dropped";
        m_held.erase(held);
    } else if (kept != m_kept.end()) {
        entry.command = kept->command;
        entry.note = "the client gave up on this command; its answer is dropped";
        m_kept.erase(kept);
    } else if (own != m_ownCommands.end()) {
        entry.command = own->second;
        entry.note = "answer to our own command";
        m_ownCommands.erase(own);
    } else {
        entry.note = "not pending, ignored";
    }
    m_log.add(entry);
}

MgmtSession::Answer MgmtSession::login(MgmtByteReader& in, MgmtLogEntry& entry, size_t bodyOffset)
{
    MgmtLoginRequest request;
    // Readable means the record parsed and nothing trails it.
    const bool readable = request.read(in) && in.atEnd();

    // The log keeps the frame, but never the password: its UTF-16 units
    // become '*'; a request too broken to find it loses its whole body.
    std::vector<uint8_t>& p = entry.payload;
    if (readable) {
        // Each 2-byte unit becomes '*' and 0: a password "ab" overwrites 4 bytes starting at
        // bodyOffset + passwordOffset.
        for (size_t i = 0; i < request.passwordBytes; i += 2) {
            p[bodyOffset + request.passwordOffset + i] = '*';
            p[bodyOffset + request.passwordOffset + i + 1] = 0;
        }
    } else {
        std::fill(p.begin() + static_cast<std::ptrdiff_t>(bodyOffset), p.end(), uint8_t('*'));
    }

    Answer result;
    if (!readable) {
        result.note = "refused: malformed request";
        return result;
    }
    std::string login;
    std::string password;
    // A name or password that fails to convert to UTF-8 counts as an unknown login.
    const bool known = MgmtText::toUtf8(request.login, &login) && MgmtText::toUtf8(request.password, &password)
        && login == m_config.login && password == m_config.password;
    if (m_switches.refuseLogin() || !known) {
        // A refused login also logs out a connection that was logged in before.
        m_loggedIn = false;
        m_admin = false;
        result.note = "login " + printable(login) + " refused";
        return result;
    }
    m_loggedIn = true;
    m_admin = m_switches.admin();
    result.result = kSucceeded;
    // An accepted login answers one byte, 1 for admin and 0 otherwise.
    result.body = {uint8_t(m_admin ? 1 : 0)};
    result.note = "login " + printable(login) + " accepted" + (m_admin ? ", admin" : "");
    return result;
}

MgmtSession::Answer MgmtSession::getFileList(MgmtByteReader& in)
{
    Answer result;
    // The request body must be empty.
    if (!in.atEnd()) {
        result.note = "refused: malformed request";
        return result;
    }
    MgmtGetFileListResponse response;
    for (const auto& file : m_store.list()) {
        MgmtFileInfo info;
        std::u16string name;
        // A name that fails to convert is left out of both lists, keeping them parallel.
        if (!MgmtText::toUtf16(file.id, &name) || !MgmtText::toUtf16(file.dir, &info.dir))
            continue;
        // list() leaves out files over INT32_MAX, so the cast keeps the size.
        info.size = static_cast<int32_t>(file.size);
        info.date = file.date;
        response.nameList.push_back(std::move(name));
        response.infoList.push_back(std::move(info));
    }
    // Extra files are appended after the store's files, not merged, so an id found in both is
    // listed twice.
    for (const auto& file : m_switches.extraFiles()) {
        MgmtFileInfo info;
        std::u16string name;
        if (!MgmtText::toUtf16(file.id, &name) || !MgmtText::toUtf16(file.dir, &info.dir))
            continue;
        info.size = static_cast<int32_t>(file.contents.size());
        info.date = file.date;
        response.nameList.push_back(std::move(name));
        response.infoList.push_back(std::move(info));
    }
    // Only the info list is shortened; the note still counts every name.
    const bool dropInfo = m_switches.dropLastFileInfo() && !response.infoList.empty();
    if (dropInfo)
        response.infoList.pop_back();
    // binarySize matches what write produces, so the body is allocated once.
    result.body.reserve(response.binarySize());
    MgmtByteWriter out(&result.body);
    response.write(out);
    result.result = kSucceeded;
    result.note = std::to_string(response.nameList.size()) + " files"
        + (dropInfo ? ", the last one without its info entry" : "");
    return result;
}

MgmtSession::Answer MgmtSession::getFile(MgmtByteReader& in)
{
    Answer result;
    MgmtGetFileRequest request;
    std::string id;
    if (!request.read(in) || !in.atEnd()) {
        result.note = "refused: malformed request";
        return result;
    }
    if (!MgmtText::toUtf8(request.fileId, &id)) {
        result.note = "refused: file id is not valid text";
        return result;
    }
    // The Fail fault is tested first, so it also answers ids that do not exist.
    const auto fault = m_switches.getFileFault(id);
    if (fault == MgmtSwitches::GetFileFault::Fail) {
        result.note = "refused: told to fail " + printable(id);
        return result;
    }
    std::string dir;
    std::vector<uint8_t> contents;
    // An extra file with the id shadows a store file of the same id.
    if (auto extra = m_switches.extraFile(id)) {
        dir = std::move(extra->dir);
        contents = std::move(extra->contents);
    } else {
        // The store refuses a file larger than maxPayload before reading it.
        const auto status = m_store.read(id, m_config.maxPayload, &dir, &contents);
        if (status != MgmtFileStore::Status::Ok) {
            result.note = std::string("refused: ") + MgmtFileStore::statusText(status) + " " + printable(id);
            return result;
        }
    }
    MgmtGetFileResponse response;
    MgmtText::toUtf16(dir, &response.dir);
    response.contents = MgmtCompression::compress(contents);
    // The first 4 bytes of the block are its length header; 7F FF FF FF read big-endian is
    // 2147483647.
    if (fault == MgmtSwitches::GetFileFault::HugeBlock && response.contents.size() >= 4) {
        // The length header of the block claims far more than it holds.
        response.contents[0] = 0x7F;
        response.contents[1] = response.contents[2] = response.contents[3] = 0xFF;
    }
    result.body.reserve(response.binarySize());
    MgmtByteWriter out(&result.body);
    response.write(out);
    result.result = kSucceeded;
    result.note = "sent " + printable(id) + " from " + printable(dir) + ", " + std::to_string(contents.size())
        + " bytes" + (fault == MgmtSwitches::GetFileFault::HugeBlock ? " in a block claiming 2147483647" : "");
    return result;
}

MgmtSession::Answer MgmtSession::saveFile(MgmtByteReader& in)
{
    Answer result;
    MgmtSaveFileRequest request;
    std::string id;
    std::string dir;
    if (!request.read(in) || !in.atEnd()) {
        result.note = "refused: malformed request";
        return result;
    }
    // Admin is checked before the names are converted.
    if (!m_admin) {
        result.note = "refused: not an administrator";
        return result;
    }
    if (!MgmtText::toUtf8(request.fileId, &id) || !MgmtText::toUtf8(request.fileInfo.dir, &dir)) {
        result.note = "refused: name is not valid text";
        return result;
    }
    MgmtFileStore::Status status;
    // A deletion uses only the file id; the dir and contents sent are not used.
    if (request.isDeletion()) {
        status = m_store.remove(id);
        result.note = "deleted " + printable(id);
    } else {
        std::vector<uint8_t> contents;
        // The uncompressed size is capped at maxPayload.
        if (!MgmtCompression::uncompress(request.contents, m_config.maxPayload, &contents)) {
            result.note = "refused: contents are no compressed block";
            return result;
        }
        status = m_store.write(id, dir, contents, request.fileInfo.date);
        result.note = "stored " + printable(id) + " in " + printable(dir) + ", " + std::to_string(contents.size())
            + " bytes";
        // A size field that disagrees with the contents is only noted, not refused.
        if (int64_t(contents.size()) != request.fileInfo.size)
            result.note += " (its size field says " + std::to_string(request.fileInfo.size) + ")";
    }
    if (status != MgmtFileStore::Status::Ok) {
        result.note = std::string("refused: ") + MgmtFileStore::statusText(status) + " " + printable(id)
            + (request.isDeletion() ? "" : " in " + printable(dir));
        return result;
    }
    result.result = kSucceeded;
    return result;
}

void MgmtSession::answer(const RequestId& id, const std::string& command, Answer result, bool holdable)
{
    // A failure carries the result code as decimal text.
    if (result.result != kSucceeded)
        result.body = {uint8_t('0' + kFailed)};
    MgmtLogEntry entry;
    entry.requestId = hex(id.data(), id.size());
    entry.command = command;
    entry.result = result.result;
    // The payload is 16 bytes of id, 4 of result and the body; if that exceeds maxPayload the
    // answer becomes a failure. With maxPayload 100, a body of 81 bytes gives 101 and fails.
    if (20 + result.body.size() > m_config.maxPayload) {
        entry.result = kFailed;
        result.body = {uint8_t('0' + kFailed)};
        entry.note = "answer too large, failed instead";
    }
    std::vector<uint8_t> payload;
    payload.reserve(20 + result.body.size());
    MgmtByteWriter out(&payload);
    out.bytes(id.data(), id.size());
    out.i32(entry.result);
    out.bytes(result.body);

    if (!holdable) {
        sendFrame(kResponseFrame, std::move(payload), std::move(entry));
        return;
    }
    // With holdAnswers 3, answers A, B and C wait here and then go out as C, B, A, each logged
    // "out of order".
    m_held.push_back({id, command, std::move(payload)});
    if (m_held.size() < m_config.holdAnswers)
        return;
    std::vector<HeldAnswer> held;
    held.swap(m_held);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        MgmtLogEntry sent;
        sent.requestId = hex(it->id.data(), it->id.size());
        sent.command = it->command;
        // The result is read back from bytes 16 to 19 of the stored payload, where i32 wrote it.
        sent.result = static_cast<int32_t>(le32(it->payload.data() + 16));
        sent.note = "out of order";
        sendFrame(kResponseFrame, std::move(it->payload), std::move(sent));
    }
}

void MgmtSession::releaseAnswers()
{
    std::vector<KeptAnswer> kept;
    // Swapping empties m_kept before sending, so later commands are no longer held behind these
    // answers.
    kept.swap(m_kept);
    for (auto& item : kept)
        answer(item.id, item.command, std::move(item.result), false);
}

void MgmtSession::sendOwnCommand()
{
    m_ownCommandSent = true;
    const RequestId id = newRequestId();
    const MgmtClassId& classId = m_config.commandClassId;
    // A class id without a known type name is named by its text form.
    const std::string name = classId.typeName().empty() ? classId.text() : classId.typeName();
    // Recorded so a later type 3 frame with this id is matched in handleResponse.
    m_ownCommands[id] = name;

    std::vector<uint8_t> payload;
    payload.reserve(36 + m_config.commandRequest.size());
    MgmtByteWriter out(&payload);
    out.bytes(id.data(), id.size());
    out.bytes(classId.bytes.data(), classId.bytes.size());
    // A name length of 0: the own command has an empty object name.
    out.u32(0);
    out.bytes(m_config.commandRequest);

    MgmtLogEntry entry;
    entry.requestId = hex(id.data(), id.size());
    entry.classId = classId.text();
    entry.command = name;
    entry.note = "our own command";
    sendFrame(kCommandFrame, std::move(payload), std::move(entry));
}

void MgmtSession::sendFrame(uint32_t type, std::vector<uint8_t> payload, MgmtLogEntry entry)
{
    // After close nothing is logged or sent.
    if (m_closed)
        return;
    std::vector<uint8_t> frame;
    frame.reserve(8 + payload.size());
    MgmtByteWriter out(&frame);
    out.u32(type);
    out.u32(static_cast<uint32_t>(payload.size()));
    out.bytes(payload);

    // In silent mode the frame is logged as withheld and dropped, never queued, so switching the
    // pace back later does not send it.
    const bool silent = m_pace.mode() == MgmtAnswerPace::Mode::Silent;
    entry.event = silent ? MgmtLogEntry::Event::Withheld : MgmtLogEntry::Event::Sent;
    entry.connection = m_id;
    entry.type = type;
    entry.payload = std::move(payload);
    m_log.add(std::move(entry));
    if (silent)
        return;

    m_queue.push_back(std::move(frame));
    // write starts draining unless a write is already in flight.
    write();
}

void MgmtSession::write()
{
    // m_writing keeps at most one write or pace wait in flight.
    if (m_closed || m_writing)
        return;
    // With m_closing, the close waits until every queued answer is out.
    if (m_queue.empty()) {
        if (m_closing)
            close("CloseConnectionMsg");
        return;
    }
    m_writing = true;
    auto self = shared_from_this();
    const std::vector<uint8_t>& front = m_queue.front();
    // m_frontSent lets a frame begun in one mode go on from the same byte in the other.
    if (m_pace.mode() != MgmtAnswerPace::Mode::Trickle) {
        asio::async_write(m_socket, asio::buffer(front.data() + m_frontSent, front.size() - m_frontSent),
                          [this, self](boost::system::error_code ec, size_t bytes) { onWritten(ec, bytes); });
        return;
    }
    // One byte, after the pause.
    m_paceTimer.expires_after(m_pace.byteInterval());
    m_paceTimer.async_wait([this, self](boost::system::error_code ec) {
        // A cancelled timer or a closed session ends the chain, and m_writing is cleared so a
        // later write can start.
        if (ec || m_closed) {
            m_writing = false;
            return;
        }
        const std::vector<uint8_t>& frame = m_queue.front();
        asio::async_write(m_socket, asio::buffer(frame.data() + m_frontSent, 1),
                          [this, self](boost::system::error_code ec, size_t bytes) { onWritten(ec, bytes); });
    });
}

void MgmtSession::onWritten(boost::system::error_code ec, size_t bytes)
{
    m_writing = false;
    if (ec) {
        fail("write failed: " + ec.message());
        return;
    }
    m_frontSent += bytes;
    // The front frame leaves the queue only once all its bytes are out.
    if (m_frontSent >= m_queue.front().size()) {
        m_queue.pop_front();
        m_frontSent = 0;
    }
    write();
}

} // namespace mgmtsim
