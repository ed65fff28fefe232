/*
 * Keeps a per-thread chain of frame offers, linked through m_previous, so the binary reader finds
 * the innermost offer without being passed it. Construction pushes an offer and destruction pops
 * it, so offers on one thread must end in reverse order of creation.
 */
#include "QMsgBinFrameOffer.h"

#include <QByteArray>

#include <cstring>

namespace {

thread_local QMsgBinFrameOffer* tlsMsgBinFrameOffer = nullptr;

} // namespace

QMsgBinFrameOffer::QMsgBinFrameOffer(QByteArray* frame)
    : m_frame(frame)
    , m_previous(tlsMsgBinFrameOffer)
{
    tlsMsgBinFrameOffer = this;
}

QMsgBinFrameOffer::~QMsgBinFrameOffer()
{
    tlsMsgBinFrameOffer = m_previous;
}

bool QMsgBinFrameOffer::take(const uchar* data, qint64 size, QByteArray* value)
{
    QMsgBinFrameOffer* offer = tlsMsgBinFrameOffer;
    if (!offer || !offer->m_frame || !value || !data || size < kMinTaken)
        return false;
    QByteArray& frame = *offer->m_frame;
    // A frame shared with anyone else would be copied by the first write.
    if (frame.isEmpty() || !frame.isDetached())
        return false;
    const auto* begin = reinterpret_cast<const uchar*>(frame.constData());
    const uchar* end = begin + frame.size();
    // Example: in a 200,000-byte frame, a field at offset 100,000 with size 100,000 runs to the
    // end and passes; with size 90,000 it does not, and it is refused.
    if (data < begin || data >= end || end - data != size)
        return false;
    char* bytes = frame.data();
    const size_t offset = size_t(data - begin);
    std::memmove(bytes, bytes + offset, size_t(size));
    // Shrinking keeps the buffer where it is.
    frame.resize(int(size));
    // The swap gives `value` the shrunk buffer and gives the frame value's old contents, which
    // clear then drops.
    value->swap(frame);
    frame.clear();
    return true;
}
