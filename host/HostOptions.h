#pragma once

#include <QString>
#include <QStringList>

// The host's own options, taken out of its argument list; what stays goes to
// the application object, where the control and core read their options.
class HostOptions
{
public:
    enum class Parse { Run, Help, Error };

    // The program's exit statuses, listed in its usage.
    enum Status
    {
        StatusOk = 0,
        StatusNoControl = 1,
        StatusUsage = 2,
        StatusCallFailed = 3,
        StatusCallsNotRun = 4,
    };

    // arguments[0] is the program. False results carry the reason in error().
    Parse parse(const QStringList& arguments);

    static QString usage();

    QString registry() const { return m_registry; }
    QStringList calls() const { return m_calls; }
    // -1 runs until the window is closed.
    int seconds() const { return m_seconds; }
    QString screenshot() const { return m_screenshot; }
    // The program and every argument that is not the host's.
    QStringList rest() const { return m_rest; }
    QString error() const { return m_error; }

private:
    Parse fail(const QString& message);

    QString m_registry;
    QStringList m_calls;
    int m_seconds = -1;
    QString m_screenshot;
    QStringList m_rest;
    QString m_error;
};
