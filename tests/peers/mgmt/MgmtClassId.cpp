/*
 * Renders an identifier as GUID text and maps the five known constants to their names.
 */
#include "MgmtClassId.h"

#include <cstdio>

namespace mgmtsim {

std::string MgmtClassId::text() const
{
    const auto& b = bytes;
    char buffer[40];
    // The first three fields are printed byte-reversed to undo their little-endian storage; the
    // last eight bytes print in stored order.
    std::snprintf(buffer, sizeof buffer, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                  b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buffer;
}

std::string MgmtClassId::typeName() const
{
    // Any other identifier yields the empty string.
    if (*this == kLoginCmd)
        return "LoginCmd";
    if (*this == kGetFileList)
        return "GetFileList";
    if (*this == kGetFile)
        return "GetFile";
    if (*this == kSaveFile)
        return "SaveFile";
    if (*this == kCloseConnectionMsg)
        return "CloseConnectionMsg";
    return {};
}

} // namespace mgmtsim
