// The general settings page on the real root: the renderers of the root's
// display factory, and the quick access delay of the root's manager.
#include "QKov.h"
#include "QPluginManager.h"
#include "QQuickAccessManager.h"

#include "KovRootFixture.h"
#include "QKovGeneralConfigurationView.h"
#include "QVideoDisplayFactory.h"
#include "QViewManager.h"
#include "VideoRendererFactoryInterface.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A second renderer to choose; it never makes one.
class SpareRendererFactory : public VideoRendererFactoryInterface
{
public:
    QString name() override { return QStringLiteral("Spare"); }
    VideoRendererInterface* create(QWidget*) override { return nullptr; }
};

} // namespace

TEST_F(KovRootTest, GeneralPageShowsTheDefaultRendererAndHandsOnlyChoicesToTheFactory)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    QVideoDisplayFactory* video = kov.video();
    video->addRenderer(new SpareRendererFactory);
    QSignalSpy changes(video, SIGNAL(defaultRendererChanged(int)));
    const int before = video->defaultRenderer();

    std::unique_ptr<QWidget> page(kov.views()->createView(nullptr, "GeneralConfigView", nullptr, nullptr, {}));
    ASSERT_NE(nullptr, qobject_cast<QKovGeneralConfigurationView*>(page.get()));
    auto* renderers = page->findChild<QComboBox*>("setRendererComboBox");
    ASSERT_EQ(2, renderers->count());
    EXPECT_EQ("OpenGL", renderers->itemText(0));
    EXPECT_EQ(before, renderers->currentIndex());
    EXPECT_EQ("OpenGL", renderers->currentText());
    EXPECT_EQ(0, changes.count()) << "the preselection calls nothing";

    renderers->setCurrentIndex(1);
    EXPECT_EQ(1, video->defaultRenderer());
    ASSERT_EQ(1, changes.count());
    EXPECT_EQ(1, changes.at(0).at(0).toInt());

    // The delay box follows the quick access manager both ways.
    auto* delay = page->findChild<QSpinBox*>("quickActionDelaySpinBox");
    auto* quickAccess = qobject_cast<QQuickAccessManager*>(kov.plugins()->object("QuickAccessManager"));
    ASSERT_NE(nullptr, quickAccess);
    EXPECT_EQ(5000, delay->value());
    delay->setValue(2000);
    EXPECT_EQ(2000, quickAccess->delay());
    quickAccess->setDelay(700);
    EXPECT_EQ(700, delay->value());
}
