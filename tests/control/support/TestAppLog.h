#pragma once

#include "AppLogInterface.h"

#include <QList>
#include <QMutex>
#include <QString>

// An application log that records its lines, for tests of parts that write
// through the root's log. The address is the one the real adapter would give
// ("Kov" for writes and traces, "Core" for failed checks).
class TestAppLog : public AppLogInterface
{
public:
    struct Line
    {
        QString message;
        QString id;
        QString address;
    };

    void setTrace(bool trace) override;
    void trace(QString message, QString id) override;
    void trace(QString message) override;
    bool trace() override;
    void write(QString message, QString id) override;
    void write(QString message) override;
    bool check(bool ok, QString message) override;

    QList<Line> lines() const;
    QStringList messages() const;
    // Lines whose message contains the text.
    int count(const QString& text) const;
    void clear();

private:
    void add(const QString& message, const QString& id, const QString& address);

    mutable QMutex m_mutex;
    QList<Line> m_lines;
    bool m_trace = false;
};
