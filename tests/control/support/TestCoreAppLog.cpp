/*
 * Forwards the application-log interface to core's IfAppLog. It covers the trace flag, writes with
 * the address Kov and failed checks with Core, and count reads core's lines back.
 */
#include "TestCoreAppLog.h"

#include "IfAppLog.h"

#include <QStringList>

void TestCoreAppLog::setTrace(bool trace)
{
    m_log->setTrace(trace);
}

void TestCoreAppLog::trace(QString message, QString id)
{
    // Traces go through write, so a traced line carries the Kov address.
    if (trace())
        write(message, id);
}

void TestCoreAppLog::trace(QString message)
{
    trace(message, QString());
}

bool TestCoreAppLog::trace()
{
    return m_log->isTrace();
}

void TestCoreAppLog::write(QString message, QString id)
{
    m_log->add(message, id, QStringLiteral("Kov"));
}

void TestCoreAppLog::write(QString message)
{
    write(message, QString());
}

bool TestCoreAppLog::check(bool ok, QString message)
{
    if (!ok)
        m_log->add(message, QString(), QStringLiteral("Core"));
    return ok;
}

int TestCoreAppLog::count(const QString& text) const
{
    QStringList lines;
    m_log->lines(&lines, 0);
    // filter keeps the lines that contain the text as a substring, case-sensitively.
    return int(lines.filter(text).size());
}
