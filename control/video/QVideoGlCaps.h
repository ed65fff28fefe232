#pragma once

#include <QString>
#include <QStringList>

// What the OpenGL renderers may use of the GL. The environment variable
// KOV_GL_CAPS takes features away for tests, benchmarks and drivers that
// report what they do badly: a comma-separated list of "noshader" (no YUV
// shader: pictures go through RGB textures) and "pot" (textures of
// power-of-two sides only).
struct QVideoGlCaps
{
    bool shaders = true;
    bool npotTextures = true;

    // Reads the list; words it does not know go to `unknown`.
    static QVideoGlCaps fromText(const QString& text, QStringList* unknown = nullptr);
    // KOV_GL_CAPS of the environment; unknown words are reported as warnings.
    static QVideoGlCaps fromEnvironment();
};
