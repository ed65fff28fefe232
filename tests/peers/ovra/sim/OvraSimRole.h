#pragma once

namespace ovrasim {

// What a connection is, once its login record told: the main link (record 3
// with flags 0x40 on the port), another stream connection on the port
// (record 3 with other flags), the event link (record 20 on port + 1), or
// one of the archive and map connections of recorded video.
enum class OvraSimRole
{
    Unknown,
    Main,
    Stream,
    Events,
    Archive, // the event login on port + 1 followed by record 1000
    Map,     // a stream login on the port followed by record 15
};

const char* roleName(OvraSimRole role);

} // namespace ovrasim
