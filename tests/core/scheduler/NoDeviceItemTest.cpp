#include "IfDeviceManager.h"
#include "ItemFixture.h"
#include "QCoreCallback.h"

using namespace schedtest;

namespace {

// Counts the device manager's change notifications.
struct ChangeCounter
{
    void onChange(IfUnknownObject*, void*, int) { ++count; }
    int count = 0;
};

class NoDeviceItemTest : public ItemFixture
{
protected:
    int setNoDevice(const QString& id, const QString& name, int seconds)
    {
        return send<IfSetNoDeviceEvent>("SetNoDeviceEvent", {Task, id, name, seconds});
    }
    QGetNoDeviceEventRes getNoDevice(const QString& id)
    {
        return get<IfGetNoDeviceEvent>("GetNoDeviceEvent", {Task, id});
    }

    FakeDevice other{h.objectManager(), "ovra.other"};
};

TEST_F(NoDeviceItemTest, GetAnswersTheConnectedDevicesAndTheWatchedOne)
{
    other.setConnected(h.deviceManager(), true);
    const QString id = addEvent("NoDeviceEvent");
    EXPECT_EQ(eventText(id), "(item not configured)");
    QGetNoDeviceEventRes answer = getNoDevice(id);
    EXPECT_EQ(answer.device, QString());
    EXPECT_EQ(answer.activationTime, 0);
    EXPECT_TRUE(answer.devices.contains("object=\"ovra.other\"")) << answer.devices.toStdString();

    // The watched device is not connected, so it is not in the list, but
    // it is answered.
    ASSERT_EQ(setNoDevice(id, "ovra.dev", 30), Succeeded);
    answer = getNoDevice(id);
    EXPECT_EQ(answer.device, "ovra.dev");
    EXPECT_EQ(answer.activationTime, 30);
    EXPECT_FALSE(answer.devices.contains("ovra.dev\"")) << answer.devices.toStdString();
    EXPECT_TRUE(answer.devices.contains("object=\"ovra.other\"")) << answer.devices.toStdString();

    // A name no object can have fails and leaves the settings alone.
    EXPECT_EQ(setNoDevice(id, "bad name", 5), Failed);
    h.disconnect();
    h.connect();
    answer = getNoDevice(id);
    EXPECT_EQ(answer.device, "ovra.dev");
    EXPECT_EQ(answer.activationTime, 30);
    // Reloaded while the device is away: it counts from the load.
    h.advance(29999);
    EXPECT_FALSE(active());
    h.advance(1);
    EXPECT_TRUE(active());
    device.setAttached(true);
    h.advance(0);
    EXPECT_FALSE(active());
}

// Describing an item must not add a device the device manager does not
// know, which would rebuild every device list for a phantom entry.
TEST_F(NoDeviceItemTest, DescriptionAddsNoDevice)
{
    const QString id = addEvent("NoDeviceEvent");
    ASSERT_EQ(setNoDevice(id, "ovra.ghost", 4), Succeeded);
    h.advance(5000);
    ChangeCounter changes;
    QCoreCallback callbacks;
    ASSERT_TRUE(callbacks.connect(h.deviceManager()->changeNotify(), &changes, &ChangeCounter::onChange));
    EXPECT_EQ(eventText(id), "ovra.ghost has not been connected for 4 sec.");
    h.advance(5000);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(h.deviceManager()->deviceNames(), QStringList());
}

} // namespace
