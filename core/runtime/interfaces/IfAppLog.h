#pragma once

#include "IfUnknownInterface.h"

class IfNotify;
class QString;
class QStringList;

// The one log of the system. Each message carries an id (its topic) and an
// address (its source, "Core" for core itself); every line of it becomes one
// formatted line in the rotating log files, in the numbered in-memory tail and
// optionally on standard output. Safe from any thread.
class IfAppLog : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfAppLog;

    virtual void setTrace(bool on) = 0;
    // Logs only while the trace switch is on. Null texts are empty.
    virtual void trace(const char* message, const char* id, const char* address) = 0;
    virtual bool isTrace() = 0;
    virtual void add(const QString& message, const QString& id, const QString& address) = 0;
    // Logs whatever the trace switch says. Null texts are empty.
    virtual void log(const char* message, const char* id, const char* address) = 0;
    // Logs `text` from "Core" when `condition` is false; returns `condition`.
    virtual bool check(bool condition, const char* text) = 0;
    // Appends every tail line numbered `since` or later to `out`; returns the
    // number the next line will get.
    virtual int lines(QStringList* out, int since) = 0;
    // Notified once after every message that reached the tail.
    virtual IfNotify* lineNotify() = 0;

protected:
    ~IfAppLog() = default;
};
