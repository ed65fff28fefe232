/*
 * Exercises one device record from the device manager: how it builds object names from kind,
 * archive index, device name and channel, keeps live and archive channel bit sets and channel
 * names, empties itself on disconnect, and writes its kinds and channels as XML item trees. The
 * manager's device, tree and channel listings are checked over several such devices. Every test
 * fetches devices through the fixture, which drives a manager on a manually advanced scheduler.
 * Written XML is compared through itemsText, so attribute order never matters.
 */
#include "ManualTaskScheduler.h"
#include "NotifyJournal.h"
#include "QDeviceInfo.h"
#include "QDeviceManager.h"
#include "QIfPtr.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

namespace {

// Builds a bit array of the given size with only the listed indexes set. For example, bitsOf(3,
// {0, 2}) sets bits 0 and 2 of three, the form that setKindChannels takes and channels returns.
QBitArray bitsOf(int size, std::initializer_list<int> set)
{
    QBitArray bits(size);
    for (int i : set)
        bits.setBit(i);
    return bits;
}

// A canonical text of item XML that does not depend on attribute order:
// each item as [object|text|icon] followed by its children in braces.
QString itemsText(const QDomNode& parent)
{
    QString text;
    // Walks element children only, so text or comment nodes never appear. A missing object or icon
    // attribute prints as '-', which the expected strings use for kind and device headings.
    for (QDomElement item = parent.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        text += QStringLiteral("[%1|%2|%3]")
                    .arg(item.hasAttribute("object") ? item.attribute("object") : QStringLiteral("-"),
                         item.attribute("text"),
                         item.hasAttribute("icon") ? item.attribute("icon") : QStringLiteral("-"));
        if (item.hasChildNodes())
            text += "{" + itemsText(item) + "}";
    }
    return text;
}

class DeviceInfoTest : public ::testing::Test
{
protected:
    // Fetches or creates the named device. The manager hands out its pointer with one reference
    // already taken, and adopt keeps that reference instead of adding another, so the holder's
    // release balances it.
    QIfPtr<IfDeviceInfo> device(const QString& name)
    {
        IfDeviceInfo* out = nullptr;
        m_manager.device(name, &out);
        QIfPtr<IfDeviceInfo> held;
        held.adopt(out);
        return held;
    }

