#pragma once

#include "OvraSimLinkState.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace ovrasim {

class OvraSimSession;

// Receives what a session reads, on the server's thread.
class OvraSimSessionHandler
{
public:
    virtual ~OvraSimSessionHandler() = default;
    virtual void onRecord(OvraSimSession& session, uint32_t type, std::vector<uint8_t>& payload) = 0;
    // Called once, when the connection ended for whatever reason.
    virtual void onClosed(OvraSimSession& session) = 0;
};

// One accepted TCP connection cut into frames: a little-endian u32 type, a
// u32 length and the payload, in both directions. Lives on the server's
// thread; owned through shared pointers by the registry and its own pending
// operations.
class OvraSimSession : public std::enable_shared_from_this<OvraSimSession>
{
public:
    // Longer payloads are no record of this protocol; the connection is dropped.
    static constexpr uint32_t kMaxPayload = 1u << 20;

    OvraSimSession(boost::asio::ip::tcp::socket socket, int id, int link,
                   OvraSimSessionHandler& handler);
    OvraSimSession(const OvraSimSession&) = delete;
    OvraSimSession& operator=(const OvraSimSession&) = delete;

    void start();
    // Queues one frame; false once the connection has ended.
    bool send(uint32_t type, const std::vector<uint8_t>& payload);
    // Ends the connection from the server's side.
    void close();

    // How the frames queued from now on leave; frames queued before still
    // go out whole. Silent drops them; Cut writes the first one up to the
    // middle and nothing after it; Trickle writes them a byte a second.
    enum class Output { Normal, Silent, Cut, Trickle };
    void setOutput(Output output);
    Output output() const { return m_output; }

    int id() const { return m_id; }
    int link() const { return m_link; }
    bool isOpen() const { return !m_finished; }
    // Bytes queued and not yet written to the socket.
    size_t queuedBytes() const { return m_queuedBytes; }
    OvraSimLinkState& state() { return m_state; }
    const OvraSimLinkState& state() const { return m_state; }

private:
    void readHeader();
    void readPayload();
    void writeNext();
    void writeTrickleByte();
    void finish();

    boost::asio::ip::tcp::socket m_socket;
    int m_id;
    int m_link;
    OvraSimSessionHandler& m_handler;
    OvraSimLinkState m_state;
    std::array<uint8_t, 8> m_header{};
    uint32_t m_type = 0;
    std::vector<uint8_t> m_payload;
    std::deque<std::vector<uint8_t>> m_queue;
    size_t m_queuedBytes = 0;
    bool m_writing = false;
    bool m_finished = false;
    Output m_output = Output::Normal;
    // Frames at the head of the queue that still go out whole.
    size_t m_wholeFrames = 0;
    // Cut: the cut frame went out; nothing more is written.
    bool m_stalled = false;
    // Trickle: bytes of the front frame already written.
    size_t m_trickled = 0;
    boost::asio::steady_timer m_trickleTimer;
};

} // namespace ovrasim
