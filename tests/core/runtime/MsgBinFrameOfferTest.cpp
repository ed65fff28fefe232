// A large QByteArray field at the end of a received frame takes the frame's
// buffer when the frame is on offer; every other field is copied and leaves
// the frame as it was.
#include "QMsgBinCodec.h"
#include "QMsgBinFrameOffer.h"
#include "QMsgBinStream.h"

#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kLarge = QMsgBinFrameOffer::kMinTaken;

// A frame of a 12-byte head, then `field` as a QByteArray field (4-byte
// length, bytes), then `tail` bytes more.
QByteArray frameWith(const QByteArray& field, int tail)
{
    QByteArray frame(12, 'h');
    uchar length[4];
    qToLittleEndian<quint32>(quint32(field.size()), length);
    frame.append(reinterpret_cast<const char*>(length), 4);
    frame.append(field);
    frame.append(QByteArray(tail, 't'));
    return frame;
}

QByteArray frameOfferPattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

struct OfferCase
{
    const char* name;
    int fieldSize;
    int tail;           // bytes of the frame after the field
    bool offered;       // the frame is on offer while the field is read
    bool sharedFrame;   // someone else holds a copy of the frame
    bool taken;
};

void PrintTo(const OfferCase& c, std::ostream* out)
{
    *out << c.name;
}

class MsgBinFrameOffer : public ::testing::TestWithParam<OfferCase>
{
};

TEST_P(MsgBinFrameOffer, TakesTheFrameOnlyForALargeFieldThatEndsIt)
{
    const OfferCase& c = GetParam();
    const QByteArray field = frameOfferPattern(c.fieldSize);
    QByteArray frame = frameWith(field, c.tail);
    frame.detach();
    const QByteArray original(frame.constData(), frame.size());
    std::unique_ptr<QByteArray> other;
    if (c.sharedFrame)
        other = std::make_unique<QByteArray>(frame);
    const char* buffer = frame.constData();

    QByteArray value;
    bool read = false;
    {
        const QMsgBinFrameOffer offer(c.offered ? &frame : nullptr);
        QMsgBinStream stream(reinterpret_cast<uchar*>(const_cast<char*>(frame.constData())) + 12,
                             frame.size() - 12);
        read = binReadByteArray(stream, value);
        EXPECT_EQ(c.tail, stream.remaining());
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(field, value);
    if (c.taken) {
        EXPECT_EQ(buffer, value.constData()) << "the field is the frame's own buffer";
        EXPECT_TRUE(frame.isEmpty());
    } else {
        EXPECT_NE(buffer, value.constData());
        EXPECT_EQ(original, frame) << "a copied field leaves the frame as it was";
    }
    if (other) {
        EXPECT_EQ(original, *other);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsgBinFrameOffer,
    ::testing::Values(OfferCase{"LargeFieldEndingTheFrame", kLarge, 0, true, false, true},
                      OfferCase{"TwoMiBEndingTheFrame", 2 << 20, 0, true, false, true},
                      OfferCase{"NotOffered", kLarge, 0, false, false, false},
                      OfferCase{"BytesFollowTheField", kLarge, 1, true, false, false},
                      OfferCase{"BelowTheLeastTaken", kLarge - 1, 0, true, false, false},
                      OfferCase{"EmptyField", 0, 0, true, false, false},
                      OfferCase{"FrameSharedWithSomeoneElse", kLarge, 0, true, true, false}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// An offer covers only its own frame, and only while it stands.
TEST(MsgBinFrameOfferScope, AFieldOfAnotherBufferOrAfterTheOfferIsCopied)
{
    const QByteArray field = frameOfferPattern(kLarge);
    QByteArray frame = frameWith(field, 0);
    frame.detach();
    const QByteArray elsewhere = frameWith(field, 0);
    QByteArray value;
    {
        const QMsgBinFrameOffer offer(&frame);
        QMsgBinStream stream(reinterpret_cast<uchar*>(const_cast<char*>(elsewhere.constData())) + 12,
                             elsewhere.size() - 12);
        ASSERT_TRUE(binReadByteArray(stream, value));
    }
    EXPECT_EQ(field, value);
    EXPECT_EQ(frameWith(field, 0), frame);

    QMsgBinStream stream(reinterpret_cast<uchar*>(frame.data()) + 12, frame.size() - 12);
    ASSERT_TRUE(binReadByteArray(stream, value));
    EXPECT_EQ(field, value);
    EXPECT_EQ(frameWith(field, 0), frame);
}

} // namespace
