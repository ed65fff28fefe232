#include "QCoreArchiveReader.h"

#include "QCoreArchiveMediaStream.h"
#include "QueryAnswer.h"

QCoreArchiveReader::QCoreArchiveReader(IfApp* app)
    : m_primary(std::make_unique<QCoreArchiveMediaStream>(app))
    , m_secondary(std::make_unique<QCoreArchiveMediaStream>(app))
{
}

QCoreArchiveReader::~QCoreArchiveReader() = default;

bool QCoreArchiveReader::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfArchiveReader::IID)
        return QueryAnswer::give<IfArchiveReader>(out, this);
    return QueryAnswer::refuse(out);
}

void QCoreArchiveReader::setMapRange(qint64 begin, qint64 end)
{
    {
        QMutexLocker lock(&m_mutex);
        if (begin == m_mapBegin && end == m_mapEnd)
            return;
        m_mapBegin = begin;
        m_mapEnd = end;
    }
    // Subscribers may read the range again from inside their call. Direct
    // subscribers run under the notifier's mutex, and the archive connections
    // add and remove their streams from there, taking a composite's mutex:
    // so whoever observes a composite must not set the range from inside its
    // notification, which comes under that composite's mutex.
    m_changeNotify.notify();
}

qint64 QCoreArchiveReader::mapBegin()
{
    QMutexLocker lock(&m_mutex);
    return m_mapBegin;
}

qint64 QCoreArchiveReader::mapEnd()
{
    QMutexLocker lock(&m_mutex);
    return m_mapEnd;
}

IfNotify* QCoreArchiveReader::changeNotify()
{
    return &m_changeNotify;
}

IfMediaStream* QCoreArchiveReader::primaryStream()
{
    return m_primary.get();
}

IfMediaStream* QCoreArchiveReader::secondaryStream()
{
    return m_secondary.get();
}

bool QCoreArchiveReader::addPrimary(IfMediaStream* member)
{
    return m_primary->addStream(member);
}

bool QCoreArchiveReader::removePrimary(IfMediaStream* member)
{
    return m_primary->removeStream(member);
}

bool QCoreArchiveReader::addSecondary(IfMediaStream* member)
{
    return m_secondary->addStream(member);
}

bool QCoreArchiveReader::removeSecondary(IfMediaStream* member)
{
    return m_secondary->removeStream(member);
}

bool QCoreArchiveReader::addMember(IfMediaStream* member)
{
    return addPrimary(member);
}

bool QCoreArchiveReader::removeMember(IfMediaStream* member)
{
    return removePrimary(member);
}
