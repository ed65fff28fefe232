#pragma once

#include "CoreDllLoader.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class IfApp;
class IfCmd;

// The built core, copied with the media library into a temporary application
// folder and started there through the control's loader, as the root does.
// Its logs and settings stay in the folder too.
class LoadedCore
{
public:
    LoadedCore();
    ~LoadedCore();

    // Copies the libraries, points the control's application folder here and
    // loads core with the given extra arguments; with `waitStarted` also
    // waits until core's start sequence has run ("Core app started.").
    bool load(const QStringList& extraArgs = {}, bool waitStarted = true);
    // Only the first step: the copies, and the control's application folder
    // pointed here, for a root that loads core itself.
    bool prepareFolder();
    void unload();

    IfApp* app() const { return m_loader.app(); }
    CoreDllLoader& loader() { return m_loader; }
    QString folder() const { return m_dir.path(); }

    // A new pending command made by name through core's IO manager, with
    // one reference for the caller; null when the name is unknown.
    IfCmd* makeCommand(const char* name) const;

    // The number of threads of this process.
    static int threadCount();
    // Waits (running events) until the thread count is `expected`.
    static int settledThreadCount(int expected);
    // Whether a file under `path` is mapped into this process.
    static bool isMapped(const QString& path);

private:
    QTemporaryDir m_dir;
    CoreDllLoader m_loader;
};
