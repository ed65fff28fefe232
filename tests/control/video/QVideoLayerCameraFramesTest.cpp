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

// The first frame after a tick drew is uploaded as it comes, into the
// texture not drawn last; frames after it before the next tick wait, and the
// tick uploads only the newest of them, into the same texture, and draws it.
TEST_F(CameraLayerFrames, FramesAreUploadedOnArrivalOncePerDrawnPictureIntoTwoTexturesInTurn)
{
    QVideoLayerCamera camera(&m_kov, nullptr, &m_display);
    camera.initialize(nullptr);
    camera.rebuild();
    QIfPtr<IfFrame> small = picture(64), middle = picture(96), large = picture(128);
    ASSERT_TRUE(small && middle && large);

    camera.frameReceived(0, small.get());
    ASSERT_EQ(1, m_renderer.textures.size()) << "not uploaded on arrival";
    TestLoggedTexture* first = m_renderer.textures[0];
    EXPECT_EQ(QSize(64, 64), first->imageSize());
    camera.frameReceived(0, middle.get());
    camera.frameReceived(0, large.get());
    EXPECT_EQ(QSize(64, 64), first->imageSize()) << "a frame waiting for the tick was uploaded over the waiting one";
    EXPECT_TRUE(drawn().isEmpty()) << "drawn before the tick";
    camera.paint();
    ASSERT_EQ(1, m_renderer.textures.size());
    EXPECT_EQ(QSize(128, 128), first->imageSize());
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{first}, drawn());

    // Nothing new: the same picture, no upload.
    const QByteArray bytes = first->raw;
    camera.paint();
    EXPECT_EQ(1, m_renderer.textures.size());
    EXPECT_EQ(bytes, first->raw);
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{first}, drawn());

    // The texture just drawn is left alone until the next tick has drawn the
    // other one.
    camera.frameReceived(0, small.get());
    ASSERT_EQ(2, m_renderer.textures.size());
    TestLoggedTexture* second = m_renderer.textures[1];
    EXPECT_EQ(QSize(64, 64), second->imageSize());
    EXPECT_EQ(QSize(128, 128), first->imageSize());
    camera.paint();
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{second}, drawn());

    camera.frameReceived(0, middle.get());
    EXPECT_EQ(2, m_renderer.textures.size());
    EXPECT_EQ(QSize(96, 96), first->imageSize());
    EXPECT_EQ(QSize(64, 64), second->imageSize());
    camera.paint();
    EXPECT_EQ(QVector<const VideoRendererTextureRGBInterface*>{first}, drawn());

    // A stopped display uploads nothing until the tick.
    camera.clear();
    camera.rebuild();
    const int made = m_renderer.textures.size();
    camera.frameReceived(0, large.get());
    EXPECT_EQ(made, m_renderer.textures.size()) << "uploaded while the display was stopped";
}
