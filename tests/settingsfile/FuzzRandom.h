#pragma once

#include <QtGlobal>

#include <random>

// The one source of chance of a fuzz round: the same seed gives the same
// values on every machine (the engine's sequence is fixed by the standard;
// the ranges are taken here, not by the library's distributions).
class FuzzRandom
{
public:
    explicit FuzzRandom(quint64 seed)
        : m_engine(seed)
    {
    }

    quint64 next() { return m_engine(); }
    // 0 .. n - 1; 0 for n below 1.
    int below(int n) { return n <= 0 ? 0 : int(m_engine() % quint64(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool oneIn(int n) { return below(n) == 0; }

private:
    std::mt19937_64 m_engine;
};
