// The root's registrations: the view table into the view manager and the
// control's own device with its configuration pages in the real core.
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovRegistrations.h"
#include "LoadedCore.h"
#include "QIfPtr.h"
#include "QKovArchivePlayerView.h"
#include "QLogView.h"
#include "QVideoDisplayFactory.h"
#include "QViewFactory.h"
#include "QViewManager.h"
#include "TestKov.h"

#include <QDomDocument>
#include <QSet>

#include "VideoLayerFactoryInterface.h"

#include <gtest/gtest.h>

#include <memory>

TEST(KovRegistrations, TheViewTableHoldsEveryTypeOnceAndRegistersTheBuiltClasses)
{
    const QVector<ViewRegistration>& table = viewRegistrations();
    ASSERT_EQ(table.size(), 36);
    QSet<QString> types;
    for (const ViewRegistration& row : table)
        types.insert(row.type);
    EXPECT_EQ(types.size(), 36);

    TestKov kov;
    QViewManager views;
    views.init();
    kov.parts.views = &views;
    registerViews(&kov);

    QDomDocument document;
    QDomElement parent = document.createElement("root");
    views.fillAllItems(parent);
    ASSERT_EQ(parent.childNodes().size(), 1);
    const QDomElement other = parent.firstChildElement();
    EXPECT_EQ(other.attribute("category"), "Other");
    const QDomElement log = other.firstChildElement();
    EXPECT_EQ(log.attribute("object"), "LogView");
    EXPECT_EQ(log.attribute("text"), "Logs");
    EXPECT_EQ(log.attribute("icon"), "log");
    const QDomElement archive = log.nextSiblingElement();
    EXPECT_EQ(archive.attribute("object"), "ArchPlayerView");
    EXPECT_EQ(archive.attribute("text"), "Archive");
    EXPECT_EQ(archive.attribute("icon"), "archive");
    EXPECT_TRUE(archive.nextSiblingElement().isNull());

    EXPECT_TRUE(views.hasFlags("LogView", 7));
    EXPECT_FALSE(views.hasFlags("LogView", 8));
    for (const char* type : {"LiveView", "video", "layout", "SchedulerPlaySoundActionConfig"})
        EXPECT_FALSE(views.isRegistered(type)) << type << ": its class is not built yet";

    std::unique_ptr<QWidget> view(views.createView(nullptr, "LogView", nullptr, nullptr, {}));
    EXPECT_NE(qobject_cast<QLogView*>(view.get()), nullptr);
    // Without an archive the player view drives nothing, and says so by
    // having no player.
    EXPECT_TRUE(views.hasFlags("ArchPlayerView", 59));
    std::unique_ptr<QWidget> player(views.createView(nullptr, "ArchPlayerView", nullptr, nullptr, {}));
    ASSERT_NE(qobject_cast<QKovArchivePlayerView*>(player.get()), nullptr);
    EXPECT_EQ(nullptr, qobject_cast<QKovArchivePlayerView*>(player.get())->player());
}

namespace {

class OtherView : public QWidget
{
public:
    OtherView(KovInterface*, const QString&, LocalSettingsInterface*, GlobalSettingsInterface*, const QVariantHash&,
              QWidget* parent)
        : QWidget(parent)
    {
    }
};

} // namespace

TEST(KovRegistrations, ARefusedRowLeavesTheOthersAndTheFirstFactoryInPlace)
{
    TestKov kov;
    QViewManager views;
    views.init();
    kov.parts.views = &views;
    ASSERT_TRUE(views.registerView("LogView", "", "", "", new QViewFactory<OtherView>(nullptr, 1)));
    registerViews(&kov);
    EXPECT_TRUE(views.hasFlags("LogView", 1));
    EXPECT_FALSE(views.hasFlags("LogView", 7));
    registerViews(nullptr);
    kov.parts.views = nullptr;
    registerViews(&kov);
}

TEST(KovRegistrations, TheControlsDeviceGetsItsTextAndConfigurationPagesInCore)
{
    LoadedCore core;
    ASSERT_TRUE(core.load());
    TestKov kov;
    kov.parts.app = core.app();
    registerConfigPages(&kov);

    IfDeviceInfo* out = nullptr;
    core.app()->deviceManager()->device("kov", &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->text(), "KOV");
    QDomDocument document;
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    QDomNode node = root;
    ASSERT_TRUE(device->treeItems("", node, true, 3));
    QStringList items;
    for (QDomElement i = root.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
        items << i.attribute("object") + "|" + i.attribute("text") + "|" + i.attribute("icon");
    // The device keeps its extra items ordered by object name.
    EXPECT_EQ(items, QStringList({"GeneralConfigView|General settings|config",
                                  "SchedulerConfigView.scheduler.kov|Task scheduler|scheduler",
                                  "ShortcutConfigView|Keyboard shortcuts|keyboard"}));

    // Without core nothing happens.
    TestKov bare;
    registerConfigPages(&bare);
    registerConfigPages(nullptr);
}

TEST(KovRegistrations, TheDisplayFactoryGetsTheOpenGlRendererAsDefaultAndTheLayersInKeyOrder)
{
    const QVector<VideoLayerRegistration>& layers = videoLayerRegistrations();
    QList<int> keys;
    for (const VideoLayerRegistration& row : layers)
        keys << row.key;
    EXPECT_EQ(keys, QList<int>({10, 20, 25, 30, 40, 50, 60, 90, 100}));

    QVideoDisplayFactory video;
    registerVideoLayers(&video);
    EXPECT_EQ(video.rendererNames(), QStringList({"OpenGL"}));
    EXPECT_EQ(video.defaultRenderer(), 0);
    // The layers the control has so far; a display without a widget gets none.
    const QList<VideoLayerFactoryInterface*> factories = video.layerFactories();
    ASSERT_EQ(2, factories.size());
    EXPECT_EQ(nullptr, factories[0]->create(nullptr, nullptr, nullptr));
    registerVideoLayers(nullptr);
}
