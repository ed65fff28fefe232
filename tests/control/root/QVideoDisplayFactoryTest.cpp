/*
 * Exercises the video display factory's registries. Renderer factories are kept once each and the
 * first becomes the default, while layer factories are ordered by key. Requests outside the
 * renderer list are refused without calling any factory. Two counting factories record how often
 * create runs and bump a shared counter when destroyed, which shows what the display factory
 * deletes. The display thread runs from construction and takes its priority from the
 * videoThreadPriority option at init; invalid values are logged once and give normal priority.
 */
#include "QVideoDisplayFactory.h"

#include "QVideoRendererGlFactory.h"
#include "TestCmdLine.h"
#include "TestKov.h"
#include "TestThreadCall.h"
#include "VideoLayerFactoryInterface.h"
#include "VideoRendererFactoryInterface.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// create only counts and returns null, so display requests can be checked without building a
// renderer. The counter behind m_deleted must outlive the factory, since the destructor writes
// through it.
class CountingRendererFactory : public VideoRendererFactoryInterface
{
public:
    CountingRendererFactory(const QString& name, int* deleted) : m_name(name), m_deleted(deleted) {}
    ~CountingRendererFactory() override { ++*m_deleted; }
    QString name() override { return m_name; }
    VideoRendererInterface* create(QWidget*) override
    {
        ++created;
        return nullptr;
    }
    int created = 0;

private:
    QString m_name;
    int* m_deleted;
};

// Same counting scheme for layers: create returns null, and the destructor bumps the caller's
// counter.
class CountingLayerFactory : public VideoLayerFactoryInterface
{
public:
    explicit CountingLayerFactory(int* deleted) : m_deleted(deleted) {}
    ~CountingLayerFactory() override { ++*m_deleted; }
    VideoLayerInterface* create(KovInterface*, QWidget*, VideoDisplayInterfaceEx*) override
    {
        ++created;
        return nullptr;
    }
    int created = 0;

private:
    int* m_deleted;
};

} // namespace

TEST(QVideoDisplayFactory, KeepsEachRendererOnceAndMakesTheFirstTheDefault)
{
    QVideoDisplayFactory factory;
    QSignalSpy changed(&factory, &QVideoDisplayFactory::defaultRendererChanged);
    EXPECT_EQ(-1, factory.defaultRenderer());
    EXPECT_TRUE(factory.rendererNames().isEmpty());

    auto* gl = new QVideoRendererGlFactory;
    // The repeated and the null registrations are ignored, and the first real one becomes default
    // 0 with a single signal.
    factory.addRenderer(gl);
    factory.addRenderer(gl);
    factory.addRenderer(nullptr);
    EXPECT_EQ(QStringList{"OpenGL"}, factory.rendererNames());
    ASSERT_EQ(1, changed.size());
    EXPECT_EQ(0, changed.at(0).at(0).toInt());

    int deleted = 0;
    // A later renderer neither moves the default nor emits.
    factory.addRenderer(new CountingRendererFactory("Other", &deleted));
    EXPECT_EQ((QStringList{"OpenGL", "Other"}), factory.rendererNames());
    EXPECT_EQ(1, changed.size());
    EXPECT_EQ(0, factory.defaultRenderer());

    // Also for the value it has, and by name as a container calls it; never
    // outside the list.
    changed.clear();
    // Setting the current value 0 still emits. Indices -1 and 2 lie outside the two-entry list, so
    // they emit nothing and the default stays 1.
    factory.setDefaultRenderer(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(&factory, "setDefaultRenderer", Q_ARG(int, 1)));
    factory.setDefaultRenderer(-1);
    factory.setDefaultRenderer(2);
    ASSERT_EQ(2, changed.size());
    EXPECT_EQ(0, changed.at(0).at(0).toInt());
    EXPECT_EQ(1, changed.at(1).at(0).toInt());
    EXPECT_EQ(1, factory.defaultRenderer());

    factory.deleteFactories();
    // Only the counting factory reports to this counter.
    EXPECT_EQ(1, deleted);
    EXPECT_TRUE(factory.rendererNames().isEmpty());
}

TEST(QVideoDisplayFactory, OrdersLayersByKeyTheLaterRegistrationFirstAmongEqualKeys)
{
    int deleted = 0;
    QList<CountingLayerFactory*> layers;
    for (int i = 0; i < 5; ++i)
        layers << new CountingLayerFactory(&deleted);
    {
        QVideoDisplayFactory factory;
        // Keys 50, 10, 100, 10, 20 sort to 10, 10, 20, 50, 100, with the later 10 (layers[3])
        // before layers[1]. The null entry is dropped.
        factory.addLayerFactory(50, layers[0]);
        factory.addLayerFactory(10, layers[1]);
        factory.addLayerFactory(100, layers[2]);
        factory.addLayerFactory(10, layers[3]);
        factory.addLayerFactory(20, layers[4]);
        factory.addLayerFactory(30, nullptr);
        const QList<VideoLayerFactoryInterface*> expected{layers[3], layers[1], layers[4], layers[0], layers[2]};
        EXPECT_EQ(expected, factory.layerFactories());
    }
    // The factory's end deletes what was never handed back.
    EXPECT_EQ(5, deleted);
}

