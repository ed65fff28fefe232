// The general settings page on the real root: the renderers of the root's
// display factory.
#include "QKov.h"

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

    // Until the quick access manager exists the delay box shows 0.
    EXPECT_EQ(0, page->findChild<QSpinBox*>("quickActionDelaySpinBox")->value());
}
