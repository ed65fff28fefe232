#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A settings file of a test written whole, its folder made first; false when
// it could not be.
inline bool writeSettingsTestFile(const QString& file, const QByteArray& text)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

// The bytes of a file as they are on the disk, or "(missing)".
inline QByteArray settingsTestFileBytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
}
