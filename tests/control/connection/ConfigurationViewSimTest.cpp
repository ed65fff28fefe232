// The configuration view against the loaded core and the simulated
// recording server: the device list follows the servers that connect, and a
// camera renamed at the server renames it in the shown tree and in the title
// of its page.
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovRegistrations.h"
#include "NotifyData.h"
#include "OvraFixture.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QConfigurationView.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "TestWait.h"

#include <QLabel>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// Notes, in core's notifying thread, when the named device has sent the
// notice of its changed contents. Core gathers a device's changes for a
// moment before it notifies: a rename within that moment would arrive
// together with the contents change (flags 16 | 32), which rebuilds the
// whole list rather than the tree alone.
struct ContentsNotice
{
    void seen(IfUnknownObject* object, void* data, int)
    {
        QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::queryFrom(object);
        if (info && info->name() == device && (NotifyData::toInt(data) & 16))
            arrived = true;
    }

    QString device;
    std::atomic<bool> arrived{false};
};

class ConfigurationViewSim : public OvraTest
{
protected:
    static QStringList listedDevices(QConfigurationView& view)
    {
        auto* box = view.findChild<QXmlComboBox*>("devicesComboBox");
        QStringList names;
        for (int n = 0; n < 50; ++n) {
            const QString object = box->objectAt(n);
            if (!object.isEmpty())
                names << object;
        }
        return names;
    }

    static bool treeHolds(QConfigurationView& view, const QString& text)
    {
        auto* tree = view.findChild<QXmlTreeWidget*>("configTreeWidget");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == text)
                return true;
        }
        return false;
    }

    static QString title(QConfigurationView& view)
    {
        return view.findChild<QLabel*>("configurationTitle")->text();
    }

    static bool anyExpanded(QConfigurationView& view)
    {
        auto* tree = view.findChild<QXmlTreeWidget*>("configTreeWidget");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->childCount() > 0 && (*it)->isExpanded())
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(ConfigurationViewSim, ServersJoinTheListAndRenamedCamerasTheTree)
{
    m_kov.parts.admin = &m_admin;
    m_admin.setLoginRequired(true);
    ASSERT_TRUE(m_admin.logIn(QString()));
    registerConfigPages(&m_kov);

    QConfigurationView view(&m_kov, "ConfigView", nullptr, nullptr, QVariantHash(), nullptr);
    view.resize(900, 600);
    view.show();
    auto* box = view.findChild<QXmlComboBox*>("devicesComboBox");
    ASSERT_EQ("kov", box->currentObject());
    EXPECT_FALSE(listedDevices(view).contains("ovra.001"));

    ContentsNotice notice;
    notice.device = "ovra.001";
    QCoreCallback direct(nullptr);
    ASSERT_TRUE(direct.connect(m_core.app()->deviceManager()->changeNotify(), &notice, &ContentsNotice::seen));

    connectProfile(2);
    EXPECT_SOON(listedDevices(view).contains("ovra.001"), 10000);
    EXPECT_EQ("kov", box->currentObject()) << "the chosen device stays";

    box->setSelectedObject("ovra.001");
    ASSERT_EQ("ovra.001", box->currentObject());
    ASSERT_SOON(treeHolds(view, "Camera 2"), 10000);
    EXPECT_TRUE(anyExpanded(view));
    // The server's first page, its first camera's, shows at once.
    auto* tree = view.findChild<QXmlTreeWidget*>("configTreeWidget");
    EXPECT_EQ(tree->currentObject(), tree->objectAt(1)) << "the first entry under the cameras' folder";
    // The title names the page's camera once its name has arrived too.
    ASSERT_EQ_SOON(std::string("Camera 1"), title(view).toStdString(), 10000);

    ASSERT_SOON(notice.arrived, 10000);
    m_sim->renameCamera(1, "Back door");
    // The contents notice may still wait in the GUI thread: the list is
    // rebuilt, and the tree expanded, a moment after it came, which may be
    // before or after the rename's own notice rebuilds the tree collapsed
    // (the view's own test shows that). Either way the tree names the camera.
    EXPECT_SOON(treeHolds(view, "Back door"), 10000);
    EXPECT_FALSE(treeHolds(view, "Camera 2"));
    EXPECT_EQ("ovra.001", box->currentObject());
}

TEST_F(ConfigurationViewSim, APageOpenedBeforeItsCameraWasNamedTakesTheNameInItsTitle)
{
    m_kov.parts.admin = &m_admin;
    m_admin.setLoginRequired(true);
    ASSERT_TRUE(m_admin.logIn(QString()));
    registerConfigPages(&m_kov);

    // The first camera comes without a name, as it does to a page opened
    // before the server's names arrive.
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(2);
    config.cameras[0].name.clear();
    ASSERT_NO_FATAL_FAILURE(connectProfile(config));
    QConfigurationView view(&m_kov, "ConfigView", nullptr, nullptr, QVariantHash(), nullptr);
    view.resize(900, 600);
    view.show();
    auto* box = view.findChild<QXmlComboBox*>("devicesComboBox");
    ASSERT_SOON(listedDevices(view).contains("ovra.001"), 10000);
    box->setSelectedObject("ovra.001");
    ASSERT_SOON(treeHolds(view, "Camera 2"), 10000);
    auto* tree = view.findChild<QXmlTreeWidget*>("configTreeWidget");
    const QString page = tree->objectAt(1);
    ASSERT_EQ(page, tree->currentObject());
    ASSERT_EQ("(no name)", title(view).toStdString());

    m_sim->renameCamera(0, "Gate");
    EXPECT_SOON(treeHolds(view, "Gate"), 10000);
    ASSERT_EQ_SOON(std::string("Gate"), title(view).toStdString(), 10000);
    EXPECT_EQ(page, view.currentPage()) << "the page stays";
}
