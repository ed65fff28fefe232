/*
 * Keeps idle libswscale contexts in one process-wide list, guarded by a mutex and matched by
 * sizes, formats, ranges and flags. A Lease takes a matching idle context, or builds a new one
 * when none matches, and hands it back to the list when the lease is destroyed. A lease whose
 * build failed hands nothing back. The list holds at most 16 contexts and drops the oldest when it
 * grows past that; contexts are freed after the lock is let go.
 */
#include "QSwsContextCache.h"

#include <QMutex>

#include <utility>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Enough for a few picture sizes in each direction; the oldest idle context
// goes first when more are returned.
constexpr size_t kMaxIdle = 16;

struct Idle
{
    QMutex mutex;
    std::vector<std::pair<QSwsContextCache::Key, SwsContext*>> contexts;
};

// Never destroyed: contexts still cached when the process ends stay
// reachable instead of being torn down behind a library that may be gone.
Idle& idle()
{
    static Idle* s_idle = new Idle;
    return *s_idle;
}

// libswscale takes exactly one of its filters.
constexpr int kSwsCacheFilters = SWS_FAST_BILINEAR | SWS_BILINEAR | SWS_BICUBIC | SWS_X | SWS_POINT | SWS_AREA
    | SWS_BICUBLIN | SWS_GAUSS | SWS_SINC | SWS_LANCZOS | SWS_SPLINE;

SwsContext* create(const QSwsContextCache::Key& key)
{
    // When no filter bit is set, SWS_BILINEAR is added. When one is set, the flags pass through
    // unchanged.
    const int flags = key.flags & kSwsCacheFilters ? key.flags : key.flags | SWS_BILINEAR;
    SwsContext* context = sws_getContext(key.srcWidth, key.srcHeight, static_cast<AVPixelFormat>(key.srcFormat),
                                         key.dstWidth, key.dstHeight, static_cast<AVPixelFormat>(key.dstFormat),
                                         flags, nullptr, nullptr, nullptr);
    if (!context)
        return nullptr;
    // The same BT.601 table serves as both the input and the output matrix. Only the range flags
    // differ. Brightness 0 and contrast and saturation of 1<<16 (1.0 in 16.16 fixed point) leave
    // the picture otherwise unchanged.
    const int* matrix = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(context, matrix, key.srcFull ? 1 : 0, matrix, key.dstFull ? 1 : 0, 0, 1 << 16, 1 << 16);
    return context;
}

} // namespace

bool QSwsContextCache::Key::operator==(const Key& other) const
{
    return srcWidth == other.srcWidth && srcHeight == other.srcHeight && srcFormat == other.srcFormat
        && srcFull == other.srcFull && dstWidth == other.dstWidth && dstHeight == other.dstHeight
        && dstFormat == other.dstFormat && dstFull == other.dstFull && flags == other.flags;
}

QSwsContextCache::Lease::Lease(const Key& key)
    : m_key(key)
    , m_context(acquire(key))
{
}

QSwsContextCache::Lease::~Lease()
{
    if (m_context)
        release(m_key, m_context);
}

SwsContext* QSwsContextCache::acquire(const Key& key)
{
    {
        Idle& cache = idle();
        QMutexLocker lock(&cache.mutex);
        // The search runs from the newest entry backwards, so the most recently returned context
        // of a shape is reused first.
        for (auto it = cache.contexts.rbegin(); it != cache.contexts.rend(); ++it) {
            if (it->first == key) {
                SwsContext* context = it->second;
                // std::next(it).base() is the forward iterator to the element that `it` points at.
                cache.contexts.erase(std::next(it).base());
                return context;
            }
        }
    }
    return create(key);
}

void QSwsContextCache::release(const Key& key, SwsContext* context)
{
    SwsContext* evicted = nullptr;
    {
        Idle& cache = idle();
        QMutexLocker lock(&cache.mutex);
        cache.contexts.emplace_back(key, context);
        // Only the front entry, the one idle longest, is evicted. It is freed after the lock, and
        // evicted stays null when nothing was pushed out.
        if (cache.contexts.size() > kMaxIdle) {
            evicted = cache.contexts.front().second;
            cache.contexts.erase(cache.contexts.begin());
        }
    }
    sws_freeContext(evicted);
}

void QSwsContextCache::clear()
{
    // The whole list is swapped out under the lock, so the frees run without holding it.
    std::vector<std::pair<Key, SwsContext*>> contexts;
    {
        Idle& cache = idle();
        QMutexLocker lock(&cache.mutex);
        contexts.swap(cache.contexts);
    }
    for (auto& entry : contexts)
        sws_freeContext(entry.second);
}
