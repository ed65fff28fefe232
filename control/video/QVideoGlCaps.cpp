/*
 * Turns a comma-separated feature list into QVideoGlCaps. fromText clears one flag for each known
 * word and collects the rest, and fromEnvironment runs KOV_GL_CAPS through it and warns about each
 * leftover word.
 */
#include "QVideoGlCaps.h"

#include <QtGlobal>

QVideoGlCaps QVideoGlCaps::fromText(const QString& text, QStringList* unknown)
{
    QVideoGlCaps caps;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Case and surrounding spaces are ignored, so " NoShader " matches; a repeated word just
        // clears the same flag again.
        const QString word = part.trimmed().toLower();
        if (word == QLatin1String("noshader"))
            caps.shaders = false;
        else if (word == QLatin1String("pot"))
            caps.npotTextures = false;
        else if (!word.isEmpty() && unknown)
            unknown->append(part.trimmed());
    }
    return caps;
}

QVideoGlCaps QVideoGlCaps::fromEnvironment()
{
    QStringList unknown;
    const QVideoGlCaps caps = fromText(qEnvironmentVariable("KOV_GL_CAPS"), &unknown);
    for (const QString& word : unknown)
        qWarning("KOV_GL_CAPS: \"%s\" is neither \"noshader\" nor \"pot\" and is ignored", qPrintable(word));
    return caps;
}
