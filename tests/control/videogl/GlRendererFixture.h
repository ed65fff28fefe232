#pragma once

#include "QVideoDisplayFactory.h"
#include "QVideoRendererGl.h"
#include "TestCoreApp.h"
#include "TestGlHost.h"

#include <QByteArray>
#include <QSize>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class IfFrame;
class IfFrameAllocator;
class VideoRendererFactoryInterface;

// A 640 x 360 GL host whose context the video display factory hands to its
// display thread, and an OpenGL renderer over it, begun there: the set-up of
// a display, without the display. Tests draw and read back in the display
// thread through inDisplay; core (loaded once per program) gives the frames.
class GlRendererFixture : public ::testing::Test
{
protected:
    static constexpr int Width = 640;
    static constexpr int Height = 360;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The renderer of an "OpenGL" factory made while KOV_GL_CAPS is `caps`,
    // begun and sized to the host in the display thread.
    void makeRenderer(const QByteArray& caps = QByteArray());
    // The same over a renderer factory of the test's own.
    void makeRenderer(VideoRendererFactoryInterface* factory);
    // Runs in the display thread and waits for it.
    void inDisplay(const std::function<void()>& work);
    // Ends the renderer as a display's stop does: its context goes back home.
    void stopRenderer();

    IfFrameAllocator* allocator();
    // The colour bars at that size; the caller releases the frame.
    IfFrame* bars(int width, int height);

    std::unique_ptr<TestGlHost> m_host;
    std::unique_ptr<QVideoDisplayFactory> m_factory;
    QVideoRendererGl* m_renderer = nullptr;

private:
    static TestCoreApp* s_core;
};
