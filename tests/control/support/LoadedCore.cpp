/*
 * Prepares a private application folder for the built core and runs it through the control's
 * loader. prepareFolder copies the two libraries and points the application folder there, load
 * starts core with its log and settings paths inside that folder, and unload undoes both. The
 * static helpers read /proc/self to count threads and check mappings.
 */
#include "LoadedCore.h"

#include "ApplicationFolder.h"
#include "IfApp.h"
#include "IfAppLog.h"
#include "IfCmd.h"
#include "IfIoManager.h"
#include "QIfPtr.h"

#include <QDir>
#include <QFile>
#include <QTest>

LoadedCore::LoadedCore() = default;

LoadedCore::~LoadedCore()
{
    unload();
}

bool LoadedCore::prepareFolder()
{
    if (!m_dir.isValid())
        return false;
    const QDir built(KOV_APP_DIR);
    for (const char* name : {"libcore.so", "libpixkern.so"}) {
        const QString target = m_dir.filePath(name);
        // An existing copy is kept, so calling prepareFolder directly and then through load copies
        // each library only once.
        if (!QFile::exists(target) && !QFile::copy(built.filePath(name), target))
            return false;
    }
    // Points the control's application folder here; unload clears it again.
    setApplicationFolder(m_dir.path());
    return true;
}

bool LoadedCore::load(const QStringList& extraArgs, bool waitStarted)
{
    if (!prepareFolder())
        return false;
    // The first argument stands for the program name, and the extra arguments follow the folder's
    // own log and settings paths.
    QStringList args{"kov", "-log_path", m_dir.filePath("logs"), "-settings_path", m_dir.filePath("settings")};
    args << extraArgs;
    if (!m_loader.load(m_dir.path(), args, 0))
        return false;
    if (!waitStarted)
        return true;
    IfAppLog* log = app()->log();
    // Started means core's in-memory log lines contain the start line within 10 s.
    return QTest::qWaitFor(
        [log] {
            QStringList lines;
            log->lines(&lines, 0);
            return !lines.filter("Core app started.").isEmpty();
        },
        10000);
}

void LoadedCore::unload()
{
    // The loader goes first and the folder setting is cleared second, the reverse of load's order.
    m_loader.unload();
    setApplicationFolder(QString());
}

IfCmd* LoadedCore::makeCommand(const char* name) const
{
    IfApp* core = app();
    void* out = nullptr;
    if (!core || !core->ioManager()->allocate(name, &out) || !out)
        return nullptr;
    // A new message object begins with its IfMsgBase part.
    QIfPtr<IfMsgBase> made;
    // made owns the allocated reference and releases it on return, while the detached IfCmd
    // pointer carries the caller's own reference.
    made.adopt(static_cast<IfMsgBase*>(out));
    return QIfPtr<IfCmd>::queryFrom(made.get()).detach();
}

int LoadedCore::threadCount()
{
    // Each thread is one subdirectory of /proc/self/task.
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

int LoadedCore::settledThreadCount(int expected)
{
    // A finished thread leaves /proc a moment after it was joined.
    // The caller compares the count itself.
    const bool settled = QTest::qWaitFor([expected] { return threadCount() == expected; }, 5000);
    Q_UNUSED(settled)
    return threadCount();
}

bool LoadedCore::isMapped(const QString& path)
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // This is a plain byte search of the whole maps text, so any mapped path that contains path as
    // a substring counts.
    return maps.readAll().contains(QFile::encodeName(path));
}
