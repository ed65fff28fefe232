#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace mgmtsim {

// How the server's frames leave it, switchable from any thread while it
// runs; every connection reads it before each frame and each byte.
class MgmtAnswerPace
{
public:
    enum class Mode
    {
        Normal,  // frames go out whole, at once
        Silent,  // nothing goes out: frames are logged as withheld and dropped
        Trickle, // every byte waits the byte interval before it goes out
    };

    void set(Mode mode, std::chrono::milliseconds byteInterval);
    Mode mode() const;
    std::chrono::milliseconds byteInterval() const;

private:
    std::atomic<int> m_mode{int(Mode::Normal)};
    std::atomic<int64_t> m_byteIntervalMs{1000};
};

} // namespace mgmtsim
