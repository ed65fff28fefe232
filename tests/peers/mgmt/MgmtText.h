#pragma once

#include <string>

namespace mgmtsim {

// Strict conversion between the UTF-16 text of the wire and the UTF-8 names
// of the file system. Both refuse malformed input (an unpaired surrogate,
// an invalid UTF-8 sequence) instead of guessing.
class MgmtText
{
public:
    static bool toUtf8(const std::u16string& text, std::string* out);
    static bool toUtf16(const std::string& text, std::u16string* out);
};

} // namespace mgmtsim
