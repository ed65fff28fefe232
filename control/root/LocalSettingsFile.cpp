#include "LocalSettingsFile.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
QString g_file;

} // namespace

void setLocalSettingsFile(const QString& settingsPath)
{
    QMutexLocker lock(&g_mutex);
    g_file = settingsPath + QStringLiteral("/kov.ini");
}

QString localSettingsFile()
{
    QMutexLocker lock(&g_mutex);
    return g_file;
}
