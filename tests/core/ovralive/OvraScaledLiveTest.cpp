// Live pictures scaled on the decoder pool to the size the stream's
// subscribers ask for, end to end against the simulated recording server
// (which sends the camera's full picture whatever size is asked).

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraLiveSupport.h"
#include "OvraSimPicture.h"

#include <QSize>
#include <QString>

#include <cstdlib>

using ovratest::LiveCore;

namespace {

// The stream's current picture: its size, and whether its centre shows the
// camera's colour (a picture scaled from the right planes and range).
struct ScaledLivePicture
{
    QSize size;
    qint64 time = -1;
    bool camera = false;
};

ScaledLivePicture scaledLivePicture(IfVideoStream* stream, int camera)
{
    ScaledLivePicture picture;
    IfFrame* out = nullptr;
    if (!stream->lastFrame(&out))
        return picture;
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    IfFrameMeta* meta = frame->meta();
    if (meta->format() != IfFrameMeta::FormatYuv420)
        return picture;
    picture.size = QSize(meta->width(), meta->height());
    picture.time = meta->time();
    IfFrameRaw* raw = frame->raw();
    const int x = meta->width() / 2;
    const int y = meta->height() / 2;
    const int values[3] = {
        frame->data()[raw->offset(0) + y * raw->stride(0) + x],
        frame->data()[raw->offset(1) + (y / 2) * raw->stride(1) + x / 2],
        frame->data()[raw->offset(2) + (y / 2) * raw->stride(2) + x / 2],
    };
    const ovrasim::OvraSimColour colour = ovrasim::OvraSimPicture::background(camera);
    const int tolerance = 8;
    picture.camera = std::abs(values[0] - colour.y) <= tolerance && std::abs(values[1] - colour.u) <= tolerance
                     && std::abs(values[2] - colour.v) <= tolerance;
    return picture;
}

// Waits for a picture of `size` showing the camera that came after the
// current one.
::testing::AssertionResult scaledLiveArrives(IfVideoStream* stream, int camera, const QSize& size)
{
    const qint64 after = ovratest::lastFrameTime(stream);
    ScaledLivePicture last;
    const bool arrived = ovratest::waitUntil([&] {
        last = scaledLivePicture(stream, camera);
        return last.time > after && last.size == size && last.camera;
    });
    if (arrived)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "wanted " << size.width() << " x " << size.height() << ", last picture "
                                         << last.size.width() << " x " << last.size.height() << " at " << last.time
                                         << (last.camera ? "" : ", not the camera's colour");
}

} // namespace

TEST(OvraScaledLive, PicturesComeAtTheLargestSizeTheSubscribersAskFor)
{
    auto sim = ovratest::startSim(ovratest::liveSimConfig(2));
    LiveCore core;
    core.writeServerList({ovratest::serverItem("127.0.0.1", sim->port(), "op", "pw")});
    ASSERT_TRUE(core.connect());
    const int camera = 1;
    QIfPtr<IfVideoChannel> channel = core.object<IfVideoChannel>(ovratest::liveVideoObject(camera));
    ASSERT_TRUE(channel);
    IfVideoStream* stream = channel->stream(2);
    ASSERT_NE(nullptr, stream);
    const QSize full(ovratest::kLiveWidth, ovratest::kLiveHeight);

    int small = 0;
    int large = 0;
    ASSERT_TRUE(stream->subscribeLive(&small, 176, 144));
    EXPECT_TRUE(scaledLiveArrives(stream, camera, QSize(176, 144)));
    // A second subscriber that wants more: the larger size, on each side,
    // for both.
    ASSERT_TRUE(stream->subscribeLive(&large, 240, 100));
    EXPECT_TRUE(scaledLiveArrives(stream, camera, QSize(240, 144)));
    // Its leave brings the smaller size back.
    ASSERT_TRUE(stream->unsubscribeLive(&large));
    EXPECT_TRUE(scaledLiveArrives(stream, camera, QSize(176, 144)));

    // Asking for more than the picture, or for nothing, gives the picture as
    // it comes; an odd size is rounded down to even.
    const struct
    {
        QSize requested;
        QSize expected;
    } changes[] = {
        {QSize(1920, 1080), full},
        {QSize(121, 91), QSize(120, 90)},
        {QSize(0, 0), full},
        {QSize(88, 72), QSize(88, 72)},
        {QSize(0, 72), full},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(change.requested.width()).arg(change.requested.height()).toStdString());
        ASSERT_TRUE(stream->changeSubscription(&small, change.requested.width(), change.requested.height()));
        EXPECT_TRUE(scaledLiveArrives(stream, camera, change.expected));
        // The stream's info tells the size the camera sends, scaled or not.
        int width = 0;
        int height = 0;
        stream->info(&width, &height, nullptr, nullptr, nullptr);
        EXPECT_EQ(full, QSize(width, height));
    }
    stream->unsubscribeLive(&small);
}
