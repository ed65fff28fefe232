/*
 * Keeps the mode and the byte interval in two separate atomics that any thread can switch; set
 * writes the interval first, then the mode.
 */
#include "MgmtAnswerPace.h"

namespace mgmtsim {

void MgmtAnswerPace::set(Mode mode, std::chrono::milliseconds byteInterval)
{
    // A negative interval is stored as 0, so -5 ms becomes 0.
    m_byteIntervalMs = byteInterval.count() < 0 ? 0 : int64_t(byteInterval.count());
    m_mode = int(mode);
}

MgmtAnswerPace::Mode MgmtAnswerPace::mode() const
{
    return Mode(m_mode.load());
}

std::chrono::milliseconds MgmtAnswerPace::byteInterval() const
{
    return std::chrono::milliseconds(m_byteIntervalMs.load());
}

} // namespace mgmtsim