TEST(QVideoDisplayFactory, MakesNoDisplayForARendererOutsideTheList)
{
    int deleted = 0;
    QVideoDisplayFactory factory;
    auto* layer = new CountingLayerFactory(&deleted);
    factory.addLayerFactory(10, layer);
    TestKov kov;
    QWidget widget;

    // No renderer registered yet.
    EXPECT_EQ(nullptr, factory.createDisplay(&kov, 0, nullptr, &widget, {}));
    auto* renderer = new CountingRendererFactory("Other", &deleted);
    factory.addRenderer(renderer);
    EXPECT_EQ(nullptr, factory.createDisplay(&kov, -1, nullptr, &widget, {}));
    EXPECT_EQ(nullptr, factory.createDisplay(&kov, 1, nullptr, &widget, {}));
    // Neither factory's create ran for the refused requests.
    EXPECT_EQ(0, layer->created);
    EXPECT_EQ(0, renderer->created);

    EXPECT_EQ(nullptr, factory.createRenderer(-1, &widget));
    EXPECT_EQ(nullptr, factory.createRenderer(1, &widget));
    EXPECT_EQ(0, renderer->created);
    // The OpenGL factory serves GL widgets only.
    QVideoRendererGlFactory gl;
    // A plain QWidget is not a GL widget, and null is refused the same way.
    EXPECT_EQ(nullptr, gl.create(&widget));
    EXPECT_EQ(nullptr, gl.create(nullptr));
}

TEST(QVideoDisplayFactory, DisplayThreadRunsAtTheVideoThreadPriorityOption)
{
    struct Case
    {
        const char* what;
        QVariant option;   // invalid: not given
        QThread::Priority priority;
        bool complaint;
    };
    // Values 0 to 6 follow QThread::Priority from Idle to TimeCritical, and "4" as text is read as
    // High. 7 is InheritPriority and is refused like -1 and text that is not a number.
    const Case cases[] = {
        {"not given", QVariant(), QThread::NormalPriority, false},
        {"high", QVariant(QStringLiteral("4")), QThread::HighPriority, false},
        {"idle", QVariant(0), QThread::IdlePriority, false},
        {"time-critical", QVariant(6), QThread::TimeCriticalPriority, false},
        {"inherit is no choice", QVariant(7), QThread::NormalPriority, true},
        {"negative", QVariant(-1), QThread::NormalPriority, true},
        {"no number", QVariant(QStringLiteral("fast")), QThread::NormalPriority, true},
    };
    for (const Case& c : cases) {
        TestCmdLine cmdLine;
        if (c.option.isValid())
            cmdLine.values.insert(QStringLiteral("videoThreadPriority"), c.option);
        TestKov kov;
        kov.parts.cmdLine = &cmdLine;
        QVideoDisplayFactory factory;
        EXPECT_TRUE(factory.displayThread()->isRunning()) << c.what;
        // Before init, the thread is already running at InheritPriority.
        EXPECT_EQ(QThread::InheritPriority, factory.displayThread()->priority()) << c.what;
        factory.init(&kov);
        EXPECT_EQ(c.priority, factory.displayThread()->priority()) << c.what;
        // A complaint is counted as log lines mentioning the option's name.
        EXPECT_EQ(c.complaint ? 1 : 0, kov.testLog.count(QStringLiteral("videoThreadPriority"))) << c.what;
        // Displays post their work to it.
        QThread* ran = nullptr;
        EXPECT_TRUE(runInThread(factory.displayThread(), [&] { ran = QThread::currentThread(); })) << c.what;
        EXPECT_EQ(factory.displayThread(), ran) << c.what;
    }
}

TEST(QVideoDisplayFactory, AnswersItsInterfaceByNameAndId)
{
    QVideoDisplayFactory factory;
    VideoDisplayFactoryInterface* byCast = qobject_cast<VideoDisplayFactoryInterface*>(&factory);
    EXPECT_EQ(static_cast<VideoDisplayFactoryInterface*>(&factory), byCast);
    // qobject_cast and qt_metacast by interface name give the same pointer, distinct in type from
    // the class pointer.
    EXPECT_EQ(static_cast<void*>(byCast), factory.qt_metacast("VideoDisplayFactoryInterface"));
    EXPECT_EQ(static_cast<void*>(&factory), factory.qt_metacast("QVideoDisplayFactory"));
}
