/*
 * Checks what the scheduler writes to the INI settings file once an item of each type is added and
 * configured. Each case pairs an item type with a lambda that sends that type's Set command, and
 * with the keys and values expected afterwards. The loop adds the item to the actions, conditions
 * or events list, runs the lambda, then opens the harness's settings file and compares the item's
 * group key by key.
 */
#include "ItemFixture.h"

#include <QBitArray>
#include <QSettings>

#include <functional>

using namespace schedtest;

namespace {

class ItemSettingsTest : public ItemFixture
{
};

// The keys each item writes into its group of the shared settings file,
// which other installations read back.
TEST_F(ItemSettingsTest, ItemsStoreTheirConfigurationUnderTheirKeys)
{
    device.serveVideo(1);
    // Quarter hours 3 and 671 ticked, as the stored bits.
    char bits[kSchedulerWeekSlots / 8] = {};
    // QBitArray::fromBits reads each byte least significant bit first, so 0x08 in byte 0 is slot 3
    // and 0x80 in byte 83 is slot 83 * 8 + 7 = 671, the two slots the TimeTableEvent case sets.
    bits[0] = 0x08;
    bits[83] = char(0x80);
    const QBitArray week = QBitArray::fromBits(bits, kSchedulerWeekSlots);
    const struct
    {
        const char* type;
        bool action;
        std::function<int(const QString&)> set;
        QVariantMap stored;
    } cases[] = {
        {"VideoMotionEvent", false,
         [this](const QString& id) {
             // The request carries the mask as a signed int, but the expected value is the
             // unsigned 0x80000005u; values are compared as text, so the stored key must hold the
             // unsigned decimal form.
             return send<IfSetVideoMotionEvent>("SetVideoMotionEvent",
                                                  {Task, id, device.videoName(1), 12, int(0x80000005u)});
         },
         {{"activationTime", 12}, {"videoId", "video.live.0.ovra.dev.1"}, {"windowMask", 0x80000005u}}},
        {"VideoNoSignalCondition", false,
         [this](const QString& id) {
             return send<IfSetVideoNoSignalEvent>("SetVideoNoSignalEvent",
                                                    {Task, id, device.videoName(1), 7});
         },
         {{"activationTime", 7}, {"videoId", "video.live.0.ovra.dev.1"}}},
        {"NoDeviceEvent", false,
         [this](const QString& id) {
             return send<IfSetNoDeviceEvent>("SetNoDeviceEvent", {Task, id, "ovra.dev", 90});
         },
         {{"activationTime", 90}, {"deviceId", "ovra.dev"}}},
        {"SchedulerDatesCondition", false,
         [this](const QString& id) {
             return send<IfSetTaskDates>("SetTaskDates", {Task, id, 1772445600000LL, 1772532000000LL});
         },
         {{"beginTime", 1772445600000LL}, {"endTime", 1772532000000LL}}},
        {"TimeTableEvent", false,
         [this](const QString& id) {
             QSetTimeTableReq request{Task, id, "Nights", {}};
             request.week[3] = true;
             request.week[671] = true;
             return send<IfSetTimeTable>("SetTimeTable", request);
         },
         {{"title", "Nights"}, {"week", week}}},
        {"SchedulerPtzPreset", true,
         [this](const QString& id) {
             return send<IfSetPtzPreset>("SetPtzPreset", {Task, id, device.videoName(1), 4, 30});
         },
         {{"videoId", "video.live.0.ovra.dev.1"}, {"preset", 4}, {"waitTime", 30}}},
        {"SchedulerPtzPresets", true,
         [this](const QString& id) {
             return send<IfSetPtzPresets>("SetPtzPresets", {Task, id, device.videoName(1), 4, 6, 30});
         },
         {{"videoId", "video.live.0.ovra.dev.1"}, {"preset1", 4}, {"preset2", 6}, {"waitTime", 30}}},
        {"SchedulerStartProgram", true,
         [this](const QString& id) {
             // The last argument holds a comma and quotes, so this case checks that the list comes
             // back from the INI file as the same string list.
             return send<IfSetStartProgram>("SetStartProgram",
                                              {Task, id, "/usr/bin/logger", {"-t", "kov", "a, b \"c\""}});
         },
         {{"programName", "/usr/bin/logger"}, {"programArgs", QStringList({"-t", "kov", "a, b \"c\""})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Actions are chosen by the flag; the rest are conditions when the type name ends in
        // Condition and events otherwise, which is why VideoNoSignalCondition gets a condition id
        // although its Set command is named for events.
        const QString id = c.action ? addAction(c.type)
                           : QString(c.type).endsWith("Condition") ? addCondition(c.type)
                                                                    : addEvent(c.type);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_EQ(c.set(id), Succeeded);
        QSettings file(h.settingsFile(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Scheduler.task.001.") + id);
        // Equal key counts mean the item writes no key beyond the expected ones; the actual keys
        // are printed on a mismatch.
        EXPECT_EQ(file.childKeys().size(), c.stored.size()) << file.childKeys().join(",").toStdString();
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QVariant value = file.value(it.key());
            // Values read from an INI file come back as strings, so scalars are compared through
            // toString, while bit arrays and string lists are compared as whole variants.
            if (it.value().type() == QVariant::BitArray || it.value().type() == QVariant::StringList)
                EXPECT_EQ(value, it.value());
            else
                EXPECT_EQ(value.toString(), it.value().toString());
        }
    }
}

} // namespace
