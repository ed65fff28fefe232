/*
 * Tests a frame sink that subscribes to one stream of a named channel. It converts each frame into
 * an image lent to it by the view and posts an event of kEventType to the view for each finished
 * image. The fixture registers a three-stream test channel under a name, creates the
 * reference-counted sink, and in TearDown stops it and releases it. Tests publish colour bars or
 * text frames, then check the number of events, the images taken back with takeReadyImage, their
 * size and format, and the subscriptions the channel records for each stream. The cases cover
 * start and stop, the cap set by the lent images, scaling, text drawing, a null lent image and an
 * unknown channel name.
 */
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "IfObjectManager.h"
#include "LoadedCore.h"
#include "QIfPtr.h"
#include "QVideoChannelViewProcess.h"
#include "TestColourBars.h"
#include "TestPixels.h"
#include "TestVideoChannel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QString ChannelName = QStringLiteral("video.live.0.sinktest.1.0");

// Counts the sink's picture events.
class PictureEvents : public QObject
{
public:
    // Counts and accepts only the sink's events; every other event goes on to QObject.
    bool event(QEvent* event) override
    {
        if (event->type() == QVideoChannelViewProcess::kEventType) {
            ++count;
            return true;
        }
        return QObject::event(event);
    }
    int count = 0;
};

class VideoChannelViewProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_core.load());
        m_channel.reset(new TestVideoChannel(3));
        ASSERT_TRUE(m_core.app()->objectManager()->registerObject(ChannelName, m_channel.get()));
        // The view receives the sink's events. incRef here is balanced by decRef in TearDown.
        m_sink = new QVideoChannelViewProcess(&m_view, m_core.app(), ChannelName);
        m_sink->incRef();
        ASSERT_TRUE(m_sink->hasChannel());
    }

    void TearDown() override
    {
        // If SetUp failed before the sink was created, there is nothing to stop or release.
        if (m_sink) {
            m_sink->stop();
            m_sink->decRef();
        }
    }

    IfFrameAllocator* allocator() const { return m_core.app()->frameAllocator(); }

    // A colour-bar picture published on `stream`.
    void publishBars(int stream, int width, int height)
    {
        QIfPtr<IfFrame> frame;
        frame.adopt(TestColourBars::frame(allocator(), width, height));
        ASSERT_TRUE(frame);
        m_channel->at(stream).publish(frame.get());
    }

    void publish(int stream, IfFrame* frame) { m_channel->at(stream).publish(frame); }

    static void runEvents() { QCoreApplication::processEvents(); }

    // Each bar's middle column, half way down, shows that bar's colour.
    static void expectBars(const QImage& image)
    {
        ASSERT_FALSE(image.isNull());
        // The bar width comes from integer division. Sampling each bar's middle column at half
        // height keeps off the edges, where scaling blends neighbouring colours; the tolerance
        // allowed is 12.
        const int barWidth = image.width() / TestColourBars::Count;
        for (int bar = 0; bar < TestColourBars::Count; ++bar) {
            const QPoint at(bar * barWidth + barWidth / 2, image.height() / 2);
            EXPECT_TRUE(pixelNear(image, at, TestColourBars::colour(bar), 12)) << "bar " << bar;
        }
        saveTestImageOnFailure(image, "bars");
    }

    LoadedCore m_core;
    QIfPtr<TestVideoChannel> m_channel;
    PictureEvents m_view;
    QVideoChannelViewProcess* m_sink = nullptr;
};

} // namespace

