#pragma once

#include "AppLogInterface.h"

#include <QObject>
#include <QString>

class IfAppLog;
class IfUnknownInterface;

// The control's log: every call goes on to core's log, so that the control's
// lines land in the same files, tail and trace switch as core's own. Until it
// is bound to core's log (or when core failed to load) every call does
// nothing. Also published to the container, which can write into the log.
// Once bound, callers on any thread may write: core's log serialises.
class QAppLog : public QObject, public AppLogInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{B2C9D38F-8345-4051-840E-438CB1FFB3FF}")
    Q_CLASSINFO("InterfaceID", "{D1BCD539-B52E-49fd-A9E0-4A63C4060B26}")
    Q_CLASSINFO("EventsID", "{AC48FF1C-18A9-4ec6-8FBA-A88A261EBCC8}")
    Q_CLASSINFO("ToSuperClass", "QAppLog")
    Q_INTERFACES(AppLogInterface)
    Q_DISABLE_COPY(QAppLog)

public:
    explicit QAppLog(QObject* parent = nullptr);

    // Keeps the object's IfAppLog (not counted: core owns its log); an object
    // without one leaves the adapter unbound.
    void bindCoreLog(IfUnknownInterface* coreLog);

    // Core's check: records the message from "Core" when ok is false.
    bool check(bool ok, QString message) override;

public slots:
    void setTrace(bool trace) override;
    bool trace() override;
    void write(QString message) override;
    void write(QString message, QString id) override;
    void trace(QString message) override;
    void trace(QString message, QString id) override;
    // The line with an address of the caller's choice.
    void write(QString message, QString id, QString address);
    // Core's log takes trace lines as 8-bit text, which it reads as Latin-1:
    // characters outside Latin-1 do not survive.
    void trace(QString message, QString id, QString address);

private:
    IfAppLog* m_log = nullptr;
};
