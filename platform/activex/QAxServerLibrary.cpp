/*
 * Resolves a server library's path once at construction. load then checks the path, maps the
 * library, finds its factory entry and keeps the factory it returns, recording a message for each
 * failing step.
 */
#include "QAxServerLibrary.h"

#include "QAxFactory.h"

#include <QFileInfo>
#include <QLibrary>

QAxServerLibrary::QAxServerLibrary(const QString& path)
    : m_path(path)
{
    // A relative path stays as it is and is refused when loading.
    const QFileInfo file(path);
    if (file.isAbsolute() && file.exists())
        m_path = file.canonicalFilePath();
}

QAxServerLibrary::~QAxServerLibrary() = default;

bool QAxServerLibrary::load()
{
    // A second call after success returns at once, so the entry runs once per holder.
    if (m_factory)
        return true;
    if (!QFileInfo(m_path).isAbsolute()) {
        m_error = QString("The server library path \"%1\" is not absolute").arg(m_path);
        return false;
    }
    if (!QFileInfo(m_path).isFile()) {
        m_error = QString("The server library \"%1\" does not exist").arg(m_path);
        return false;
    }
    // Never unloaded: the holder's destructor leaves the library mapped.
    QLibrary library(m_path);
    if (!library.load()) {
        m_error = QString("Cannot load the server library \"%1\": %2").arg(m_path, library.errorString());
        return false;
    }
    const auto entry = reinterpret_cast<QAxFactoryEntry>(library.resolve(QAxFactory::entryName()));
    if (!entry) {
        // Only failed loads unload the library; once a factory exists, the mapping is kept.
        library.unload();
        m_error = QString("The library \"%1\" has no export %2").arg(m_path, QAxFactory::entryName());
        return false;
    }
    m_factory.reset(entry());
    if (!m_factory) {
        library.unload();
        m_error = QString("The library \"%1\" returned no factory").arg(m_path);
        return false;
    }
    // The factory learns its own file, so typeLibName and error texts name this library rather
    // than the program.
    m_factory->setServerFile(m_path);
    return true;
}

QAxFactory* QAxServerLibrary::factory() const
{
    return m_factory.get();
}

QString QAxServerLibrary::path() const
{
    return m_path;
}

QString QAxServerLibrary::errorString() const
{
    return m_error;
}
