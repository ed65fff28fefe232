#include "QCodedFrame.h"

#include "IfFrame.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// Reads unsigned Exp-Golomb numbers from the start of a NAL unit's payload,
// skipping emulation prevention bytes. A slice header's first numbers lie in
// its first bytes, so a few bytes suffice.
class QExpGolombReader
{
public:
    QExpGolombReader(const unsigned char* data, int size)
    {
        int zeros = 0;
        for (int i = 0; i < size && m_size < kBytes; ++i) {
            if (zeros >= 2 && data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            m_bytes[m_size++] = data[i];
        }
    }

    // False when the number runs past the bytes taken.
    bool readUe(unsigned* value)
    {
        int leadingZeros = 0;
        while (true) {
            int bit;
            if (!readBit(&bit))
                return false;
            if (bit)
                break;
            if (++leadingZeros > 31)
                return false;
        }
        unsigned suffix = 0;
        for (int i = 0; i < leadingZeros; ++i) {
            int bit;
            if (!readBit(&bit))
                return false;
            suffix = (suffix << 1) | unsigned(bit);
        }
        *value = ((1u << leadingZeros) - 1) + suffix;
        return true;
    }

private:
    static constexpr int kBytes = 16;

    bool readBit(int* bit)
    {
        if (m_bit >= m_size * 8)
            return false;
        *bit = (m_bytes[m_bit / 8] >> (7 - m_bit % 8)) & 1;
        ++m_bit;
        return true;
    }

    unsigned char m_bytes[kBytes] = {};
    int m_size = 0;
    int m_bit = 0;
};

// Position of the first byte after the next start code (00 00 01) at or
// after `from`, or -1.
int nextUnit(const unsigned char* data, int size, int from)
{
    for (int i = from; i + 2 < size; ++i) {
        if (data[i + 2] > 1) {
            i += 2;
            continue;
        }
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 3;
    }
    return -1;
}

QCodedFrame::Kind classifyH264(const unsigned char* data, int size)
{
    for (int at = nextUnit(data, size, 0); at >= 0 && at < size; at = nextUnit(data, size, at)) {
        const int type = data[at] & 0x1f;
        if (type == 5)
            return QCodedFrame::Key;
        if (type == 1 || type == 2) {
            // Non-IDR slice (or partition A): first_mb_in_slice, slice_type.
            QExpGolombReader reader(data + at + 1, size - at - 1);
            unsigned firstMb = 0;
            unsigned sliceType = 0;
            if (!reader.readUe(&firstMb) || !reader.readUe(&sliceType))
                return QCodedFrame::Delta;
            // I and SI slices: a recovery point without an IDR picture.
            return sliceType % 5 == 2 || sliceType % 5 == 4 ? QCodedFrame::Key : QCodedFrame::Delta;
        }
    }
    return QCodedFrame::Header;
}

QCodedFrame::Kind classifyMpeg4(const unsigned char* data, int size)
{
    for (int at = nextUnit(data, size, 0); at >= 0 && at + 1 < size; at = nextUnit(data, size, at)) {
        if (data[at] == 0xb6) {
            // Video object plane: the coding type is in the top two bits.
            return (data[at + 1] >> 6) == 0 ? QCodedFrame::Key : QCodedFrame::Delta;
        }
    }
    return QCodedFrame::Header;
}

} // namespace

int QCodedFrame::codecOf(int format)
{
    switch (format) {
    case Mpeg4:
        return AV_CODEC_ID_MPEG4;
    case Mjpeg:
        return AV_CODEC_ID_MJPEG;
    case H264:
        return AV_CODEC_ID_H264;
    default:
        return AV_CODEC_ID_NONE;
    }
}

int QCodedFrame::bitstreamSize(IfFrame* frame)
{
    if (!frame || !frame->data())
        return 0;
    // Never beyond the buffer, whatever size the filler set.
    const int size = frame->size() < frame->capacity() ? frame->size() : frame->capacity();
    return size > TrailerBytes ? size - TrailerBytes : 0;
}

QCodedFrame::Kind QCodedFrame::classify(int format, const unsigned char* data, int size)
{
    if (!data || size <= 0)
        return Header;
    switch (format) {
    case H264:
        return classifyH264(data, size);
    case Mjpeg:
        // Each picture is coded on its own.
        return Key;
    case Mpeg4:
        return classifyMpeg4(data, size);
    default:
        return Header;
    }
}