TEST_F(VideoChannelViewProcess, StartShowsTheCurrentFrameAtOnceAndKeepsTheFirstSubscription)
{
    // This frame is published before start, so it becomes the stream's current frame, and start
    // delivers it at once into one of the two lent images.
    publishBars(1, 320, 240);
    m_sink->addFreeImage(QImage(320, 240, QImage::Format_RGB888));
    m_sink->addFreeImage(QImage(320, 240, QImage::Format_RGB888));

    m_sink->start(1, 320, 240);
    runEvents();
    EXPECT_EQ(1, m_view.count) << "the stream's current frame, before any new one";
    expectBars(m_sink->takeReadyImage());
    EXPECT_TRUE(m_sink->takeReadyImage().isNull()) << "an empty list gives a null image";

    // A second start changes neither the stream nor the size.
    m_sink->start(2, 640, 480);
    EXPECT_EQ((QMap<void*, QSize>{{m_sink, QSize(320, 240)}}), m_channel->at(1).live);
    EXPECT_TRUE(m_channel->at(2).live.isEmpty());

    // resize changes the size requested by the existing subscription rather than adding another.
    m_sink->resize(160, 120);
    EXPECT_EQ(QSize(160, 120), m_channel->at(1).live.value(m_sink));

    m_sink->stop();
    EXPECT_TRUE(m_channel->at(1).live.isEmpty());
    // A resize after stop creates no subscription, and a new frame gives no event.
    m_sink->resize(320, 240);
    publishBars(1, 320, 240);
    runEvents();
    EXPECT_EQ(1, m_view.count) << "nothing arrives once stopped";
    EXPECT_TRUE(m_channel->at(1).live.isEmpty());
}

TEST_F(VideoChannelViewProcess, AtMostTheLentImagesAreInFlight)
{
    m_sink->addFreeImage(QImage(64, 32, QImage::Format_RGB888));
    m_sink->addFreeImage(QImage(64, 32, QImage::Format_RGB888));
    m_sink->start(0, 64, 32);
    // Four frames arrive before events run. The first two take the two lent images; the other two
    // find none free and are dropped.
    for (int i = 0; i < 4; ++i)
        publishBars(0, 64, 32);
    runEvents();
    EXPECT_EQ(2, m_view.count) << "frames without a free image are dropped, not queued";
    EXPECT_FALSE(m_sink->takeReadyImage().isNull());
    EXPECT_FALSE(m_sink->takeReadyImage().isNull());
    EXPECT_TRUE(m_sink->takeReadyImage().isNull());

    // An image given back takes the next frame.
    m_sink->addFreeImage(QImage(64, 32, QImage::Format_RGB888));
    publishBars(0, 64, 32);
    runEvents();
    EXPECT_EQ(3, m_view.count);
}

TEST_F(VideoChannelViewProcess, FramesAreScaledToTheLentImagesAndOtherImagesReplaced)
{
    const struct
    {
        const char* name;
        QImage lent;
        QSize frame;
        QSize expected;
    } cases[] = {
        {"larger frame scaled down", QImage(640, 480, QImage::Format_RGB888), {1280, 720}, {640, 480}},
        {"same size taken as it is", QImage(1280, 720, QImage::Format_RGB888), {1280, 720}, {1280, 720}},
        {"smaller frame scaled up", QImage(320, 240, QImage::Format_RGB888), {160, 96}, {320, 240}},
        {"null image replaced at the frame's size", QImage(), {320, 240}, {320, 240}},
        {"32-bit image replaced at the frame's size", QImage(64, 64, QImage::Format_ARGB32), {320, 240}, {320, 240}},
    };
    // The sink asks for 640x480, but each output follows the lent image's size. A null image, or
    // one not in RGB888, is replaced by an RGB888 image at the frame's own size.
    m_sink->start(0, 640, 480);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink->addFreeImage(c.lent);
        publishBars(0, c.frame.width(), c.frame.height());
        // No events are processed, yet the image is already ready right after publish.
        const QImage ready = m_sink->takeReadyImage();
        ASSERT_FALSE(ready.isNull());
        EXPECT_EQ(c.expected, ready.size());
        EXPECT_EQ(QImage::Format_RGB888, ready.format());
        expectBars(ready);
        int width = 0;
        int height = 0;
        // info reports the size of the stream's frames, not of the image produced; the outputs not
        // wanted here are passed as null.
        m_sink->info(&width, &height, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.frame, QSize(width, height)) << "the stream's own picture size";
    }
}

TEST_F(VideoChannelViewProcess, ViewedPictureKeepsItsPixelsWhenItsImageIsFilledAgain)
{
    QImage shown(64, 32, QImage::Format_RGB888);
    shown.fill(Qt::magenta);
    // The view hands back the image it still shows; the next frame must not
    // write into the view's copy.
    m_sink->addFreeImage(shown);
    m_sink->start(0, 64, 32);
    publishBars(0, 64, 32);
    // The lent image still reads magenta after the frame was converted, so the bars went into
    // pixels of the sink's own rather than into the view's shared copy.
    EXPECT_EQ(QColor(Qt::magenta).rgb(), shown.pixel(0, 0));
    expectBars(m_sink->takeReadyImage());
}

