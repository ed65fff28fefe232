#pragma once

#include "MgmtClassId.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mgmtsim {

// How the simulated management server behaves. Fixed once the server starts.
struct MgmtConfig
{
    uint16_t port = 0;           // port on 127.0.0.1; 0 lets the system choose
    std::string folder;          // the server's files (subfolders "core", "gui", ...); created when missing
    std::string login;           // the one login the server knows (UTF-8)
    std::string password;        // its password (UTF-8); never logged
    bool admin = false;          // the admin flag answered to an accepted login
    bool refuseLogin = false;    // refuse every login, the correct one too

    // 2 or more: answers to "GetFileList", "GetFile" and "SaveFile" are held
    // back until that many wait, then all are sent, the newest first. Logins
    // are always answered at once.
    size_t holdAnswers = 0;

    // After the first accepted login of a connection, send the client one
    // command of its own (a type 2 frame) with this class id, an empty object
    // name and this request body.
    bool commandAfterLogin = false;
    MgmtClassId commandClassId = kGetFileList;
    std::vector<uint8_t> commandRequest;

    // The largest frame payload the server reads or sends (the client's send
    // buffer of 4 MiB holds frames up to 4 MiB - 8 bytes). A longer frame
    // from the client closes its connection; a longer answer becomes a
    // failure answer.
    uint32_t maxPayload = 4194304 - 8;
};

} // namespace mgmtsim
