#pragma once

#include "MgmtLogEntry.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mgmtsim {

struct MgmtConfig;
class MgmtAnswerPace;
class MgmtByteReader;
class MgmtFileStore;
class MgmtFrameLog;
class MgmtSwitches;

// One client connection of the simulated server. It reads frames (32-bit
// type, 32-bit length, payload, little-endian), serves the commands that
// arrive in type 2 frames with one type 3 answer each under the command's
// request id, closes on "CloseConnectionMsg", and logs every frame both ways.
// Frames leave at the server's answer pace. Runs on the server's thread only.
class MgmtSession : public std::enable_shared_from_this<MgmtSession>
{
public:
    using RequestId = std::array<uint8_t, 16>;

    MgmtSession(boost::asio::ip::tcp::socket socket, int id, const MgmtConfig& config, MgmtFileStore& store,
                MgmtFrameLog& log, const MgmtAnswerPace& pace,
                const MgmtSwitches& switches);
    MgmtSession(const MgmtSession&) = delete;
    MgmtSession& operator=(const MgmtSession&) = delete;

    void start();
    void close(const std::string& reason);
    // Sends the answers held until released, in the order the commands came.
    void releaseAnswers();

private:
    struct Answer
    {
        int32_t result = 2;
        std::vector<uint8_t> body;
        std::string note;
    };
    struct HeldAnswer
    {
        RequestId id;
        std::string command;
        std::vector<uint8_t> payload;
    };
    struct KeptAnswer
    {
        RequestId id;
        std::string command;
        Answer result;
    };

    void readHeader();
    void readPayload(uint32_t type, uint32_t length);
    void handleFrame(uint32_t type, std::vector<uint8_t> payload);
    void handleMessage(MgmtLogEntry& entry);
    void handleCommand(MgmtLogEntry& entry);
    void handleResponse(MgmtLogEntry& entry);

    Answer login(MgmtByteReader& in, MgmtLogEntry& entry, size_t bodyOffset);
    Answer getFileList(MgmtByteReader& in);
    Answer getFile(MgmtByteReader& in);
    Answer saveFile(MgmtByteReader& in);

    void answer(const RequestId& id, const std::string& command, Answer result, bool holdable);
    void sendOwnCommand();
    void sendFrame(uint32_t type, std::vector<uint8_t> payload, MgmtLogEntry entry);
    void write();
    void onWritten(boost::system::error_code ec, size_t bytes);
    void fail(const std::string& reason);

    boost::asio::ip::tcp::socket m_socket;
    const int m_id;
    const MgmtConfig& m_config;
    MgmtFileStore& m_store;
    MgmtFrameLog& m_log;
    const MgmtAnswerPace& m_pace;
    const MgmtSwitches& m_switches;
    boost::asio::steady_timer m_paceTimer;

    std::array<uint8_t, 8> m_header{};
    std::vector<uint8_t> m_payload;
    std::deque<std::vector<uint8_t>> m_queue;
    size_t m_frontSent = 0; // bytes of the front frame already written
    bool m_writing = false;
    bool m_closing = false; // close once everything queued is written
    bool m_closed = false;

    bool m_loggedIn = false;
    bool m_admin = false;
    bool m_ownCommandSent = false;
    std::vector<HeldAnswer> m_held;
    std::map<RequestId, std::string> m_ownCommands; // request id -> type name
    std::vector<KeptAnswer> m_kept;                 // held until released
};

} // namespace mgmtsim
