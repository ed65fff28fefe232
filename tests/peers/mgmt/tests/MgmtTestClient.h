/*
 * Builds and reads the management protocol's frames by hand for tests. Build appends little-endian
 * fields to a byte vector, and Parse reads them back with a failure flag that stays set.
 * commandPayload lays out the body of a type 2 command. TestClient connects to a loopback port,
 * writes each frame as type, payload length and payload, and reads frames back with a timeout per
 * read by running its own io_context. Frame splits a received payload into the 16-byte request id,
 * the result word at offset 16 and the body after it.
 */
#pragma once

// A raw client for the simulated management server: frames are written and
// parsed here by hand, independently of the server's own codecs, so that
// the tests check the bytes themselves.

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using RequestId = std::array<uint8_t, 16>;

// Little-endian building of payloads.
struct Build
{
    Bytes bytes;

    Build& u8(uint8_t v) { bytes.push_back(v); return *this; }
    Build& u32(uint32_t v)
    {
        // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
        for (int s = 0; s < 32; s += 8)
            bytes.push_back(uint8_t(v >> s));
        return *this;
    }
    // Low 32 bits first, then the high 32; -1 becomes eight 0xFF bytes.
    Build& i64(int64_t v) { u32(uint32_t(uint64_t(v))); return u32(uint32_t(uint64_t(v) >> 32)); }
    Build& raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
    Build& raw(const RequestId& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
    // A character count, then two bytes per character with the second byte zero: "ab" becomes 02
    // 00 00 00 61 00 62 00.
    Build& text(const std::string& latin1)
    {
        u32(uint32_t(latin1.size()));
        for (char c : latin1)
            u8(uint8_t(c)).u8(0);
        return *this;
    }
    Build& byteArray(const Bytes& b) { return u32(uint32_t(b.size())).raw(b); }
    // Returns a copy of the built bytes, so a Build chain can be passed or returned wherever Bytes
    // is expected.
    operator Bytes() const { return bytes; }
};

// Little-endian reading of payloads; a short read fails the current test.
struct Parse
{
    const Bytes& bytes;
    size_t pos = 0;
    bool ok = true;

    // Once a read runs short, ok stays false, so every later read fails as well and atEnd reports
    // false. pos never passes the end, because reads only advance after need succeeds.
    bool need(size_t n)
    {
        ok = ok && bytes.size() - pos >= n;
        return ok;
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        uint32_t v = 0;
        // Assembles the value from the highest byte down, so 04 03 02 01 at pos reads as
        // 0x01020304.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | bytes[pos + size_t(i)];
        pos += 4;
        return v;
    }
    int64_t i64()
    {
        const uint64_t low = u32();
        return int64_t(uint64_t(u32()) << 32 | low);
    }
    std::string text()
    {
        const uint32_t n = u32();
        std::string s;
        // Keeps the first byte of each two-byte character. A short payload ends the string early
        // and leaves ok false.
        for (uint32_t i = 0; i < n && need(2); ++i, pos += 2)
            s += char(bytes[pos]);
        return s;
    }
    Bytes byteArray()
    {
        const uint32_t n = u32();
        if (!need(n))
            return {};
        Bytes b(bytes.begin() + long(pos), bytes.begin() + long(pos + n));
        pos += n;
        return b;
    }
    bool atEnd() const { return ok && pos == bytes.size(); }
};

// The class ids of the five types as they travel (GUID in memory layout).
inline const Bytes kIdCloseConnectionMsg{0x8E, 0x8E, 0x2A, 0x41, 0xE1, 0x31, 0x53, 0x42,
                                         0x88, 0x46, 0x98, 0x0B, 0x84, 0x0A, 0x40, 0xBD};
inline const Bytes kIdLoginCmd{0x3C, 0x0D, 0x64, 0xBA, 0x13, 0x03, 0x33, 0x49,
                               0xB2, 0x89, 0x5B, 0x6B, 0x64, 0xE2, 0x91, 0x5F};
inline const Bytes kIdGetFileList{0x5B, 0xA4, 0x3B, 0xCF, 0xCF, 0xBC, 0x25, 0x41,
                                  0xB0, 0xAE, 0x7E, 0x35, 0x08, 0x93, 0x9C, 0xCD};
inline const Bytes kIdGetFile{0xF5, 0xD5, 0x0E, 0xDA, 0xB9, 0x51, 0x80, 0x43,
                              0x80, 0x9B, 0x41, 0xBC, 0x67, 0x4C, 0x54, 0xE1};
inline const Bytes kIdSaveFile{0xA1, 0x54, 0x0F, 0xF1, 0x61, 0x16, 0xFC, 0x4B,
                               0x8B, 0xFC, 0x8C, 0x9B, 0x81, 0xDD, 0xFD, 0xD6};

// A request id with all 16 bytes set to n, so tests can tell requests apart by one number.
inline RequestId requestId(uint8_t n)
{
    RequestId id{};
    id.fill(n);
    return id;
}

// Type 2 payload: request id, class id, name length, name, request.
inline Bytes commandPayload(const RequestId& id, const Bytes& classId, const Bytes& request, const std::string& name = {})
{
    Build b;
    // Unlike Build::text, this name is one byte per character after its u32 length.
    b.raw(id).raw(classId).u32(uint32_t(name.size()));
    for (char c : name)
        b.u8(uint8_t(c));
    return b.raw(request);
}

struct Frame
{
    uint32_t type = 0;
    Bytes payload;

