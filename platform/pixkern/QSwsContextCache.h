#pragma once

#include <QtGlobal>

struct SwsContext;

// Scaling and conversion contexts of libswscale are costly to set up, so the
// library keeps the idle ones for reuse. A lease takes a context of the
// given shape (a cached one or a new one) and returns it when it goes.
// Every context converts with the BT.601 matrix; `full` marks the full
// (JPEG) range, otherwise the studio range is meant.
class QSwsContextCache
{
public:
    struct Key
    {
        int srcWidth;
        int srcHeight;
        int srcFormat;
        bool srcFull;
        int dstWidth;
        int dstHeight;
        int dstFormat;
        bool dstFull;
        // Flags of libswscale; without a filter among them the bilinear
        // one (SWS_BILINEAR) is taken.
        int flags = 0;

        bool operator==(const Key& other) const;
    };

    class Lease
    {
        Q_DISABLE_COPY(Lease)

    public:
        explicit Lease(const Key& key);
        ~Lease();

        SwsContext* get() const { return m_context; }
        explicit operator bool() const { return m_context != nullptr; }

    private:
        Key m_key;
        SwsContext* m_context;
    };

    // Frees every idle context.
    static void clear();

private:
    QSwsContextCache() = delete;

    static SwsContext* acquire(const Key& key);
    static void release(const Key& key, SwsContext* context);
};
