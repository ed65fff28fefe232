/*
 * Turns the program's arguments into an OvraSimConfig. parse first splices the words of each
 * --options file into the argument list. It then reads the options in order, checking numeric ones
 * against a range table and handling the rest one by one. Counts, codecs and PTZ kinds are
 * gathered first and applied only after all words are read, so their order among the options does
 * not matter. The first problem stops parsing and is returned in Result.error; the final validate
 * gives an empty string on success.
 */
#include "OvraSimCommandLine.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <utility>

namespace ovrasim {

namespace {

// Base 0 lets strtol read decimal, "0x" hexadecimal and leading-zero octal, so "0x10" gives 16 and
// "010" gives 8. Trailing characters, an empty text or a value outside minimum..maximum fail and
// leave out untouched.
bool toInt(const std::string& text, long minimum, long maximum, long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// Default channel names: names("Input", 2) gives "Input 1" and "Input 2", and a count of 0 gives
// an empty list.
std::vector<std::string> names(const char* word, long count)
{
    std::vector<std::string> list;
    for (long i = 0; i < count; ++i)
        list.push_back(std::string(word) + " " + std::to_string(i + 1));
    return list;
}

// The words of an options file: blanks and line ends separate them, and
// "#" starts a comment that runs to the end of its line.
bool readOptionsFile(const std::string& path, std::vector<std::string>& words, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the options file " + path;
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // With no "#", find returns npos and substr keeps the whole line.
        std::istringstream stream(line.substr(0, line.find('#')));
        std::string word;
        while (stream >> word) {
            // Refusing a nested --options keeps files from including one another endlessly.
            if (word == "--options") {
                error = "the options file " + path + " names another";
                return false;
            }
            words.push_back(word);
        }
    }
    return true;
}

} // namespace

// 0 stands for unknown, since no codec has the number 0; callers treat it as an error.
int OvraSimCommandLine::codecFromText(const std::string& text)
{
    if (text == "mpeg4" || text == "1")
        return CodecMpeg4;
    if (text == "h264" || text == "5")
        return CodecH264;
    return 0;
}

std::string OvraSimCommandLine::usage()
{
    return "usage: kov-ovra-sim [options]\n"
           "  --address A          listen address (127.0.0.1)\n"
           "  --port P             link 0 on P, link 1 on P+1 (0: a free pair, printed)\n"
           "  --cameras N          cameras, 0..32 (4)\n"
           "  --codec C            codec of every camera: mpeg4, h264 or 1, 5 (h264)\n"
           "  --codecs C,C,...     codec per camera, overrides --codec\n"
           "  --ptz N:T,N:T,...    PTZ kind T (1 speeds, 2 absolute positions) of\n"
           "                       camera N, counted from 0 (none)\n"
           "  --width W --height H picture size, multiples of 8 (352 x 288)\n"
           "  --fps F              frames per second, 1..60 (25)\n"
           "  --key-interval N     frames between key frames (one second)\n"
           "  --clip-frames N      length of the looped clip (two seconds)\n"
           "  --bitrate B          bits per second of each H.264 camera (4000000 at\n"
           "                       1920 x 1080, in proportion to the picture's area)\n"
           "  --inputs N --outputs N --audio N   channels of each kind, 0..32 (2)\n"
           "  --name NAME          server name (OvraSim)\n"
           "  --login-result R     result of logins on link 0 (0)\n"
           "  --event-login-result R  result of logins on link 1 (0)\n"
           "  --login L --password P  accept only these credentials\n"
           "  --record-last M      the recording covers the M minutes (1..10080) before\n"
           "                       the server started (40 s from 2026-01-01 00:00 UTC)\n"
           "  --options FILE       further options from FILE, blank-separated; \"#\"\n"
           "                       starts a comment to the end of its line\n"
           "  --verbose            print every connection and received record\n"
           "  --help\n";
}

OvraSimCommandLine::Result OvraSimCommandLine::parse(const std::vector<std::string>& arguments)
{
    Result result;
    long cameras = 4;
    long inputs = 2;
    long outputs = 2;
    long audio = 2;
    // Defaults: 4 cameras, 2 channels of each kind, and H.264 for every camera.
    int codec = CodecH264;
    std::vector<int> codecs;
    // Camera index and PTZ kind, as given.
    std::vector<std::pair<long, long>> ptz;
    bool haveLogin = false;
    OvraSimConfig& c = result.config;

    // Options that take a number: the range and where it goes.
    struct Number
    {
        long minimum;
        long maximum;
        std::function<void(long)> set;
    };
    // The lambdas capture the config and the local counts by reference, so a matched option writes
    // straight into them while parse runs.
    const std::map<std::string, Number> numbers = {
        {"--port", {0, 65534, [&](long v) { c.port = uint16_t(v); }}},
        {"--cameras", {0, 32, [&](long v) { cameras = v; }}},
        {"--inputs", {0, 32, [&](long v) { inputs = v; }}},
        {"--outputs", {0, 32, [&](long v) { outputs = v; }}},
        {"--audio", {0, 32, [&](long v) { audio = v; }}},
        {"--width", {64, 4080, [&](long v) { c.width = int(v); }}},
        {"--height", {64, 4080, [&](long v) { c.height = int(v); }}},
        {"--fps", {1, 60, [&](long v) { c.frameRate = int(v); }}},
        {"--key-interval", {1, 100000, [&](long v) { c.keyInterval = int(v); }}},
        {"--clip-frames", {1, 100000, [&](long v) { c.clipFrames = int(v); }}},
        {"--bitrate", {10000, 200000000, [&](long v) { c.bitRate = int(v); }}},
        {"--login-result", {-2147483647L - 1, 2147483647L, [&](long v) { c.loginResult[0] = int(v); }}},
        {"--event-login-result", {-2147483647L - 1, 2147483647L, [&](long v) { c.loginResult[1] = int(v); }}},
        {"--record-last", {1, 10080, [&](long v) {
             c.recordingRecent = true;
             // Minutes to milliseconds: the largest, 10080, gives 604800000 ms, the seven days
             // validate allows.
             c.recordingMsecs = int64_t(v) * 60000;
         }}},
    };

    // An options file's words take its place among the arguments.
    std::vector<std::string> words;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A "--options" that is the last argument is kept as a plain word, so the second loop
        // reports its missing value.
        if (arguments[i] != "--options" || i + 1 >= arguments.size()) {
            words.push_back(arguments[i]);
            continue;
        }
        // ++i skips the file name. The file's words go where --options stood, so later arguments
        // still override them.
        if (!readOptionsFile(arguments[++i], words, result.error))
            return result;
    }

    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& option = words[i];
        if (option == "--help" || option == "-h") {
            result.help = true;
            continue;
        }
        if (option == "--verbose" || option == "-v") {
            result.verbose = true;
            continue;
        }
        // Every option but help and verbose takes the next word as its value. A lone last word
        // starting with "--" is a missing value; anything else is an unknown argument.
        if (i + 1 >= words.size()) {
            result.error = option.rfind("--", 0) == 0 ? "missing value of " + option : "unknown argument " + option;
            return result;
        }
        const std::string& value = words[++i];
        auto number = numbers.find(option);
        if (number != numbers.end()) {
            long v = 0;
            if (!toInt(value, number->second.minimum, number->second.maximum, v)) {
                result.error = "bad value of " + option + ": " + value;
                return result;
            }
            number->second.set(v);
        } else if (option == "--address") {
            c.address = value;
        } else if (option == "--name") {
            c.serverName = value;
        } else if (option == "--login") {
            c.login = value;
            haveLogin = true;
        } else if (option == "--password") {
            c.password = value;
            haveLogin = true;
        } else if (option == "--codec") {
            codec = codecFromText(value);
            if (!codec) {
                result.error = "unknown codec " + value;
                return result;
            }
        } else if (option == "--codecs") {
            // Splits at commas, including the piece after the last one: "h264,1" gives 5 then 1.
            // An empty value or a trailing comma yields an empty piece, which codecFromText
            // rejects.
            codecs.clear();
            size_t start = 0;
            while (start <= value.size()) {
                const size_t comma = std::min(value.find(',', start), value.size());
                const int one = codecFromText(value.substr(start, comma - start));
                if (!one) {
                    result.error = "unknown codec in " + value;
                    return result;
                }
                codecs.push_back(one);
                start = comma + 1;
            }
        } else if (option == "--ptz") {
            // Each piece is camera:kind, with camera 0..31 and kind 1 or 2, as in "0:1,3:2". A
            // repeated --ptz replaces the earlier list.
            ptz.clear();
            size_t start = 0;
            while (start <= value.size()) {
                const size_t comma = std::min(value.find(',', start), value.size());
                const std::string one = value.substr(start, comma - start);
                const size_t colon = one.find(':');
                long camera = 0;
                long kind = 0;
                if (colon == std::string::npos || !toInt(one.substr(0, colon), 0, 31, camera)
                    || !toInt(one.substr(colon + 1), 1, 2, kind)) {
                    result.error = "bad value of --ptz: " + value;
                    return result;
                }
                ptz.emplace_back(camera, kind);
                start = comma + 1;
            }
        } else {
            result.error = "unknown option " + option;
            return result;
        }
    }

    // Giving either --login or --password turns the check on; the other keeps its default, an
    // empty string.
    c.checkCredentials = haveLogin;
    for (long i = 0; i < cameras; ++i) {
        // Camera i takes the i-th --codecs entry, else --codec. With "--cameras 3 --codecs mpeg4"
        // the first camera is MPEG-4 and the other two use --codec; extra entries are ignored.
        const int cameraCodec = size_t(i) < codecs.size() ? codecs[size_t(i)] : codec;
        c.cameras.push_back({"Camera " + std::to_string(i + 1), 0, cameraCodec});
    }
    // The camera count is known only now, so PTZ indexes are checked here. A camera named twice
    // keeps the flags of its last entry.
    for (const auto& [camera, kind] : ptz) {
        if (camera >= cameras) {
            result.error = "--ptz names camera " + std::to_string(camera) + " of " + std::to_string(cameras);
            return result;
        }
        // Record 6 flags: bit 0 the speed kind, bit 2 the absolute kind.
        c.cameras[size_t(camera)].flags = kind == 1 ? 0x01 : 0x04;
    }
    c.inputs = names("Input", inputs);
    c.outputs = names("Output", outputs);
    c.audio = names("Audio", audio);
    // validate checks what the ranges above cannot, such as codec values and sizes that are no
    // multiple of 8.
    result.error = c.validate();
    return result;
}

} // namespace ovrasim
