/*
 * Tests the widget that shows one video channel. It covers the size the widget subscribes at, the
 * pictures it draws, the optional info line, the stream chosen from stored settings and from the
 * context menu, how that choice is saved, and the red frame that marks the current channel. The
 * fixture points local settings and a connection to server "c1" at a temporary directory and loads
 * the core. It then fills a test kov's parts with the app, the settings and a current-item tracker
 * before any view is built. addChannel registers test channels, makeView builds a view with or
 * without a settings group, and runMenu and choose drive the context menu the way an operator
 * would. The last test checks only the info line's text.
 */
#include "GlobalSettingsInterface.h"
#include "IfApp.h"
#include "IfFrame.h"
#include "IfObjectManager.h"
#include "LoadedCore.h"
#include "LocalSettingsFile.h"
#include "QCurrentItem.h"
#include "QIfPtr.h"
#include "QSettingsManager.h"
#include "QVideoChannelView.h"
#include "TestColourBars.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestVideoChannel.h"
#include "TestWait.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString NameA = QStringLiteral("video.live.0.viewtest.1.0");
const QString NameB = QStringLiteral("video.live.0.viewtest.1.1");

class VideoChannelView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setLocalSettingsFile(m_dir.path());
        m_settings.setSettingsPath(m_dir.path());
        ASSERT_TRUE(m_settings.connectServer("c1"));
        ASSERT_TRUE(m_core.load());
        m_kov.parts.app = m_core.app();
        m_kov.parts.settings = &m_settings;
        m_kov.parts.settingsManager = &m_settings;
        // The current-item object is created once the app and settings are in m_kov, and is then
        // set as both current and currentItem.
        m_current = std::make_unique<QCurrentItem>(&m_kov);
        m_kov.parts.current = m_current.get();
        m_kov.parts.currentItem = m_current.get();
    }

    TestVideoChannel* addChannel(const QString& name, int streams)
    {
        // Registers a channel with the given number of streams under name. The pointer returned is
        // used to publish frames and to inspect each stream's subscriptions.
        QIfPtr<TestVideoChannel> channel(new TestVideoChannel(streams));
        EXPECT_TRUE(m_core.app()->objectManager()->registerObject(name, channel.get()));
        return channel.get();
    }

    std::unique_ptr<QVideoChannelView> makeView(const QString& name, const QString& group = QString())
    {
        // With no group the view gets no global settings, and WithoutSettingsNothingIsWritten
        // checks that its stream choice is then not stored.
        GlobalSettingsInterface* global = group.isEmpty() ? nullptr : m_settings.globalSettings(group);
        return std::make_unique<QVideoChannelView>(&m_kov, name, nullptr, global, QVariantHash(), nullptr);
    }

    void publishBars(TestVideoChannel* channel, int stream, int width, int height)
    {
        QIfPtr<IfFrame> frame;
        frame.adopt(TestColourBars::frame(m_core.app()->frameAllocator(), width, height));
        ASSERT_TRUE(frame);
        channel->at(stream).publish(frame.get());
    }

    // Reads the INI file the server connection keeps for a group under c1, or returns an empty
    // string if it cannot be opened.
    QString serverFileText(const QString& group) const
    {
        QFile file(m_dir.filePath("c1/" + group + ".ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Returns the index, among the view's QActions, of the only checked one: -1 if none is
    // checked, -2 if more than one is. Tests compare that index with a stream number.
    static int checkedStream(QVideoChannelView& view)
    {
        const QList<QAction*> actions = view.findChildren<QAction*>();
        int checked = -1;
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->isChecked())
                checked = checked == -1 ? i : -2;
        }
        return checked;
    }

    // Opens the view's context menu; `pick` sees the menu while it runs and
    // closes it, choosing an entry or none. False when no menu came up.
    static bool runMenu(QVideoChannelView& view, const std::function<void(QMenu*)>& pick)
    {
        bool opened = false;
        // The zero timer is queued before the event is sent. If the view runs its menu in a local
        // event loop, the timer fires inside it and finds the menu as the active popup.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                pick(menu);
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&view, &event);
        // Without a menu the timer runs here.
        QCoreApplication::processEvents();
        return opened;
    }

    // Chooses the entry as the operator does, so that the menu's exec
    // answers it; an entry that is not there closes the menu.
    static void choose(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // Making the entry active and pressing Return chooses it through the keyboard, as
                // an operator would.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    }

    QTemporaryDir m_dir;
    LoadedCore m_core;
    QSettingsManager m_settings;
    TestKov m_kov;
    std::unique_ptr<QCurrentItem> m_current;
};

} // namespace