    RequestId requestId() const
    {
        RequestId id{};
        if (payload.size() >= 16)
            std::copy(payload.begin(), payload.begin() + 16, id.begin());
        return id;
    }
    // The u32 at offset 16, read as signed; -1 when the payload is too short to hold it.
    int32_t result() const { return payload.size() >= 20 ? int32_t(Parse{payload, 16}.u32()) : -1; }
    Bytes body(size_t from = 20) const { return payload.size() >= from ? Bytes(payload.begin() + long(from), payload.end()) : Bytes{}; }
};

class TestClient
{
public:
    // m_io is declared before m_socket, so it exists when the socket is built. connect throws if
    // nothing accepts on the port.
    explicit TestClient(uint16_t port) : m_socket(m_io)
    {
        m_socket.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
    }

    void sendRaw(const Bytes& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    // A frame is the type, then the payload length, then the payload, with each integer
    // little-endian.
    void send(uint32_t type, const Bytes& payload) { sendRaw(Build().u32(type).u32(uint32_t(payload.size())).raw(payload)); }
    void command(const RequestId& id, const Bytes& classId, const Bytes& request = {})
    {
        send(2, commandPayload(id, classId, request));
    }
    void close()
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

    // The next frame, or nothing when the connection ended or timeout passed.
    std::optional<Frame> read(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // The 8-byte header holds the type and then the payload length.
        std::array<uint8_t, 8> header{};
        if (!readExactly(header.data(), header.size(), timeout))
            return std::nullopt;
        Frame frame;
        const Bytes h(header.begin(), header.end());
        Parse p{h};
        frame.type = p.u32();
        frame.payload.resize(p.u32());
        // A zero-length payload needs no second read.
        if (!frame.payload.empty() && !readExactly(frame.payload.data(), frame.payload.size(), timeout))
            return std::nullopt;
        return frame;
    }

    // Sends a command and reads the one answer the server gives to it.
    std::optional<Frame> call(const RequestId& id, const Bytes& classId, const Bytes& request = {})
    {
        command(id, classId, request);
        // Returns whatever frame comes next; a frame that is not the reply to id is returned as it
        // is.
        return read();
    }

    // True when the server closed the connection before timeout.
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        uint8_t byte = 0;
        // If a byte arrives instead, it is consumed and the result is false; a timeout also gives
        // false.
        readExactly(&byte, 1, timeout);
        return m_lastError == boost::asio::error::eof || m_lastError == boost::asio::error::connection_reset;
    }

private:
    bool readExactly(uint8_t* data, size_t size, std::chrono::milliseconds timeout)
    {
        bool done = false;
        m_lastError = {};
        // The handler captures done and the caller's buffer by reference, so it must have run
        // before this method returns.
        boost::asio::async_read(m_socket, boost::asio::buffer(data, size), [&](boost::system::error_code ec, size_t) {
            m_lastError = ec;
            done = true;
        });
        // The context stops after an earlier run finishes its work, so it must be restarted before
        // it can run again.
        m_io.restart();
        m_io.run_for(timeout);
        if (!done) {
            // On timeout, cancel makes the pending read complete with an error, and run drains
            // that handler so it no longer refers to this call's locals. The error it stored is
            // then replaced with timed_out.
            m_socket.cancel();
            m_io.restart();
            m_io.run();
            m_lastError = boost::asio::error::timed_out;
        }
        return !m_lastError;
    }

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    boost::system::error_code m_lastError;
};
