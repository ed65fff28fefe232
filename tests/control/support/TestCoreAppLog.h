#pragma once

#include "AppLogInterface.h"

class IfAppLog;

// An application log that writes into core's log, as the root's adapter
// does, so that tests can read the lines back from core's log.
class TestCoreAppLog : public AppLogInterface
{
public:
    explicit TestCoreAppLog(IfAppLog* log) : m_log(log) {}

    void setTrace(bool trace) override;
    void trace(QString message, QString id) override;
    void trace(QString message) override;
    bool trace() override;
    void write(QString message, QString id) override;
    void write(QString message) override;
    bool check(bool ok, QString message) override;

    // Core's log lines (the in-memory tail) that contain the text.
    int count(const QString& text) const;

private:
    IfAppLog* m_log;
};