TEST_F(VideoChannelView, ShowsScaledPicturesAtItsEvenSizeAndFollowsResizes)
{
    TestVideoChannel* channel = addChannel(NameA, 3);
    auto view = makeView(NameA);
    // An odd size of 641x481 makes the view subscribe at 640x480, each side rounded down to even.
    view->resize(641, 481);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_EQ(1, channel->at(2).live.size()) << "stream 3 by default";
    EXPECT_EQ(QSize(640, 480), channel->at(2).live.first()) << "at the even size";

    publishBars(channel, 2, 1280, 720);
    ASSERT_EQ_SOON(QSize(640, 480), view->picture().size(), 10000);
    const QImage grabbed = view->grab().toImage();
    // The 640-wide grab is split into equal bars, each sampled at its middle on row 300.
    const int bar = 640 / TestColourBars::Count;
    for (int i = 0; i < TestColourBars::Count; ++i)
        EXPECT_TRUE(pixelNear(grabbed, QPoint(i * bar + bar / 2, 300), TestColourBars::colour(i), 14)) << "bar " << i;
    saveTestImageOnFailure(grabbed, "bars");

    // The two pool images keep their size until they come back; what goes
    // back afterwards has the new even size.
    view->resize(321, 241);
    // The subscription follows the resize at once: 321x241 becomes 320x240.
    EXPECT_EQ(QSize(320, 240), channel->at(2).live.first());
    const QList<QSize> expected{{640, 480}, {640, 480}, {320, 240}};
    for (const QSize& size : expected) {
        const QImage before = view->picture();
        publishBars(channel, 2, 640, 480);
        // The cacheKey changes with each new image, so this waits for the next picture rather than
        // the one already shown.
        ASSERT_SOON(view->picture().cacheKey() != before.cacheKey(), 10000);
        EXPECT_EQ(size, view->picture().size());
    }

    // Hiding drops the subscription; showing again subscribes at the last even size, 320x240.
    view->hide();
    EXPECT_TRUE(channel->at(2).live.isEmpty()) << "hiding stops the sink";
    view->show();
    EXPECT_EQ(QSize(320, 240), channel->at(2).live.first());
}

TEST_F(VideoChannelView, InformationLineIsDrawnBelowThePictureOnlyWhenAskedFor)
{
    TestVideoChannel* channel = addChannel(NameA, 3);
    auto view = makeView(NameA);
    view->resize(320, 240);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    publishBars(channel, 2, 320, 240);
    ASSERT_SOON(!view->picture().isNull(), 10000);
    // The bars are at most 75% bright: full white is the line's text.
    const auto whiteInLine = [](const QImage& image) {
        int white = 0;
        // Counts pure white pixels in the bottom 20 rows, skipping the first 10 columns.
        for (int y = image.height() - 20; y < image.height(); ++y)
            for (int x = 10; x < image.width(); ++x)
                white += image.pixelColor(x, y) == QColor(255, 255, 255) ? 1 : 0;
        return white;
    };
    EXPECT_EQ(0, whiteInLine(view->grab().toImage()));
    EXPECT_EQ(view->rect(), view->pictureRect());
    view->setShowInfo(true);
    EXPECT_TRUE(view->property("showInfo").toBool());
    const QImage shown = view->grab().toImage();
    EXPECT_GT(whiteInLine(shown), 20);
    saveTestImageOnFailure(shown, "info");

    // The line has a strip of its own: the picture above it is smaller, and
    // the sink is asked for frames of that size.
    const QRect picture = view->pictureRect();
    EXPECT_EQ(QRect(0, 0, 320, picture.height()), picture);
    // The picture loses at least one font line of height to the info strip.
    EXPECT_LE(picture.height(), 240 - view->fontMetrics().height());
    // The requested height is rounded down to even by clearing its low bit, so 223 would become
    // 222.
    EXPECT_EQ(QSize(320, picture.height() & ~1), channel->at(2).live.first());
    view->setShowInfo(false);
    EXPECT_EQ(view->rect(), view->pictureRect());
    EXPECT_EQ(QSize(320, 240), channel->at(2).live.first());
}

