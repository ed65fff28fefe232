/*
 * Reports the folder of the binary that holds this code, found by asking dladdr about
 * applicationFolder's own address. A non-empty override set under the mutex wins; it is read on
 * each call. The dladdr result is computed only once, on the first call without an override, and
 * kept.
 */
#include "ApplicationFolder.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace {

QMutex g_applicationFolderMutex;
QString g_override;

QString loadedFrom()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&applicationFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QString applicationFolder()
{
    {
        QMutexLocker lock(&g_applicationFolderMutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    static const QString folder = loadedFrom();
    return folder;
}

void setApplicationFolder(const QString& folder)
{
    QMutexLocker lock(&g_applicationFolderMutex);
    g_override = folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
}
