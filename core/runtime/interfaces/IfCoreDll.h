#pragma once

#include "IfUnknownInterface.h"

class IfApp;
class QString;
class QStringList;

// The entry interface of core, returned by the exported function coreDll.
class IfCoreDll : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfCoreDll;

    // Builds the application object and starts its task-scheduler thread; the
    // start sequence runs in that thread after this returns. When the low byte
    // of `flags` is not 0 every log line is echoed to standard output.
    virtual bool start(const QString& appDir, const QStringList& arguments, int flags) = 0;
    // The application object, null before start and after stop.
    virtual IfApp* app() = 0;
    // Runs the stop sequence, waits for it and deletes the application object.
    virtual void stop() = 0;

protected:
    ~IfCoreDll() = default;
};