TEST_F(VideoChannelView, StoredStreamIsClampedAndACameraWithFewerStreamsGetsItsLast)
{
    const struct
    {
        const char* name;
        QVariant stored;
        int streams;
        int stream;
        int subscribed;
    } cases[] = {
        {"nothing stored: stream 3", QVariant(), 3, 2, 2},
        {"stored 0", 0, 3, 0, 0},
        {"stored 1 on a one-stream camera", 1, 1, 1, 0},
        {"default on a two-stream camera", QVariant(), 2, 2, 1},
        {"7 clamped to 2", 7, 3, 2, 2},
        {"-3 clamped to 0", -3, 3, 0, 0},
        {"no number: the default", "x", 3, 2, 2},
    };
    // Each case uses a fresh channel name and settings group, so a value stored for one case never
    // reaches another.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = NameA + QString::number(++n);
        const QString group = QStringLiteral("view%1").arg(n);
        TestVideoChannel* channel = addChannel(name, c.streams);
        // The stored value is written under the group's lock before the view is built, so the view
        // reads it in its constructor.
        if (c.stored.isValid()) {
            std::unique_ptr<GlobalSettingsInterface> writer(m_settings.globalSettings(group));
            writer->validate();
            ASSERT_TRUE(writer->lock());
            writer->setValue("stream", c.stored);
            writer->unlock();
        }
        auto view = makeView(name, group);
        EXPECT_EQ(c.stream, view->stream());
        EXPECT_EQ(c.stream, checkedStream(*view));
        view->resize(64, 48);
        view->show();
        // Only the expected stream has a subscriber. For example, on a one-stream camera a stored
        // 1 keeps stream() at 1 but subscribes stream 0, the camera's last; on a two-stream camera
        // the default of 2 subscribes stream 1.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i == c.subscribed ? 1 : 0, channel->at(i).live.size()) << "stream " << i;
    }
}

TEST_F(VideoChannelView, MenuOffersTheCamerasStreamsAndRestartsOnlyForAnotherOne)
{
    TestVideoChannel* one = addChannel(NameB, 1);
    auto single = makeView(NameB);
    single->resize(64, 48);
    single->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(single.get()));
    QStringList offered;
    ASSERT_TRUE(runMenu(*single, [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered << action->text();
        menu->close();
    }));
    // Entries are numbered from 1, so the only stream, index 0, is offered as "Stream 1".
    EXPECT_EQ(QStringList{"Stream 1"}, offered);
    EXPECT_EQ(1, one->at(0).live.size());

    TestVideoChannel* channel = addChannel(NameA, 3);
    auto view = makeView(NameA, "streams");
    view->resize(64, 48);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_EQ(1, channel->at(2).live.size());
    // The sink is identified by its key in the channel's subscription map, so it can be followed
    // across streams.
    void* sink = channel->at(2).live.firstKey();

    // The current stream again: nothing restarts and its entry stays checked.
    publishBars(channel, 2, 64, 48);
    ASSERT_SOON(!view->picture().isNull(), 10000);
    // The recorded size is overwritten with 1x1, so any new subscription would show up by
    // replacing it.
    channel->at(2).live[sink] = QSize(1, 1);
    ASSERT_TRUE(runMenu(*view, [](QMenu* menu) { choose(menu, "Stream 3"); }));
    EXPECT_EQ(QSize(1, 1), channel->at(2).live.value(sink)) << "no new subscription";
    EXPECT_EQ(2, checkedStream(*view));
    EXPECT_EQ(2, view->stream());

    ASSERT_TRUE(runMenu(*view, [](QMenu* menu) { choose(menu, "Stream 1"); }));
    EXPECT_EQ(0, view->stream());
    EXPECT_EQ(0, checkedStream(*view));
    // Choosing "Stream 1" moves the same sink from stream 2 to stream 0 at the view's size of
    // 64x48.
    EXPECT_TRUE(channel->at(2).live.isEmpty());
    EXPECT_EQ(QSize(64, 48), channel->at(0).live.value(sink));

    // Written by the deferred save, or at the latest when the view goes.
    view.reset();
    EXPECT_TRUE(serverFileText("streams").contains("stream=0")) << serverFileText("streams").toStdString();
}

