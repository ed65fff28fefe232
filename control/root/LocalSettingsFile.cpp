/*
 * Holds the process-wide settings file path behind a mutex, so threads that set and read it never
 * race on the string.
 */
#include "LocalSettingsFile.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_localSettingsFileMutex;
QString g_file;

} // namespace

void setLocalSettingsFile(const QString& settingsPath)
{
    QMutexLocker lock(&g_localSettingsFileMutex);
    g_file = settingsPath + QStringLiteral("/kov.ini");
}

QString localSettingsFile()
{
    QMutexLocker lock(&g_localSettingsFileMutex);
    return g_file;
}
