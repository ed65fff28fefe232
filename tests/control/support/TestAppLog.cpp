/*
 * Records log lines in a mutex-guarded list. Every write path ends in add, with the address Kov
 * for writes and traces and Core for failed checks. Readers take a copy under the same lock.
 */
#include "TestAppLog.h"

#include <QMutexLocker>
#include <QStringList>

void TestAppLog::setTrace(bool trace)
{
    QMutexLocker lock(&m_mutex);
    m_trace = trace;
}

void TestAppLog::trace(QString message, QString id)
{
    // Traces are dropped unless setTrace(true) was called; the flag starts off.
    if (trace())
        add(message, id, "Kov");
}

void TestAppLog::trace(QString message)
{
    trace(message, QString());
}

bool TestAppLog::trace()
{
    QMutexLocker lock(&m_mutex);
    return m_trace;
}

void TestAppLog::write(QString message, QString id)
{
    add(message, id, "Kov");
}

void TestAppLog::write(QString message)
{
    write(message, QString());
}

bool TestAppLog::check(bool ok, QString message)
{
    // A passing check writes nothing and returns ok unchanged.
    if (!ok)
        add(message, QString(), "Core");
    return ok;
}

QList<TestAppLog::Line> TestAppLog::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList TestAppLog::messages() const
{
    QStringList out;
    for (const Line& line : lines())
        out << line.message;
    return out;
}

int TestAppLog::count(const QString& text) const
{
    int n = 0;
    for (const Line& line : lines())
        n += line.message.contains(text) ? 1 : 0;
    return n;
}

void TestAppLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

void TestAppLog::add(const QString& message, const QString& id, const QString& address)
{
    QMutexLocker lock(&m_mutex);
    m_lines.append({message, id, address});
}