TEST_F(VideoChannelView, WithoutSettingsNothingIsWritten)
{
    addChannel(NameA, 3);
    auto view = makeView(NameA);
    EXPECT_EQ(2, checkedStream(*view));
    view->setStream(1);
    view.reset();
    // Every INI file under c1 is checked; chopped(4) removes ".ini" to recover the group name.
    for (const QString& file : QDir(m_dir.filePath("c1")).entryList(QDir::Files))
        EXPECT_FALSE(serverFileText(file.chopped(4)).contains("stream=")) << file.toStdString();
}

TEST_F(VideoChannelView, ClickMakesTheChannelCurrentAndEveryViewOfItDrawsTheRedFrame)
{
    addChannel(NameA, 3);
    addChannel(NameB, 3);
    auto first = makeView(NameA);
    auto second = makeView(NameA);
    auto other = makeView(NameB);
    for (QVideoChannelView* view : {first.get(), second.get(), other.get()}) {
        view->resize(40, 30);
        view->show();
    }
    // A view counts as framed when both its left edge at mid-height and its top edge at mid-width
    // are pure red.
    const auto framed = [](QVideoChannelView& view) {
        const QImage image = view.grab().toImage();
        return image.pixelColor(0, 15) == QColor(255, 0, 0) && image.pixelColor(20, 0) == QColor(255, 0, 0);
    };
    EXPECT_FALSE(framed(*first));

    m_current->setVideoChannel(NameB);
    EXPECT_TRUE(framed(*other));
    // Clicking a view of NameA makes that channel current, so both views of NameA draw the frame
    // and the NameB view loses it.
    QTest::mouseClick(second.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(NameA, m_current->videoChannel());
    EXPECT_TRUE(framed(*first));
    EXPECT_TRUE(framed(*second));
    EXPECT_FALSE(framed(*other));
    const QImage plain = other->grab().toImage();
    EXPECT_EQ(QColor(0, 0, 0), plain.pixelColor(20, 15)) << "no picture yet: black";
}

TEST_F(VideoChannelView, ANameThatIsNoChannelShowsBlackAndSubscribesNothing)
{
    auto view = makeView(QStringLiteral("nothing.here.9"));
    view->resize(40, 30);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QImage image = view->grab().toImage();
    EXPECT_EQ(QColor(0, 0, 0), image.pixelColor(20, 15));
    EXPECT_FALSE(runMenu(*view, [](QMenu* menu) { menu->close(); })) << "no streams to offer";
    // Even without a channel, setStream records the stream and stream() reports it.
    view->setStream(0);
    EXPECT_EQ(0, view->stream());
}

TEST(VideoChannelViewInfo, TheLineNamesCodecSizeMegabitsAndRate)
{
    const struct
    {
        int width, height, codec, fps;
        qint64 bitrate;
        const char* text;
    } cases[] = {
        {1280, 720, 5, 25, 250000, "H264, size: 1280x720, bitrate: 2.00 Mbps, 25 fps"},
        {352, 288, 1, 12, 12345, "MPEG4, size: 352x288, bitrate: 0.10 Mbps, 12 fps"},
        {640, 480, 2, 5, 0, "MJPEG, size: 640x480, bitrate: 0.00 Mbps, 5 fps"},
        {640, 480, 3, 25, 125000, "Unknown, size: 640x480, bitrate: 1.00 Mbps, 25 fps"},
        {0, 0, -1, 0, 0, "Unknown, size: 0x0, bitrate: 0.00 Mbps, 0 fps"},
    };
    // The bitrate argument is scaled by 8/1,000,000 and shown with two decimals: 250000 gives 2.00
    // and 12345 gives 0.10. Codecs 5, 1 and 2 are named H264, MPEG4 and MJPEG, while 3 and -1 give
    // Unknown.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QVideoChannelView::infoText(c.width, c.height, c.codec, c.fps, c.bitrate).toStdString());
}
