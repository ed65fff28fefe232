#pragma once

#include <QtGlobal>

class IfApp;
class IfCoreDll;
class QLibrary;
class QString;
class QStringList;

// Loads core from the application folder, starts it and stops and unloads
// it again. Held by the root for its whole life. The library is taken by
// absolute path only, so no other libcore.so on the library search path can
// stand in for ours.
class CoreDllLoader
{
    Q_DISABLE_COPY(CoreDllLoader)

public:
    CoreDllLoader();
    // Stops and unloads a core still held.
    ~CoreDllLoader();

    // Loads the library, resolves "coreDll" and starts core with the given
    // arguments. False, with nothing loaded, when any step fails or a core
    // is already held.
    bool load(const QString& appDir, const QStringList& args, int flags);
    // The started core's application object; null while nothing is loaded.
    IfApp* app() const;
    // Stops core and unloads the library; nothing when empty.
    void unload();

    bool isLoaded() const { return m_core != nullptr; }

private:
    QLibrary* m_library = nullptr;
    IfCoreDll* m_core = nullptr;
};
