#pragma once

#include <QtGlobal>

class QByteArray;

// A received frame, held in a QByteArray, whose buffer the binary reader of
// a QByteArray field may take over instead of copying the field out of it.
// While an offer stands on a thread, a field of at least kMinTaken bytes that
// runs to the frame's end (a downloaded file, the last field of its answer)
// takes the frame's buffer: its bytes move to the buffer's start, the buffer
// is cut to them and becomes the field's value, and the frame is left empty.
// A frame of many MiB then costs its size once rather than twice.
//
// The bytes before the field are overwritten when it takes the buffer, so
// only a reader that reads nothing of the frame after decoding it may make an
// offer. Offers nest; each lasts for its scope, on its own thread.
class QMsgBinFrameOffer
{
    Q_DISABLE_COPY(QMsgBinFrameOffer)

public:
    // Smaller fields are copied: moving the frame would gain nothing.
    static constexpr int kMinTaken = 64 * 1024;

    // `frame` (may be null: no offer) must outlive the offer.
    explicit QMsgBinFrameOffer(QByteArray* frame);
    ~QMsgBinFrameOffer();

    // For the binary reader: when the offered frame ends with the `size`
    // bytes at `data` and they are enough, makes them `*value` and returns
    // true; otherwise changes nothing and returns false.
    static bool take(const uchar* data, qint64 size, QByteArray* value);

private:
    QByteArray* m_frame;
    QMsgBinFrameOffer* m_previous;
};
