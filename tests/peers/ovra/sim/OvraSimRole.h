#pragma once

namespace ovrasim {

// What a connection is, once its login record told: the main link (record 3
// with flags 0x40 on the port), another stream connection on the port
// (record 3 with other flags), or the event link (record 20 on port + 1).
enum class OvraSimRole
{
    Unknown,
    Main,
    Stream,
    Events,
};

const char* roleName(OvraSimRole role);

} // namespace ovrasim
