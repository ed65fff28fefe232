// Cost of taking and releasing a frame of the frame allocator against
// malloc and free of the same sizes.

#include "IfFrame.h"
#include "QMediaFrameAllocator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Size
{
    const char* name;
    int bytes;
};

// A sink for written bytes, so that the compiler keeps every allocation.
volatile unsigned char g_sink;

// Lets the pointer escape: a malloc and free pair must not be folded away.
inline void escape(void* pointer)
{
    asm volatile("" : : "g"(pointer) : "memory");
}

double nanosPer(Clock::time_point start, long count)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(count);
}

// One frame at a time: take, touch, release.
double frameOneByOne(QMediaFrameAllocator& allocator, int bytes, long iterations)
{
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) {
        IfFrame* frame = nullptr;
        allocator.alloc(bytes, &frame);
        frame->data()[0] = static_cast<unsigned char>(i);
        g_sink = frame->data()[0];
        frame->decRef();
    }
    return nanosPer(start, iterations);
}

double mallocOneByOne(int bytes, long iterations)
{
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) {
        auto* block = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
        escape(block);
        block[0] = static_cast<unsigned char>(i);
        g_sink = block[0];
        std::free(block);
    }
    return nanosPer(start, iterations);
}

// A stream: eight frames in flight, the oldest released as a new one comes,
// as between a decoder and a display.
double frameStream(QMediaFrameAllocator& allocator, int bytes, long iterations)
{
    std::vector<IfFrame*> ring(8, nullptr);
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) {
        IfFrame*& slot = ring[size_t(i) % ring.size()];
        if (slot)
            slot->decRef();
        allocator.alloc(bytes, &slot);
        slot->data()[0] = static_cast<unsigned char>(i);
        g_sink = slot->data()[0];
    }
    const double result = nanosPer(start, iterations);
    for (IfFrame* frame : ring)
        frame->decRef();
    return result;
}

double mallocStream(int bytes, long iterations)
{
    std::vector<unsigned char*> ring(8, nullptr);
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) {
        unsigned char*& slot = ring[size_t(i) % ring.size()];
        std::free(slot);
        slot = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
        escape(slot);
        slot[0] = static_cast<unsigned char>(i);
        g_sink = slot[0];
    }
    const double result = nanosPer(start, iterations);
    for (unsigned char* block : ring)
        std::free(block);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const long iterations = argc > 1 ? std::atol(argv[1]) : 2000000;
    // Sizes the system moves: coded frames and decoded pictures (border 64).
    const Size sizes[] = {
        {"coded 4 KB", 4096},
        {"coded 40 KB", 40000},
        {"CIF picture", 373760},
        {"720p picture", 1943552},
        {"1080p picture", 3927552},
    };
    QMediaFrameAllocator allocator;
    std::printf("%-14s %12s %12s %12s %12s   (ns per frame, %ld iterations)\n", "size", "frame 1x1",
                "malloc 1x1", "frame ring", "malloc ring", iterations);
    for (const Size& size : sizes) {
        // Warm-up of both, then the measurement.
        frameOneByOne(allocator, size.bytes, 1000);
        mallocOneByOne(size.bytes, 1000);
        const double frame = frameOneByOne(allocator, size.bytes, iterations);
        const double plain = mallocOneByOne(size.bytes, iterations);
        const double frameRing = frameStream(allocator, size.bytes, iterations);
        const double plainRing = mallocStream(size.bytes, iterations);
        std::printf("%-14s %12.1f %12.1f %12.1f %12.1f\n", size.name, frame, plain, frameRing, plainRing);
    }
    return 0;
}
