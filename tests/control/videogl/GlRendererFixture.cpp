/*
 * Implements the fixture with one core per test suite, created in SetUpTestSuite and deleted in
 * TearDownTestSuite, and a fresh shown host and display factory per test. makeRenderer puts
 * KOV_GL_CAPS in place only while the GL factory is built, then makes the renderer over the host
 * and begins and sizes it in the display thread. TearDown stops the renderer before dropping the
 * factory and host, because stopping runs doneCurrent in the factory's display thread. allocator
 * and bars read the shared core, so they need a loaded app.
 */
#include "GlRendererFixture.h"

#include "IfApp.h"
#include "QVideoRendererGlFactory.h"
#include "TestColourBars.h"
#include "TestThreadCall.h"

#include <QTest>

TestCoreApp* GlRendererFixture::s_core = nullptr;

void GlRendererFixture::SetUpTestSuite()
{
    s_core = new TestCoreApp();
}

void GlRendererFixture::TearDownTestSuite()
{
    delete s_core;
    s_core = nullptr;
}

void GlRendererFixture::SetUp()
{
    ASSERT_NE(nullptr, s_core->app()) << s_core->error().toStdString();
    m_host.reset(new TestGlHost(QSize(Width, Height)));
    m_host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    ASSERT_TRUE(m_host->isValid());
    m_factory.reset(new QVideoDisplayFactory);
}

void GlRendererFixture::TearDown()
{
    stopRenderer();
    m_factory.reset();
    m_host.reset();
}

void GlRendererFixture::makeRenderer(const QByteArray& caps)
{
    // Unset right after construction, so only this factory is built under these caps and later
    // factories in the same process see none.
    qputenv("KOV_GL_CAPS", caps);
    auto* factory = new QVideoRendererGlFactory;
    qunsetenv("KOV_GL_CAPS");
    makeRenderer(factory);
}

void GlRendererFixture::makeRenderer(VideoRendererFactoryInterface* factory)
{
    m_factory->addRenderer(factory);
    // A renderer of another type casts to null, and the assertion ends makeRenderer; callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    m_renderer = dynamic_cast<QVideoRendererGl*>(m_factory->createRenderer(0, m_host.get()));
    ASSERT_NE(nullptr, m_renderer);
    inDisplay([this] {
        m_renderer->begin();
        m_renderer->resize(QSize(Width, Height));
    });
}

void GlRendererFixture::inDisplay(const std::function<void()>& work)
{
    // A fatal failure here returns only from inDisplay, so callers check with
    // ASSERT_NO_FATAL_FAILURE when they must stop.
    ASSERT_TRUE(runInThread(m_factory->displayThread(), work));
}

void GlRendererFixture::stopRenderer()
{
    // Does nothing when no renderer was made or it was already stopped, so TearDown can always
    // call it.
    if (!m_renderer)
        return;
    inDisplay([this] { m_renderer->doneCurrent(); });
    delete m_renderer;
    m_renderer = nullptr;
}

IfFrameAllocator* GlRendererFixture::allocator()
{
    return s_core->app()->frameAllocator();
}

IfFrame* GlRendererFixture::bars(int width, int height)
{
    return TestColourBars::frame(allocator(), width, height);
}
