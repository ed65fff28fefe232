/*
 * Decides from the effective user id and the sandbox variable whether the browser engine may
 * start. ofProcess reads both from the running process, and the constructor takes them as given.
 */
#include "BrowserEngineGate.h"

#include <QtGlobal>

#include <unistd.h>

const char* BrowserEngineGate::sandboxVariableName()
{
    return "QTWEBENGINE_DISABLE_SANDBOX";
}

BrowserEngineGate BrowserEngineGate::ofProcess()
{
    return BrowserEngineGate(geteuid() == 0, qgetenv(sandboxVariableName()));
}

BrowserEngineGate::BrowserEngineGate(bool runsAsRoot, const QByteArray& sandboxVariable)
    : m_runsAsRoot(runsAsRoot)
    , m_sandboxVariable(sandboxVariable)
{
}

QString BrowserEngineGate::refusal() const
{
    // Only the exact value 1 counts; as root, any other value such as "true" or "0" still gets a
    // refusal.
    if (!m_runsAsRoot || m_sandboxVariable == "1")
        return QString();
    return QStringLiteral("Web browser not started: the process runs as root, where the browser engine's "
                          "sandbox cannot run; set %1=1 in the environment to run the browser without it")
        .arg(QLatin1String(sandboxVariableName()));
}
