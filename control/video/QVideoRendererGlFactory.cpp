/*
 * Builds OpenGL renderers for QGLWidget hosts, each given the features read from the environment
 * when the factory was made.
 */
#include "QVideoRendererGlFactory.h"

#include "QVideoRendererGl.h"

#include <QGLWidget>

QVideoRendererGlFactory::QVideoRendererGlFactory()
    : m_caps(QVideoGlCaps::fromEnvironment())
{
}

QString QVideoRendererGlFactory::name()
{
    return QStringLiteral("OpenGL");
}

VideoRendererInterface* QVideoRendererGlFactory::create(QWidget* widget)
{
    auto* glWidget = qobject_cast<QGLWidget*>(widget);
    // Any other widget, or none, gets no renderer.
    if (!glWidget)
        return nullptr;
    return new QVideoRendererGl(const_cast<QGLContext*>(glWidget->context()), widget, m_caps);
}
