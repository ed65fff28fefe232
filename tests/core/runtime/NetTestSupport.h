#pragma once

// Helpers of the network tests: a thread that runs a socket service, an
// observer that records what a message socket reports, and a raw TCP peer
// written with plain Boost.Asio that speaks the frames byte by byte.

#include "IfMsgServerObserver.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketObserver.h"
#include "QIfPtr.h"

#include <QtEndian>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

using namespace std::chrono_literals;
using boost::asio::ip::tcp;

constexpr auto kTimeout = 20s;

// A socket service run by its own thread, standing in for the network thread.
class NetThread
{
public:
    NetThread()
        : m_guard(m_context.get_executor())
        , m_thread([this] { m_context.run(); })
    {
    }

    ~NetThread() { stop(); }

    // Ends the thread; handlers still queued are destroyed with the service.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_guard.reset();
        m_context.stop();
        m_thread.join();
    }

    boost::asio::io_context& context() { return m_context; }

    // Runs `f` on the network thread and returns its result.
    template <class F>
    auto call(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        boost::asio::post(m_context, [&task] { task(); });
        if (result.wait_for(kTimeout) != std::future_status::ready)
            ADD_FAILURE() << "the network thread did not run the call";
        return result.get();
    }

    std::thread::id threadId() const { return m_thread.get_id(); }

private:
    boost::asio::io_context m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

struct Frame
{
    quint32 type;
    std::string payload;
    bool operator==(const Frame& other) const { return type == other.type && payload == other.payload; }
};

inline std::ostream& operator<<(std::ostream& out, const Frame& frame)
{
    return out << "{type " << frame.type << ", " << frame.payload.size() << " bytes}";
}

// The wire form of frames: type and length little-endian, then the payload.
inline std::string encode(const std::vector<Frame>& frames)
{
    std::string bytes;
    for (const Frame& frame : frames) {
        const quint32 header[2] = {qToLittleEndian(frame.type), qToLittleEndian(quint32(frame.payload.size()))};
        bytes.append(reinterpret_cast<const char*>(header), sizeof(header));
        bytes.append(frame.payload);
    }
    return bytes;
}

// Bytes that differ per frame and per position, so a lost or shifted byte shows.
inline std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 8)) & 0xff);
    return bytes;
}

// Records every callback of the sockets it observes, with the thread it came on.
class Recorder : public IfMsgSocketObserver, public IfMsgServerObserver
{
public:
    void onData(int socketId, quint32 type, const void* data, quint32 length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back({socketId, Frame{type, std::string(static_cast<const char*>(data), length)}});
        m_events.push_back("data " + std::to_string(socketId));
        m_threads.push_back(std::this_thread::get_id());
        if (onFrame)
            onFrame(socketId, type);
        m_changed.notify_all();
    }

    void onState(int socketId, int state) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.push_back({socketId, state});
        m_events.push_back("state " + std::to_string(socketId) + " " + std::to_string(state));
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }

    void onConnection(int serverId, IfMsgSocket* socket) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accepted.push_back({serverId, QIfPtr<IfMsgSocket>(socket)});
        m_events.push_back("connection " + std::to_string(serverId) + " " + std::to_string(socket->id()));
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }

    // Waits until `done` (called under the lock) holds.
    bool waitUntil(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kTimeout, done);
    }

    bool waitForFrames(size_t count)
    {
        return waitUntil([&] { return m_frames.size() >= count; });
    }
    bool waitForState(int state)
    {
        return waitUntil([&] {
            for (const auto& entry : m_states)
                if (entry.second == state)
                    return true;
            return false;
        });
    }
    bool waitForAccepted(size_t count)
    {
        return waitUntil([&] { return m_accepted.size() >= count; });
    }

    std::vector<Frame> frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Frame> result;
        for (const auto& entry : m_frames)
            result.push_back(entry.second);
        return result;
    }
    std::vector<std::pair<int, Frame>> framesWithIds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::vector<int> states()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> result;
        for (const auto& entry : m_states)
            result.push_back(entry.second);
        return result;
    }
    std::vector<std::pair<int, int>> statesWithIds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states;
    }
    // Every callback in order: "data <socket>", "state <id> <state>",
    // "connection <server> <socket>".
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    // Takes the accepted sockets out; release them on the network thread.
    std::vector<std::pair<int, QIfPtr<IfMsgSocket>>> takeAccepted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_accepted);
    }

    // Called on the network thread inside onData, under the recorder's lock.
    std::function<void(int socketId, quint32 type)> onFrame;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<int, Frame>> m_frames;
    std::vector<std::pair<int, int>> m_states;
    std::vector<std::pair<int, QIfPtr<IfMsgSocket>>> m_accepted;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// Runs the peer's own service until `done` or the time-out; cancels what is
