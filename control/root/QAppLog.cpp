#include "QAppLog.h"

#include "IfAppLog.h"

#include <QByteArray>

namespace {

const QString& ownAddress()
{
    static const QString address = QStringLiteral("Kov");
    return address;
}

} // namespace

QAppLog::QAppLog(QObject* parent)
    : QObject(parent)
{
}

void QAppLog::bindCoreLog(IfUnknownInterface* coreLog)
{
    void* out = nullptr;
    m_log = coreLog && coreLog->query(IfAppLog::IID, &out) ? static_cast<IfAppLog*>(out) : nullptr;
}

bool QAppLog::check(bool ok, QString message)
{
    // A passed check logs nothing: its text is not even converted.
    if (!m_log || ok)
        return ok;
    return m_log->check(ok, message.toLatin1().constData());
}

void QAppLog::setTrace(bool trace)
{
    if (m_log)
        m_log->setTrace(trace);
}

bool QAppLog::trace()
{
    return m_log && m_log->isTrace();
}

void QAppLog::write(QString message)
{
    write(message, QString(), ownAddress());
}

void QAppLog::write(QString message, QString id)
{
    write(message, id, ownAddress());
}

void QAppLog::trace(QString message)
{
    trace(message, QString(), ownAddress());
}

void QAppLog::trace(QString message, QString id)
{
    trace(message, id, ownAddress());
}

void QAppLog::write(QString message, QString id, QString address)
{
    if (m_log)
        m_log->add(message, id, address);
}

void QAppLog::trace(QString message, QString id, QString address)
{
    // Core tests the switch again; this spares the conversion of texts that
    // may be megabytes long while tracing is off.
    if (!m_log || !m_log->isTrace())
        return;
    m_log->trace(message.toLatin1().constData(), id.toLatin1().constData(), address.toLatin1().constData());
}
