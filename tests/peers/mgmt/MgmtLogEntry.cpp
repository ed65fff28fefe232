/*
 * Renders one log entry as a single line, led by "#" and the connection number.
 */
#include "MgmtLogEntry.h"

namespace mgmtsim {

std::string MgmtLogEntry::text() const
{
    std::string line = "#" + std::to_string(connection) + " ";
    // Connected and Closed return early, e.g. "#1 closed (server stopped)"; frame events go on
    // with type, payload length and whichever fields are set, e.g. "#2 sent type 3 len 21 LoginCmd
    // id <hex> result 1 (note)".
    switch (event) {
    case Event::Connected:
        return line + "connected";
    case Event::Closed:
        return line + "closed" + (note.empty() ? "" : " (" + note + ")");
    case Event::Received:
        line += "recv";
        break;
    case Event::Sent:
        line += "sent";
        break;
    case Event::Withheld:
        line += "withheld";
        break;
    }
    line += " type " + std::to_string(type) + " len " + std::to_string(payload.size());
    // The command name wins; the braced class id shows only when no name is known.
    if (!command.empty())
        line += " " + command;
    else if (!classId.empty())
        line += " " + classId;
    if (!requestId.empty())
        line += " id " + requestId;
    // Only type 3 frames carry a result, so other types leave it out.
    if (type == 3)
        line += " result " + std::to_string(result);
    if (!objectName.empty())
        line += " object \"" + objectName + "\"";
    if (!note.empty())
        line += " (" + note + ")";
    return line;
}

} // namespace mgmtsim