    ManualTaskScheduler m_scheduler;
    // Declared after the scheduler so the scheduler exists when the manager is built with its
    // address, and outlives the manager on destruction.
    QDeviceManager m_manager{&m_scheduler};
};

TEST_F(DeviceInfoTest, ObjectNamesOfLiveAndArchiveChannels)
{
    const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
    // Archive index -1 gives the live name kind.live.0.device.channel. Any index from 0 up gives
    // kind.arch.N, so 2 yields video.arch.2.ovra.001.3.
    EXPECT_EQ(ovra->objectName("video", 3, -1), "video.live.0.ovra.001.3");
    EXPECT_EQ(ovra->objectName("video", 3, 2), "video.arch.2.ovra.001.3");
    EXPECT_EQ(ovra->objectName("input", 0, 0), "input.arch.0.ovra.001.0");

    // Mask 1 sets the live bits, here channels 0 and 2 of 32.
    ovra->setKindChannels("video", bitsOf(32, {0, 2}), 1);
    EXPECT_EQ(ovra->objectNames("video", -1), QStringList({"video.live.0.ovra.001.0", "video.live.0.ovra.001.2"}));
    // No archive bits were set.
    EXPECT_TRUE(ovra->objectNames("video", 1).isEmpty());
    EXPECT_TRUE(ovra->objectNames("audio", -1).isEmpty());

    // Mask 2 sets the archive bits, here only bit 1 of 4.
    ovra->setKindChannels("video", bitsOf(4, {1}), 2);
    EXPECT_EQ(ovra->objectNames("video", 1), QStringList({"video.arch.1.ovra.001.1"}));
    // Mask 3 asks for both sets together: live {0, 2} of 32 and archive {1} of 4 give {0, 1, 2},
    // sized like the longer array.
    EXPECT_EQ(ovra->channels("video", 3), bitsOf(32, {0, 1, 2}));
    EXPECT_EQ(ovra->channels("video", 2), bitsOf(4, {1}));
    EXPECT_TRUE(ovra->channels("audio", 3).isEmpty());
}

TEST_F(DeviceInfoTest, ChannelNames)
{
    const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
    ovra->setKindChannels("video", bitsOf(4, {0, 1}), 1);
    ovra->setChannelName("video", 1, "Gate");
    // Outside the channels: ignored.
    ovra->setChannelName("video", 4, "Beyond");

    struct Case
    {
        const char* kind;
        int index;
        const char* name;
    };
    // An unnamed index inside the bit array reads as '(no name)', even when its bit is clear, as
    // with index 3. A negative index, one past the array, or an unknown kind reads as empty.
    const Case cases[] = {
        {"video", 0, "(no name)"}, {"video", 1, "Gate"}, {"video", 3, "(no name)"},
        {"video", -1, ""},         {"video", 4, ""},      {"audio", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ovra->channelName(c.kind, c.index), QString::fromLatin1(c.name)) << c.kind << " " << c.index;

    // A shorter bit array later keeps the names it already had.
    ovra->setKindChannels("video", bitsOf(1, {0}), 1);
    EXPECT_EQ(ovra->channelName("video", 1), "Gate");
}

TEST_F(DeviceInfoTest, DisconnectEmptiesTheDeviceButKeepsIt)
{
    const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
    ovra->setText("Server 1");
    ovra->setKindText("video", "Video");
    ovra->setKindChannels("video", bitsOf(2, {0, 1}), 3);
    ovra->addExtraItem("OvraServerConfig.ovra.001", "Settings", "config");
    EXPECT_EQ(m_manager.deviceNames(), QStringList({"ovra.001"}));

    // Disconnecting drops kinds and text and hides the device from deviceNames, yet the manager
    // keeps the same object, as the identity check below shows.
    ovra->setConnected(false);
    EXPECT_FALSE(ovra->isConnected());
    EXPECT_TRUE(ovra->kinds().isEmpty());
    EXPECT_TRUE(ovra->text().isEmpty());
    EXPECT_TRUE(m_manager.deviceNames().isEmpty());
    EXPECT_FALSE(m_manager.isConnected("ovra.001"));
    EXPECT_EQ(device("ovra.001").get(), ovra.get());

    QDomDocument document;
    QDomElement root = document.createElement("items");
    // An emptied device writes no item even with configuration on, where its extra item would
    // otherwise come first.
    ovra->treeItems("", root, true, 3);
    EXPECT_FALSE(root.hasChildNodes());

    ovra->setConnected(true);
    EXPECT_TRUE(m_manager.isConnected("ovra.001"));
    // Reconnecting does not bring back what disconnect cleared.
    EXPECT_TRUE(ovra->kinds().isEmpty());
}

TEST_F(DeviceInfoTest, MissingKindsGiveNeutralAnswers)
{
    const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
    EXPECT_TRUE(ovra->kindText("video").isEmpty());
    EXPECT_TRUE(ovra->kindGroupView("video").isEmpty());
    EXPECT_TRUE(ovra->kindChannelView("video").isEmpty());
    // Setting a flag or a text on an unknown kind creates that kind.
    ovra->setKindFlag("audio", true);
    ovra->setKindText("video", "Video");
    EXPECT_EQ(ovra->kinds(), QStringList({"audio", "video"}));
    ovra->removeExtraItem("nothing");

    QDomNode none;
    // A null DOM node has no document to create items in, so both listings answer false.
    EXPECT_FALSE(ovra->treeItems("", none, false, 1));
    EXPECT_FALSE(ovra->channelItems("video", none, 1));
}

TEST_F(DeviceInfoTest, TreeAndChannelItems)
{
    const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
    ovra->setText("Server 1");
    ovra->setKindText("video", "Video");
    ovra->setKindGroupView("video", "OvraCameras");
    ovra->setKindChannelView("video", "OvraCameraConfig");
    ovra->setKindChannels("video", bitsOf(3, {0, 2}), 1);
    ovra->setKindChannels("video", bitsOf(3, {1}), 2);
    ovra->setChannelName("video", 0, "Gate");
    ovra->setKindText("input", "Inputs");
    ovra->setKindChannels("input", bitsOf(1, {0}), 1);
    ovra->addExtraItem("OvraServerConfig.ovra.001", "Settings", "config");

    struct Case
    {
        const char* kindPrefix;
        bool configuration;
        int mask;
        const char* items;
    };
    // Outside configuration, kind headings carry no object, and each channel row repeats its
    // object name as icon. The input kind is listed before video although it was set later.
    const Case cases[] = {
        {"", false, 1,
         "[-|Inputs|-]{[input.live.0.ovra.001.0|(no name)|input.live.0.ovra.001.0]}"
         "[-|Video|-]{[video.live.0.ovra.001.0|Gate|video.live.0.ovra.001.0]"
         "[video.live.0.ovra.001.2|(no name)|video.live.0.ovra.001.2]}"},
        // Archive bits list the same live object names.
        {"vid", false, 2, "[-|Video|-]{[video.live.0.ovra.001.1|(no name)|video.live.0.ovra.001.1]}"},
        // Configuration: extra items first; a kind without channel view
        // lists no channels, and without group view or channels it goes.
        {"", true, 1,
         "[OvraServerConfig.ovra.001|Settings|config]"
         "[OvraCameras.video.ovra.001|Video|video.ovra.001]"
         "{[OvraCameraConfig.video.live.0.ovra.001.0|Gate|video.live.0.ovra.001.0]"
         "[OvraCameraConfig.video.live.0.ovra.001.2|(no name)|video.live.0.ovra.001.2]}"},
        {"audio", false, 3, ""},
    };
    for (const Case& c : cases) {
        QDomDocument document;
        QDomElement root = document.createElement("items");
        // The call returns true even when no kind matches; the audio prefix case expects an empty
        // string.
        EXPECT_TRUE(ovra->treeItems(c.kindPrefix, root, c.configuration, c.mask));
        EXPECT_EQ(itemsText(root), QString::fromLatin1(c.items)) << c.kindPrefix << " " << c.configuration;
    }

    QDomDocument document;
    QDomElement root = document.createElement("items");
    // With mask 3, live bits {0, 2} and archive bit {1} merge into one item per set channel, each
    // under its live name.
    EXPECT_TRUE(ovra->channelItems("video", root, 3));
    EXPECT_EQ(itemsText(root),
              "[video.live.0.ovra.001.0|Gate|video.live.0.ovra.001.0]"
              "[video.live.0.ovra.001.1|(no name)|video.live.0.ovra.001.1]"
              "[video.live.0.ovra.001.2|(no name)|video.live.0.ovra.001.2]");
}

TEST_F(DeviceInfoTest, ManagerTreesVisitConnectedDevicesByPrefix)
{
    const QIfPtr<IfDeviceInfo> first = device("ovra.001");
    const QIfPtr<IfDeviceInfo> second = device("ovra.002");
    const QIfPtr<IfDeviceInfo> other = device("demo.001");
    const QIfPtr<IfDeviceInfo> gone = device("ovra.003");
    first->setText("One");
    first->setKindText("video", "Video");
    first->setKindChannels("video", bitsOf(1, {0}), 1);
    second->setText("Two");
    second->setKindText("audio", "Audio");
    second->setKindChannels("audio", bitsOf(2, {1}), 1);
    other->setText("Demo");
    other->setKindChannels("video", bitsOf(1, {0}), 1);
    gone->setConnected(false);

    QDomDocument document;
    QDomElement items = document.createElement("items");
    // Only connected devices whose names begin with ovra are listed: ovra.003 is disconnected, and
    // demo.001 has another prefix.
    EXPECT_TRUE(m_manager.deviceItems("ovra", items));
    EXPECT_EQ(itemsText(items), "[ovra.001|One|ovra.001][ovra.002|Two|ovra.002]");

    QDomElement tree = document.createElement("tree");
    // Device headings carry no object and use the device name as icon. The kind items under them
    // follow the single-device rules above.
    EXPECT_TRUE(m_manager.deviceTree("ovra", "", tree, false, 1));
    EXPECT_EQ(itemsText(tree),
              "[-|One|ovra.001]{[-|Video|-]{[video.live.0.ovra.001.0|(no name)|video.live.0.ovra.001.0]}}"
              "[-|Two|ovra.002]{[-|Audio|-]{[audio.live.0.ovra.002.1|(no name)|audio.live.0.ovra.002.1]}}");

    // A device without the kind adds no item; without children nothing goes in.
    QDomElement channels = document.createElement("channels");
    // An empty device prefix visits every connected device, demo.001 first. Channel rows sit
    // straight under each device heading with no kind level, and ovra.002, lacking video, adds
    // nothing.
    EXPECT_TRUE(m_manager.channelTree("", "video", channels, 1));
    EXPECT_EQ(itemsText(channels),
              "[-|Demo|demo.001]{[video.live.0.demo.001.0|(no name)|video.live.0.demo.001.0]}"
              "[-|One|ovra.001]{[video.live.0.ovra.001.0|(no name)|video.live.0.ovra.001.0]}");

    // The device tree keeps a device even when it has nothing to show.
    QDomElement empty = document.createElement("tree");
    // In configuration mode, demo.001's video kind has neither group view nor channel view, so no
    // kind item appears, but the device heading stays.
    EXPECT_TRUE(m_manager.deviceTree("demo", "", empty, true, 1));
    EXPECT_EQ(itemsText(empty), "[-|Demo|demo.001]");

    QDomNode none;
    // All three manager listings answer false for a null node.
    EXPECT_FALSE(m_manager.deviceItems("", none));
    EXPECT_FALSE(m_manager.deviceTree("", "", none, false, 1));
    EXPECT_FALSE(m_manager.channelTree("", "video", none, 1));
}

} // namespace
