/*
 * Gives each connection role the lowercase name used for it, with Unknown and any value outside
 * the enumeration giving "unknown".
 */
#include "OvraSimRole.h"

namespace ovrasim {

const char* roleName(OvraSimRole role)
{
    switch (role) {
    case OvraSimRole::Main:
        return "main";
    case OvraSimRole::Stream:
        return "stream";
    case OvraSimRole::Events:
        return "events";
    case OvraSimRole::Archive:
        return "archive";
    case OvraSimRole::Map:
        return "map";
    case OvraSimRole::Unknown:
        break;
    }
    return "unknown";
}

} // namespace ovrasim
