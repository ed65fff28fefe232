// The current item: each change announced once, and the selection cleared in
// a fixed order whenever the connection changes.
#include "QCurrentItem.h"
#include "TestKov.h"
#include "TestSources.h"

#include <gtest/gtest.h>

namespace {

// The names of the signals in the order they came.
class SignalLog
{
public:
    // Each lambda appends in emission order, which is what the ordering checks compare. item is
    // declared before the log, so no signal fires after the log is gone.
    explicit SignalLog(QCurrentItem* item)
    {
        QObject::connect(item, &QCurrentItem::videoChannelChanged, [this] { names << "video"; });
        QObject::connect(item, &QCurrentItem::audioChannelChanged, [this] { names << "audio"; });
        QObject::connect(item, &QCurrentItem::deviceChanged, [this] { names << "device"; });
    }
    QStringList names;
};

} // namespace

TEST(CurrentItem, SettersAnnounceOnlyChanges)
{
    TestKov kov;
    QCurrentItem item(&kov);
    SignalLog log(&item);

    // Setting the same value twice must yield one signal, so three distinct values plus two
    // repeats give exactly video, audio, device.
    item.setVideoChannel("video.live.0.ovra.001.1");
    item.setVideoChannel("video.live.0.ovra.001.1");
    item.setAudioChannel("audio.live.0.ovra.001.0");
    item.setDevice("ovra.001");
    item.setDevice("ovra.001");
    EXPECT_EQ(QStringList({"video", "audio", "device"}), log.names);
    EXPECT_EQ(QString("video.live.0.ovra.001.1"), item.videoChannel());
    EXPECT_EQ(QString("audio.live.0.ovra.001.0"), item.audioChannel());
    EXPECT_EQ(QString("ovra.001"), item.device());

    // From the container: properties and slots behave as the setters.
    log.names.clear();
    // setProperty returns true for a declared property even when the value is unchanged, so both
    // calls pass while only one video signal is logged.
    EXPECT_TRUE(item.setProperty("videoChannel", "video.live.0.ovra.001.2"));
    EXPECT_TRUE(item.setProperty("videoChannel", "video.live.0.ovra.001.2"));
    // The empty string still differs from the earlier audio channel, hence one audio signal.
    EXPECT_TRUE(QMetaObject::invokeMethod(&item, "setAudioChannel", Q_ARG(QString, "")));
    EXPECT_EQ(QStringList({"video", "audio"}), log.names);
    EXPECT_EQ(QString("video.live.0.ovra.001.2"), item.property("videoChannel").toString());
    EXPECT_EQ(QString("ovra.001"), item.property("device").toString());
    CurrentItemInterface* table = &item;
    // The interface must be reachable through qt_metacast by both its class name and its interface
    // id.
    EXPECT_EQ(table, item.qt_metacast("CurrentItemInterface"));
    EXPECT_EQ(table, item.qt_metacast("com.ordex.Kov.CurrentItemInterface/1.0"));
}

TEST(CurrentItem, AnyConnectionChangeClearsTheSelectionInOrder)
{
    TestKov kov;
    ConnectionSource connection;
    QCurrentItem item(&kov);
    // The item follows the connection before the log is attached, so only the signals from
    // clearing and setting are recorded.
    item.followConnection(&connection);
    SignalLog log(&item);

    // Both a rise and a drop must clear. The order is video, audio, device, which is the reverse
    // of the order set here, so the check cannot pass by echoing the setters.
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        item.setDevice("ovra.001");
        item.setAudioChannel("audio.live.0.ovra.001.0");
        item.setVideoChannel("video.live.0.ovra.001.1");
        log.names.clear();
        emit connection.connectionStateChanged(up);
        EXPECT_EQ(QStringList({"video", "audio", "device"}), log.names);
        EXPECT_TRUE(item.videoChannel().isEmpty() && item.audioChannel().isEmpty() && item.device().isEmpty());
    }

    // Only what was set is announced; nothing when all three are empty.
    item.setAudioChannel("audio.live.0.ovra.001.0");
    log.names.clear();
    // With only audio set, clearing announces audio alone. The next change finds all three empty
    // and emits nothing.
    emit connection.connectionStateChanged(true);
    EXPECT_EQ(QStringList({"audio"}), log.names);
    log.names.clear();
    emit connection.connectionStateChanged(false);
    EXPECT_TRUE(log.names.isEmpty());
}
