/*
 * Keeps renderer factories in a list addressed by position and layer factories in a multimap
 * ordered by key, and runs the display thread, a task scheduler started at construction. init sets
 * that thread's priority from the command line. createRenderer builds a renderer from a registered
 * factory and hands a GL widget's context to the thread. Destruction drops queued tasks and stops
 * the thread before deleting every factory, which both registries own.
 */
#include "QVideoDisplayFactory.h"

#include "AppLogInterface.h"
#include "CmdLineInterface.h"
#include "KovInterface.h"
#include "VideoLayerFactoryInterface.h"
#include "VideoRendererFactoryInterface.h"
#include "VideoRendererInterface.h"

#include <QGLContext>
#include <QGLWidget>

namespace {

// Equals QThread::NormalPriority; it is the option's default and the value used when the option is
// no priority.
constexpr int kNormalPriority = 3;

} // namespace

QVideoDisplayFactory::QVideoDisplayFactory()
{
    m_displayThread.start(QThread::InheritPriority);
}

QVideoDisplayFactory::~QVideoDisplayFactory()
{
    // Queued tasks are dropped first so that stopping does not run them, and the factories are
    // deleted only once the thread has stopped.
    m_displayThread.clear();
    m_displayThread.stop();
    deleteFactories();
}

void QVideoDisplayFactory::addRenderer(VideoRendererFactoryInterface* factory)
{
    // Null and already registered factories are ignored, so no factory is stored, or later
    // deleted, twice.
    if (!factory || m_renderers.lastIndexOf(factory) >= 0)
        return;
    m_renderers.append(factory);
    // The first renderer registered becomes the default, index 0, and is announced once.
    if (m_defaultRenderer == -1) {
        m_defaultRenderer = 0;
        emit defaultRendererChanged(0);
    }
}

void QVideoDisplayFactory::addLayerFactory(int key, VideoLayerFactoryInterface* factory)
{
    if (!factory)
        return;
    // Before every factory already registered under the key.
    m_layerFactories.emplace_hint(m_layerFactories.lower_bound(key), key, factory);
}

QStringList QVideoDisplayFactory::rendererNames()
{
    QStringList names;
    for (VideoRendererFactoryInterface* factory : qAsConst(m_renderers))
        names << factory->name();
    return names;
}

void QVideoDisplayFactory::setDefaultRenderer(int renderer)
{
    if (renderer < 0 || renderer >= m_renderers.size())
        return;
    // Stored and announced even when it equals the current default.
    m_defaultRenderer = renderer;
    emit defaultRendererChanged(renderer);
}

int QVideoDisplayFactory::defaultRenderer()
{
    return m_defaultRenderer;
}

VideoDisplayInterfaceEx* QVideoDisplayFactory::createDisplay(KovInterface* kov, int renderer,
                                                             GridLayoutSettingsInterfaceEx* layout, QWidget* widget,
                                                             const QVariantHash& context)
{
    if (renderer < 0 || renderer >= m_renderers.size())
        return nullptr;
    Q_UNUSED(kov)
    Q_UNUSED(layout)
    Q_UNUSED(widget)
    Q_UNUSED(context)
    // LATER (live video grid): a QVideoDisplay with kov, the display thread,
    // createRenderer(renderer, widget), layout, widget and context, given one
    // layer of every factory of layerFactories() (kov, widget, the display)
    // through addLayer; its VideoDisplayInterfaceEx is the result.
    return nullptr;
}

// Multimap order with insertion before equal keys: registering A and B under key 1, then C under
// key 0, yields C, B, A.
QList<VideoLayerFactoryInterface*> QVideoDisplayFactory::layerFactories() const
{
    QList<VideoLayerFactoryInterface*> factories;
    for (const auto& entry : m_layerFactories)
        factories << entry.second;
    return factories;
}

VideoRendererInterface* QVideoDisplayFactory::createRenderer(int index, QWidget* widget)
{
    if (index < 0 || index >= m_renderers.size())
        return nullptr;
    VideoRendererInterface* renderer = m_renderers.at(index)->create(widget);
    // The renderer is made first; the context moves only when the factory gave one and the widget
    // is a GL widget with a context.
    auto* glWidget = qobject_cast<QGLWidget*>(widget);
    if (renderer && glWidget && glWidget->context()) {
        // Released in the GUI thread before the move, so it is current nowhere when the display
        // thread takes it.
        glWidget->doneCurrent();
        const_cast<QGLContext*>(glWidget->context())->moveToThread(&m_displayThread);
    }
    return renderer;
}

void QVideoDisplayFactory::init(KovInterface* kov)
{
    CmdLineInterface* cmdLine = kov ? kov->cmdLine() : nullptr;
    const QVariant option =
        cmdLine ? cmdLine->value(QStringLiteral("videoThreadPriority"), kNormalPriority) : QVariant(kNormalPriority);
    bool ok = false;
    int priority = option.toInt(&ok);
    // 0 to 6 runs from IdlePriority to TimeCriticalPriority and leaves out InheritPriority; "9" or
    // "high" is logged, when a log exists, and becomes 3.
    if (!ok || priority < QThread::IdlePriority || priority > QThread::TimeCriticalPriority) {
        if (AppLogInterface* log = kov ? kov->appLog() : nullptr)
            log->write(QStringLiteral("videoThreadPriority \"%1\" is no thread priority from 0 to 6; "
                                      "the video thread runs at normal priority (3)")
                           .arg(option.toString()));
        priority = kNormalPriority;
    }
    m_displayThread.setPriority(QThread::Priority(priority));
}

void QVideoDisplayFactory::deleteFactories()
{
    // The containers are cleared after deleting, so a call made before the destructor's own call
    // deletes nothing twice.
    qDeleteAll(m_renderers);
    m_renderers.clear();
    for (const auto& entry : m_layerFactories)
        delete entry.second;
    m_layerFactories.clear();
}
