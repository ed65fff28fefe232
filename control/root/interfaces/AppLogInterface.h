#pragma once

#include <QString>
#include <QtPlugin>

// The control's log. Every part of the control writes through this table;
// the root's implementation passes each call on to core's log.
class AppLogInterface
{
public:
    virtual ~AppLogInterface() = default;
    virtual void setTrace(bool trace) = 0;
    virtual void trace(QString message, QString id) = 0;
    virtual void trace(QString message) = 0;
    virtual bool trace() = 0;
    virtual void write(QString message, QString id) = 0;
    virtual void write(QString message) = 0;
    virtual bool check(bool ok, QString message) = 0;
};

Q_DECLARE_INTERFACE(AppLogInterface, "com.ordex.Kov.AppLogInterface/1.0")
