#pragma once

#include "KovBrowserExport.h"

#include <QByteArray>
#include <QString>

// Decides whether the browser engine may start in this process. The engine
// runs its pages in a sandbox that cannot work for root; started as root it
// ends the whole process. Only the operator may turn the sandbox off, by
// setting QTWEBENGINE_DISABLE_SANDBOX=1 in the environment; the product never
// does it itself. As root without that setting the engine is not started.
class KOVBROWSER_EXPORT BrowserEngineGate
{
public:
    // The facts of this process: its effective user and its environment.
    static BrowserEngineGate ofProcess();

    // sandboxVariable: the value of QTWEBENGINE_DISABLE_SANDBOX, empty when unset.
    BrowserEngineGate(bool runsAsRoot, const QByteArray& sandboxVariable);

    // Why the engine must not start; empty when it may.
    QString refusal() const;

    static const char* sandboxVariableName();

private:
    bool m_runsAsRoot;
    QByteArray m_sandboxVariable;
};
