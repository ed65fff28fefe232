// When the camera layer fills its textures: driven call by call over a
// renderer without GL, with frames of the real core's allocator.
#include "IfApp.h"
#include "IfFrame.h"
#include "QIfPtr.h"
#include "QVideoLayerCamera.h"
#include "TestColourBars.h"
#include "TestCoreFixture.h"
#include "TestLayoutSettings.h"
#include "TestRenderer.h"
#include "TestVideoDisplay.h"

#include <gtest/gtest.h>

namespace {

class CameraLayerFrames : public TestCoreFixture<>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestCoreFixture::SetUp());
        m_display.rendererPtr = &m_renderer;
        m_display.layout = &m_layout;
        m_display.displaySize = QSize(640, 360);
        m_display.setGrid(1, 1);
    }

    // A picture whose size tells it apart once uploaded: smaller than the
    // cell, so it is not scaled.
    QIfPtr<IfFrame> picture(int side)
    {
        QIfPtr<IfFrame> frame;
        frame.adopt(TestColourBars::frame(s_core->app()->frameAllocator(), side, side));
        return frame;
    }

    // The textures drawn since the last call.
    QVector<const VideoRendererTextureRGBInterface*> drawn()
    {
        QVector<const VideoRendererTextureRGBInterface*> out;
        for (const TestDrawOp& op : m_renderer.of(TestDrawOp::Texture))
            out << op.texture;
        m_renderer.ops.clear();
        return out;
    }

    TestRenderer m_renderer;
    TestLayoutSettings m_layout{1};
    TestVideoDisplay m_display;
};

} // namespace

// Frames only wait for the tick; the tick uploads the newest of them, once,
// into the texture not drawn last, and draws it.
TEST_F(CameraLayerFrames, TheTickUploadsOnlyTheNewestFrameIntoTwoTexturesInTurn)
{
    QVideoLayerCamera camera(&m_kov, nullptr, &m_display);
    camera.initialize(nullptr);
    camera.rebuild();
    QIfPtr<IfFrame> small = picture(64), middle = picture(96), large = picture(128);
    ASSERT_TRUE(small && middle && large);

    camera.frameReceived(0, small.get());
    camera.frameReceived(0, middle.get());
    camera.frameReceived(0, large.get());
    EXPECT_TRUE(m_renderer.textures.isEmpty()) << "uploaded before the tick";
    camera.paint();
    ASSERT_EQ(1, m_renderer.textures.size());
    TestLoggedTexture* first = m_renderer.textures[0];
    EXPECT_EQ(QSize(128, 128), first->imageSize());
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{first}, drawn());

    // Nothing new: the same picture, no upload.
    const QByteArray bytes = first->raw;
    camera.paint();
    EXPECT_EQ(1, m_renderer.textures.size());
    EXPECT_EQ(bytes, first->raw);
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{first}, drawn());

    camera.frameReceived(0, small.get());
    camera.paint();
    ASSERT_EQ(2, m_renderer.textures.size());
    TestLoggedTexture* second = m_renderer.textures[1];
    EXPECT_EQ(QSize(64, 64), second->imageSize());
    EXPECT_EQ(QSize(128, 128), first->imageSize());
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{second}, drawn());

    camera.frameReceived(0, middle.get());
    camera.paint();
    EXPECT_EQ(2, m_renderer.textures.size());
    EXPECT_EQ(QSize(96, 96), first->imageSize());
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{first}, drawn());
}
