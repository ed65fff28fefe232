#include "CoreDllLoader.h"

#include "ApplicationFolder.h"
#include "IfCoreDll.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

namespace {

using CoreDllEntry = IfCoreDll* (*)();

} // namespace

CoreDllLoader::CoreDllLoader() = default;

CoreDllLoader::~CoreDllLoader()
{
    unload();
}

bool CoreDllLoader::load(const QString& appDir, const QStringList& args, int flags)
{
    const QString folder = applicationFolder();
    if (m_library || folder.isEmpty())
        return false;
    // A file name with a folder makes Qt try only that folder (with the
    // platform's prefix and suffix), never the library search path.
    auto* library = new QLibrary(folder + "/core");
    const auto entry = reinterpret_cast<CoreDllEntry>(library->resolve("coreDll"));
    IfCoreDll* core = entry ? entry() : nullptr;
    if (core && core->start(appDir, args, flags)) {
        m_library = library;
        m_core = core;
        return true;
    }
    library->unload();
    delete library;
    return false;
}

IfApp* CoreDllLoader::app() const
{
    return m_core ? m_core->app() : nullptr;
}

void CoreDllLoader::unload()
{
    if (!m_core)
        return;
    m_core->stop();
    m_core = nullptr;
    m_library->unload();
    delete m_library;
    m_library = nullptr;
}