TEST_F(VideoChannelViewProcess, StatusTextsAreDrawnGreenOnBlackWithinTheFrame)
{
    m_sink->start(0, 160, 120);
    const QString withNull = QStringLiteral("Device not connected");
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator()->allocText(&out, withNull));
    QIfPtr<IfFrame> terminated;
    terminated.adopt(out);
    terminated->meta()->setFormat(IfFrameMeta::FormatText);

    // A text that fills its frame to the last byte, with no terminating null.
    out = nullptr;
    const QString text = QStringLiteral("XXXXXXXX");
    // Exactly two bytes per UTF-16 unit, 16 bytes for eight characters, so no null follows the
    // text in the frame.
    ASSERT_TRUE(allocator()->alloc(text.size() * 2, &out));
    QIfPtr<IfFrame> unterminated;
    unterminated.adopt(out);
    std::memcpy(unterminated->data(), text.utf16(), size_t(text.size() * 2));
    unterminated->setSize(text.size() * 2);
    unterminated->meta()->setFormat(IfFrameMeta::FormatText);

    // Both text frames are drawn into a white 160x120 image. The corners must turn black, and row
    // 60 must contain pixels with green above 60 while red and blue stay below 20.
    for (IfFrame* frame : {terminated.get(), unterminated.get()}) {
        QImage lent(160, 120, QImage::Format_RGB888);
        lent.fill(Qt::white);
        m_sink->addFreeImage(lent);
        publish(0, frame);
        const QImage ready = m_sink->takeReadyImage();
        ASSERT_FALSE(ready.isNull());
        EXPECT_EQ(QSize(160, 120), ready.size());
        EXPECT_EQ(qRgb(0, 0, 0), ready.pixel(0, 0));
        EXPECT_EQ(qRgb(0, 0, 0), ready.pixel(159, 119));
        int green = 0;
        for (int x = 0; x < ready.width(); ++x) {
            const QColor pixel = ready.pixelColor(x, 60);
            if (pixel.green() > 60 && pixel.red() < 20 && pixel.blue() < 20)
                ++green;
        }
        EXPECT_GT(green, 0) << "text across the middle row";
        saveTestImageOnFailure(ready, "text");
    }
    int codec = 0;
    // Only text frames have arrived, so the codec is still -1.
    m_sink->info(nullptr, nullptr, &codec, nullptr, nullptr);
    EXPECT_EQ(-1, codec) << "texts leave the stream information alone";
}

TEST_F(VideoChannelViewProcess, ANullImageThatGetsNoPictureStaysInThePool)
{
    // A view shown at no size lends null images. A status text cannot be
    // drawn into one: the frame is dropped and the image kept, not handed
    // out as a picture the view would never give back.
    m_sink->addFreeImage(QImage());
    // Started at 0x0 with a null image as the only one lent.
    m_sink->start(0, 0, 0);
    IfFrame* out = nullptr;
    ASSERT_TRUE(allocator()->allocText(&out, QStringLiteral("Device connected")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    text->meta()->setFormat(IfFrameMeta::FormatText);
    publish(0, text.get());
    runEvents();
    EXPECT_EQ(0, m_view.count);
    EXPECT_TRUE(m_sink->takeReadyImage().isNull());

    // A picture, unlike a text, fills the null image at the frame's size of 64x32 and produces one
    // event.
    publishBars(0, 64, 32);
    runEvents();
    EXPECT_EQ(1, m_view.count);
    EXPECT_EQ(QSize(64, 32), m_sink->takeReadyImage().size());
}

TEST(VideoChannelViewProcessAlone, AnUnknownChannelStartsNothing)
{
    LoadedCore core;
    ASSERT_TRUE(core.load());
    PictureEvents view;
    auto* sink = new QVideoChannelViewProcess(&view, core.app(), QStringLiteral("nothing.here"));
    sink->incRef();
    // The name was never registered, so there is no channel, start leaves the sink unstarted, and
    // stop and decRef are still called on it.
    EXPECT_FALSE(sink->hasChannel());
    sink->start(0, 64, 32);
    EXPECT_FALSE(sink->isStarted());
    sink->stop();
    sink->decRef();
}
