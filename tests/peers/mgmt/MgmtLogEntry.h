#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgmtsim {

// One line of the server's log: a connection that opened or closed, or a
// frame that was received from or sent to a client.
struct MgmtLogEntry
{
    // Withheld: a frame the server would have sent while it was silent.
    enum class Event { Connected, Received, Sent, Withheld, Closed };

    Event event = Event::Received;
    int connection = 0;           // 1, 2, ... in the order connections were accepted
    uint32_t type = 0;            // frame type (Received, Sent)
    std::vector<uint8_t> payload; // frame payload; a login's password is blanked
    std::string command;          // "LoginCmd", ... by class id, or of the command a response answers
    std::string classId;          // "{...}" (frame types 1 and 2)
    std::string requestId;        // 32 lower-case hex digits (frame types 2 and 3)
    std::string objectName;       // frame types 1 and 2
    int32_t result = 0;           // frame type 3
    std::string note;             // what the server made of a received frame, or why a connection closed

    bool isFrame(Event direction, uint32_t frameType) const { return event == direction && type == frameType; }
    // One line, for people: never holds payload bytes, so never a password.
    std::string text() const;
};

} // namespace mgmtsim