// left when it runs out.
template <class Cancellable>
bool runUntil(boost::asio::io_context& context, Cancellable& pending, const bool& done,
              std::chrono::milliseconds timeout = kTimeout)
{
    context.restart();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (context.run_one_until(deadline) == 0 && context.stopped())
            break;
    }
    if (!done) {
        boost::system::error_code ignored;
        pending.cancel(ignored);
        context.restart();
        context.run();
    }
    return done;
}

// The far end of a message socket: a plain TCP endpoint on 127.0.0.1.
class RawPeer
{
public:
    RawPeer()
        : m_acceptor(m_context, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0))
        , m_socket(m_context)
    {
    }

    quint16 port() const { return m_acceptor.local_endpoint().port(); }

    bool accept(std::chrono::milliseconds timeout = kTimeout)
    {
        bool done = false;
        m_acceptor.async_accept(m_socket, [&](const boost::system::error_code& error) { done = !error; });
        const bool accepted = runUntil(m_context, m_acceptor, done, timeout);
        if (accepted)
            m_socket.set_option(tcp::no_delay(true));
        return accepted;
    }

    bool connect(quint16 port)
    {
        boost::system::error_code error;
        m_socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
        if (!error)
            m_socket.set_option(tcp::no_delay(true));
        return !error;
    }

    // Writes `bytes` in pieces of `piece` bytes, pausing between them so that
    // they leave as separate segments.
    void write(const std::string& bytes, size_t piece = std::string::npos,
               std::chrono::microseconds pause = std::chrono::microseconds(500))
    {
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min(piece, bytes.size() - at);
            boost::asio::write(m_socket, boost::asio::buffer(bytes.data() + at, n));
            at += n;
            if (at < bytes.size() && piece != std::string::npos)
                std::this_thread::sleep_for(pause);
        }
    }

    bool read(std::string* out, size_t n)
    {
        out->assign(n, '\0');
        bool done = false;
        boost::asio::async_read(m_socket, boost::asio::buffer(&(*out)[0], n),
                                [&](const boost::system::error_code& error, size_t) { done = !error; });
        return runUntil(m_context, m_socket, done);
    }

    bool readFrame(Frame* frame)
    {
        std::string header;
        if (!read(&header, 8))
            return false;
        quint32 fields[2];
        std::memcpy(fields, header.data(), 8);
        frame->type = qFromLittleEndian(fields[0]);
        return read(&frame->payload, qFromLittleEndian(fields[1]));
    }

    // True when the other end closed the connection (end of stream).
    bool readEof()
    {
        char byte;
        bool eof = false;
        bool done = false;
        m_socket.async_read_some(boost::asio::buffer(&byte, 1), [&](const boost::system::error_code& error, size_t) {
            eof = error == boost::asio::error::eof;
            done = true;
        });
        runUntil(m_context, m_socket, done);
        return eof;
    }

    void close()
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

    tcp::acceptor& acceptor() { return m_acceptor; }

private:
    boost::asio::io_context m_context;
    tcp::acceptor m_acceptor;
    tcp::socket m_socket;
};

// Polls `condition` until it holds or the time-out passes.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The keep-alive settings of a connected TCP socket, as the system holds them.
struct KeepAlive
{
    int on = -1;
    int idleSeconds = -1;
    int intervalSeconds = -1;
    int probes = -1;
    bool operator==(const KeepAlive& other) const
    {
        return on == other.on && idleSeconds == other.idleSeconds && intervalSeconds == other.intervalSeconds
            && probes == other.probes;
    }
};

inline std::ostream& operator<<(std::ostream& out, const KeepAlive& k)
{
    return out << "{on " << k.on << ", idle " << k.idleSeconds << " s, interval " << k.intervalSeconds
               << " s, " << k.probes << " probes}";
}

inline KeepAlive keepAliveOf(int fd)
{
    KeepAlive result;
    const auto read = [fd](int level, int name, int* value) {
        socklen_t size = sizeof(*value);
        if (getsockopt(fd, level, name, value, &size) != 0)
            *value = -2;
    };
    read(SOL_SOCKET, SO_KEEPALIVE, &result.on);
    read(IPPROTO_TCP, TCP_KEEPIDLE, &result.idleSeconds);
    read(IPPROTO_TCP, TCP_KEEPINTVL, &result.intervalSeconds);
    read(IPPROTO_TCP, TCP_KEEPCNT, &result.probes);
    return result;
}

// A port on 127.0.0.1 where nobody listens (just released).
inline quint16 closedPort()
{
    boost::asio::io_context context;
    tcp::acceptor acceptor(context, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

} // namespace nettest
