/*
 * A blocking client for the simulator's TCP protocol, for tests. Each record is a little-endian
 * 32-bit type and length, followed by the payload; send builds one and read takes one apart. Reads
 * run on one io_context with a deadline: readExactly starts an async read and runs the context
 * until the deadline. After a timeout or error the link counts as ended, because the stream
 * position is lost. The static helpers build login records and read little-endian fields and
 * fixed-width text.
 */
#include "OvraTestLink.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstring>

namespace asio = boost::asio;
using asio::ip::tcp;

OvraTestLink::OvraTestLink(uint16_t port)
    : m_socket(m_io)
{
    boost::system::error_code error;
    // Connects to the loopback address only; on failure m_open is false.
    m_socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    m_open = !error;
}

void OvraTestLink::sendRaw(const Bytes& bytes)
{
    boost::system::error_code error;
    // Write errors are ignored; a broken link shows at the next read.
    asio::write(m_socket, asio::buffer(bytes), error);
}

void OvraTestLink::send(uint32_t type, const Bytes& payload)
{
    // For example, type 3 with a 61-byte payload goes out as 03 00 00 00 3D 00 00 00 followed by
    // the payload.
    Bytes frame = le32(type);
    const Bytes length = le32(uint32_t(payload.size()));
    frame.insert(frame.end(), length.begin(), length.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    sendRaw(frame);
}

bool OvraTestLink::readExactly(uint8_t* data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    if (m_ended)
        return false;
    bool done = false;
    boost::system::error_code result;
    // The handler writes done and result by reference, so it must finish running before this
    // function returns.
    asio::async_read(m_socket, asio::buffer(data, size), [&](const boost::system::error_code& error, size_t) {
        result = error;
        done = true;
    });
    // restart is needed because the previous run left the context stopped.
    m_io.restart();
    m_io.run_until(deadline);
    if (!done) {
        // Out of time: the stream position is lost, so the link is done with.
        m_socket.cancel();
        m_io.restart();
        m_io.run();
        m_ended = true;
        return false;
    }
    if (result) {
        m_ended = true;
        return false;
    }
    return true;
}

std::optional<OvraTestLink::Frame> OvraTestLink::read(std::chrono::milliseconds timeout)
{
    // One deadline covers both the header and the payload.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t header[8];
    if (!readExactly(header, sizeof header, deadline))
        return std::nullopt;
    const Bytes h(header, header + 8);
    Frame frame;
    frame.type = u32(h, 0);
    // A zero length skips the second read.
    frame.payload.resize(u32(h, 4));
    if (!frame.payload.empty() && !readExactly(frame.payload.data(), frame.payload.size(), deadline))
        return std::nullopt;
    return frame;
}

std::optional<OvraTestLink::Frame> OvraTestLink::readType(uint32_t type, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The time left is recomputed on each pass, and records of other types are discarded.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        std::optional<Frame> frame = read(left);
        if (!frame || frame->type == type)
            return frame;
    }
}

bool OvraTestLink::waitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Received bytes are thrown away; the loop reads until the peer closes or time runs out.
    uint8_t scratch[4096];
    for (;;) {
        bool done = false;
        boost::system::error_code result;
        m_socket.async_read_some(asio::buffer(scratch), [&](const boost::system::error_code& error, size_t) {
            result = error;
            done = true;
        });
        m_io.restart();
        m_io.run_until(deadline);
        if (!done) {
            m_socket.cancel();
            m_io.restart();
            m_io.run();
            return false;
        }
        if (result) {
            m_ended = true;
            // End of stream or a reset counts as closed; any other error returns false.
            return result == asio::error::eof || result == asio::error::connection_reset;
        }
    }
}

OvraTestLink::Bytes OvraTestLink::le32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

uint32_t OvraTestLink::u32(const Bytes& b, size_t offset)
{
    // A buffer too short for the field yields 0 instead of reading past its end.
    if (b.size() < offset + 4)
        return 0;
    return uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16
           | uint32_t(b[offset + 3]) << 24;
}

uint16_t OvraTestLink::u16(const Bytes& b, size_t offset)
{
    if (b.size() < offset + 2)
        return 0;
    return uint16_t(b[offset] | b[offset + 1] << 8);
}

std::string OvraTestLink::text(const Bytes& b, size_t offset, size_t width)
{
    std::string s;
    // Stops at a zero byte, after width bytes or at the end of the buffer.
    for (size_t i = offset; i < offset + width && i < b.size() && b[i] != 0; ++i)
        s += char(b[i]);
    return s;
}

OvraTestLink::Bytes OvraTestLink::loginRecord(const std::string& login, const std::string& password, uint8_t flags)
{
    Bytes b = eventLoginRecord(login, password);
    // The flags byte makes the main link's record 61 bytes.
    b.push_back(flags);
    return b;
}

OvraTestLink::Bytes OvraTestLink::eventLoginRecord(const std::string& login, const std::string& password)
{
    // 60 zeroed bytes hold the login at 0 and the password at 30, each cut to 28 bytes, so each
    // keeps at least two zero bytes after it.
    Bytes b(60, 0);
    std::memcpy(b.data(), login.data(), std::min<size_t>(28, login.size()));
    std::memcpy(b.data() + 30, password.data(), std::min<size_t>(28, password.size()));
    return b;
}
