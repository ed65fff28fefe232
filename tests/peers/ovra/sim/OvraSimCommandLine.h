#pragma once

#include "OvraSimConfig.h"

#include <string>
#include <vector>

namespace ovrasim {

// The options of the kov-ovra-sim program, read into a configuration.
class OvraSimCommandLine
{
public:
    struct Result
    {
        OvraSimConfig config;
        bool help = false;
        bool verbose = false; // print every log entry
        std::string error;    // empty when the arguments were understood
    };

    // Arguments without the program name.
    static Result parse(const std::vector<std::string>& arguments);
    static std::string usage();
    // "mpeg4", "h264" or the numbers 1, 5; 0 when unknown.
    static int codecFromText(const std::string& text);

private:
    OvraSimCommandLine() = delete;
};

} // namespace ovrasim
