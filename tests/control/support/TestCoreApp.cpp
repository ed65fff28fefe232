/*
 * Loads and starts the real core from a temporary folder in the constructor. The first failure is
 * recorded in m_error and ends construction, so app() stays null after any failure. The destructor
 * stops core before it unloads the library.
 */
#include "TestCoreApp.h"

#include "IfApp.h"
#include "IfCoreDll.h"

#include <QDir>
#include <QFile>

namespace {

using CoreDllFn = IfCoreDll* (*)();

} // namespace

TestCoreApp::TestCoreApp(const QStringList& arguments)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QDir built(QStringLiteral(KOV_APP_DIR));
    // Every .so in the build folder is copied, so core's companion libraries sit beside it.
    for (const QString& name : built.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        if (!QFile::copy(built.filePath(name), m_dir.filePath(name))) {
            m_error = QStringLiteral("cannot copy ") + name;
            return;
        }
    }
    // Given a name without a suffix, QLibrary tries the platform's library file name forms for
    // core.
    m_library.setFileName(m_dir.path() + QStringLiteral("/core"));
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return;
    }
    auto entry = reinterpret_cast<CoreDllFn>(m_library.resolve("coreDll"));
    m_dll = entry ? entry() : nullptr;
    if (!m_dll) {
        m_error = QStringLiteral("no coreDll entry");
        return;
    }
    if (!m_dll->start(m_dir.path(), QStringList{QStringLiteral("kov")} + arguments, 0)) {
        m_error = QStringLiteral("core did not start");
        // m_dll is cleared so that stop() never calls stop on a core that did not start.
        m_dll = nullptr;
        return;
    }
    m_app = m_dll->app();
}

TestCoreApp::~TestCoreApp()
{
    // Core is stopped while its library is still loaded, because stop runs core's own code.
    stop();
    if (m_library.isLoaded())
        m_library.unload();
}

void TestCoreApp::stop()
{
    if (m_dll)
        m_dll->stop();
    m_dll = nullptr;
    m_app = nullptr;
}
