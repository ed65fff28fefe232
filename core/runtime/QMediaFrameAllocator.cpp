/*
 * Serves frames from fourteen power-of-two size classes, each a shared QMediaFrameAllocatedList,
 * and makes one-off frames above the largest class. allocVideo, allocAudio and allocText work out
 * a byte count, get a frame through alloc and then fill its meta and raw parts. The statistics add
 * up the per-class counters, so one-off frames are not in them. The destructor closes every class,
 * and frames still held keep their class alive.
 */
#include "QMediaFrameAllocator.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QMediaFrame.h"
#include "QMediaFrameAllocatedList.h"
#include "QueryAnswer.h"

#include <QString>

#include <cstring>

QMediaFrameAllocator::QMediaFrameAllocator()
{
    for (int k = 0; k < ClassCount; ++k)
        m_lists[k] = std::make_shared<QMediaFrameAllocatedList>(SmallestClass << k);
}

QMediaFrameAllocator::~QMediaFrameAllocator()
{
    // Largest class first. Frames still held keep their class until they
    // come back, and are destroyed then.
    for (int k = ClassCount - 1; k >= 0; --k) {
        m_lists[k]->close();
        m_lists[k].reset();
    }
}

bool QMediaFrameAllocator::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfFrameAllocator::IID)
        return QueryAnswer::give<IfFrameAllocator>(out, this);
    return QueryAnswer::refuse(out);
}

int QMediaFrameAllocator::classOf(int size)
{
    for (int k = 0; k < ClassCount; ++k) {
        // The first class at least as large as size wins: 1024 gives class 0, 1025 class 1, 9600
        // class 4.
        if ((SmallestClass << k) >= size)
            return k;
    }
    return -1;
}

bool QMediaFrameAllocator::alloc(int size, IfFrame** out)
{
    if (!out || size <= 0 || size > LargestFrame)
        return false;
    const int k = classOf(size);
    if (k < 0) {
        // A request above 8 MiB gets a frame with no class, which its last decRef deletes instead
        // of pooling.
        auto* frame = new QMediaFrame(nullptr, size + QMediaFrameAllocatedList::Slack);
        if (!frame->isValid()) {
            delete frame;
            return false;
        }
        frame->setSize(size);
        frame->incRef();
        *out = frame;
        return true;
    }
    return m_lists[k]->take(size, out);
}

bool QMediaFrameAllocator::allocVideo(IfFrame** out, int width, int height, int border)
{
    if (width < 1 || height < 1 || border < 0)
        return false;
    // No side can exceed the largest frame; this also keeps the products
    // below within 64 bits.
    if (width > LargestFrame || height > LargestFrame || border > LargestFrame)
        return false;
    // 64-bit arithmetic: absurd sizes must fail in alloc, not wrap around.
    const qint64 w = width;
    const qint64 h = height;
    const qint64 b = border;
    // Rows are padded to a multiple of 32 bytes and the chroma planes have half the width and
    // height; for 100 x 50 with border 8, strideY = 128, strideC = 96, planeY = 66 * 128 = 8448,
    // planeC = 41 * 96 = 3936, total 16320.
    const qint64 strideY = (w + 2 * b + 31) & ~qint64(31);
    const qint64 strideC = (w / 2 + 2 * b + 31) & ~qint64(31);
    const qint64 planeY = (h + 2 * b) * strideY;
    const qint64 planeC = (h / 2 + 2 * b) * strideC;
    const qint64 total = planeY + 2 * planeC;
    if (total > LargestFrame)
        return false;
    IfFrame* frame = nullptr;
    if (!alloc(static_cast<int>(total), &frame))
        return false;
    IfFrameMeta* meta = frame->meta();
    meta->setFormat(IfFrameMeta::FormatYuv420);
    meta->setWidth(width);
    meta->setHeight(height);
    IfFrameRaw* raw = frame->raw();
    raw->setStride(0, static_cast<int>(strideY));
    raw->setStride(1, static_cast<int>(strideC));
    raw->setStride(2, static_cast<int>(strideC));
    // Each offset skips border rows and border columns inside its plane: with border 8 and strideY
    // 128, plane 0 starts at 8 * 129 = 1032, and planes 1 and 2 come after plane 0 and plane 1.
    raw->setOffset(0, static_cast<int>(b * (strideY + 1)));
    raw->setOffset(1, static_cast<int>(planeY + b * (strideC + 1)));
    raw->setOffset(2, static_cast<int>(planeY + planeC + b * (strideC + 1)));
    *out = frame;
    return true;
}

bool QMediaFrameAllocator::allocAudio(IfFrame** out, int sampleCount, int sampleRate)
{
    // Two bytes per sample: 1024 samples need 2048 bytes, served from class 1.
    if (sampleCount < 1 || qint64(sampleCount) * 2 > LargestFrame)
        return false;
    IfFrame* frame = nullptr;
    if (!alloc(sampleCount * 2, &frame))
        return false;
    IfFrameMeta* meta = frame->meta();
    meta->setFormat(IfFrameMeta::FormatAudio);
    meta->setSampleRate(sampleRate);
    meta->setSampleCount(sampleCount);
    *out = frame;
    return true;
}

bool QMediaFrameAllocator::allocText(IfFrame** out, const QString& text)
{
    // Two bytes per UTF-16 code unit plus the terminator: abc takes 8 bytes, an empty string 2.
    const qint64 bytes = 2 * qint64(text.size()) + 2;
    if (bytes > LargestFrame)
        return false;
    IfFrame* frame = nullptr;
    if (!alloc(static_cast<int>(bytes), &frame))
        return false;
    IfFrameMeta* meta = frame->meta();
    meta->setFrameType(false);
    meta->setFormat(IfFrameMeta::FormatText);
    meta->setWidth(0);
    meta->setHeight(0);
    // utf16() ends with a zero code unit, copied along.
    std::memcpy(frame->data(), text.utf16(), static_cast<size_t>(bytes));
    *out = frame;
    return true;
}

int QMediaFrameAllocator::framesInUse()
{
    int count = 0;
    for (const auto& list : m_lists)
        count += list->inUse();
    return count;
}

int QMediaFrameAllocator::freeFrames()
{
    int count = 0;
    for (const auto& list : m_lists)
        count += list->freeCount();
    return count;
}

qint64 QMediaFrameAllocator::totalBytes()
{
    qint64 bytes = 0;
    // Counts each created frame of a class at its class size, free or in use.
    for (const auto& list : m_lists)
        bytes += qint64(list->created()) * list->classSize();
    return bytes;
}

// Each class frees the frames that stayed free since its previous trim, so calling this at a
// steady interval releases what went unused over one interval.
void QMediaFrameAllocator::trim()
{
    for (const auto& list : m_lists)
        list->trim();
}
