#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A raw client link to the simulated server for tests: frames of a u32 type,
// a u32 length and the payload, written and read here byte by byte so that
// nothing of the server's own framing is reused.
class OvraTestLink
{
public:
    using Bytes = std::vector<uint8_t>;
    struct Frame
    {
        uint32_t type = 0;
        Bytes payload;
    };

    explicit OvraTestLink(uint16_t port);
    OvraTestLink(const OvraTestLink&) = delete;
    OvraTestLink& operator=(const OvraTestLink&) = delete;

    bool isOpen() const { return m_open; }
    void send(uint32_t type, const Bytes& payload);
    void sendRaw(const Bytes& bytes);
    // The next frame, or nothing when none came in time or the link ended.
    std::optional<Frame> read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The next frame of the type; frames of other types are skipped.
    std::optional<Frame> readType(uint32_t type, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server ends the link in time (frames before the end are skipped).
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Records of the client as the protocol lays them out.
    static Bytes loginRecord(const std::string& login, const std::string& password, uint8_t flags);
    static Bytes eventLoginRecord(const std::string& login, const std::string& password);
    static Bytes le32(uint32_t value);
    static Bytes bytes2(uint8_t a, uint8_t b) { return {a, b}; }
    static uint32_t u32(const Bytes& b, size_t offset);
    static uint16_t u16(const Bytes& b, size_t offset);
    static std::string text(const Bytes& b, size_t offset, size_t width);

private:
    bool readExactly(uint8_t* data, size_t size, std::chrono::steady_clock::time_point deadline);

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    bool m_open = false;
    bool m_ended = false;
};
