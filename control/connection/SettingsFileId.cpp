/*
 * Checks a settings file id before it becomes part of a path, and renders any id on one line for
 * logs.
 */
#include "SettingsFileId.h"

bool isSafeFileId(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
           && !id.contains(QLatin1String("..")) && !id.contains(QChar(u'\0'));
}

QString printableFileId(const QString& id)
{
    QString text;
    text.reserve(id.size());
    for (const QChar c : id) {
        // A code below 0x20 or 0x7F becomes "\x" and two hex digits, so a line feed (10) gives
        // "\x0a" and the text stays on one line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}
