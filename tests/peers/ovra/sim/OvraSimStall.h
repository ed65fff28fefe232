#pragma once

namespace ovrasim {

// How the server stalls on a link while its peer stays connected (the TCP
// stack keeps answering, so nothing but the client's own patience ends it).
enum class OvraSimStall
{
    None,             // answers as it should
    NoLoginReply,     // takes the login record and never answers anything
    SilentAfterLogin, // answers the login, then sends nothing at all
    MidRecord,        // after the login, stops in the middle of the next record and sends nothing more
    Trickle,          // after the login, sends every later record one byte a second
};

} // namespace ovrasim
