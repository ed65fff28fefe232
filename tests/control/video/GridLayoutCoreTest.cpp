// A new layout filled with the cameras of a real core connected to the
// simulated recording server, written as a workstation writes it.
#include "GlobalSettingsInterface.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "LayoutFixture.h"
#include "OvraSimServer.h"
#include "QGridLayoutSettings.h"
#include "QIfPtr.h"
#include "TestCoreApp.h"
#include "TestSimCore.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// The cameras of every device, as the control's trees list them.
int cameraCount(IfApp* app)
{
    int count = 0;
    IfDeviceManager* devices = app->deviceManager();
    // Asks each device for its video tree items inside a scratch element, then counts the children
    // of the first element placed under it.
    for (const QString& name : devices->deviceNames()) {
        IfDeviceInfo* out = nullptr;
        devices->device(name, &out);
        QIfPtr<IfDeviceInfo> device;
        // When the lookup leaves out null, the pointer stays empty and the device is skipped.
        device.adopt(out);
        QDomDocument doc;
        QDomElement item = doc.createElement("item");
        doc.appendChild(item);
        if (device && device->treeItems("video", item, false, 1))
            for (QDomElement e = item.firstChildElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                ++count;
    }
    return count;
}

class GridLayoutCore : public LayoutFixture
{
};

} // namespace

TEST_F(GridLayoutCore, NewLayoutShowsTheServersCamerasAndIsWrittenLater)
{
    TestSimCore site(ovrasim::OvraSimConfig::standard(3), path());
    TestCoreApp& core = site.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(site.connect());
    // Waits up to 20 s for all three simulated cameras before the manager starts, because the new
    // layout is expected to hold them.
    ASSERT_TRUE(QTest::qWaitFor([&core] { return cameraCount(core.app()) == 3; }, 20000));
    m_kov.parts.app = core.app();
    startManager();

    const QString group = m_manager->addGroup("g1", "Site", "");
    ASSERT_FALSE(group.isEmpty());
    QElapsedTimer added;
    added.start();
    const QString id = m_manager->addLayout("u1", "layout.grid4x4c7", "Hall", 5, group);
    ASSERT_EQ(QString("layout.u1"), id);
    QGridLayoutSettings* layout = m_manager->layout(id);
    const QString prefix = "video.live.0.ovra.001.";
    for (int area = 0; area < 16; ++area) {
        SCOPED_TRACE(area);
        // Areas 0, 2 and 8 get cameras 0, 1 and 2 on stream 2; every other area stays empty with
        // stream 0.
        const int camera = area == 0 ? 0 : area == 2 ? 1 : area == 8 ? 2 : -1;
        EXPECT_EQ(camera < 0 ? QString() : prefix + QString::number(camera), layout->view(area));
        EXPECT_EQ(camera < 0 ? 0 : 2, layout->stream(area));
    }
    // The tree at once, the layout after the save delay.
    EXPECT_TRUE(diskText("layoutManager").contains(id));
    EXPECT_TRUE(diskText("layout_u1").isEmpty());
    // A zoom change, then a wait for the layout's group to reach the disk. It must come at least
    // 2500 ms after the add, because of the save delay.
    layout->setZoom(0, QRect(0, 0, 5000, 5000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !diskText("layout_u1").isEmpty(); }, 6000));
    EXPECT_GE(added.elapsed(), 2500);
    const QString text = diskText("layout_u1");
    for (int area = 0; area < 16; ++area)
        for (const char* key : {"view_", "stream_", "context_", "values_"})
            EXPECT_TRUE(text.contains(QStringLiteral("%1%2=").arg(key).arg(area))) << key << area;
    EXPECT_TRUE(text.contains("gridData=")) << qPrintable(text);
    EXPECT_TRUE(text.contains("gridDataSize=")) << qPrintable(text);

    // Zoom lives in memory only.
    layout->setZoom(2, QRect(0, 0, 2000, 2000));
    // No lock is held, so no write of the layout's settings is under way, and the text on disk
    // must be unchanged.
    EXPECT_FALSE(layout->globalSettings()->hasLock());
    EXPECT_EQ(text, diskText("layout_u1"));

    // The manager goes while its core is still connected, before the disconnect.
    m_manager.reset();
    core.app()->connectionManager()->disconnect();
}
