/*
 * Builds the requested number of readers up front and owns them until it is destroyed, so the
 * count stays fixed for the archive's life. Readers are handed out by index.
 */
#include "QCoreArchive.h"

#include "QCoreArchiveReader.h"
#include "QueryAnswer.h"

#include <algorithm>

QCoreArchive::QCoreArchive(IfApp* app, int readerCount)
    : m_readerCount(std::max(readerCount, 0))
{
    m_readers.reserve(m_readerCount);
    for (int i = 0; i < m_readerCount; ++i)
        m_readers.append(new QCoreArchiveReader(app));
}

QCoreArchive::~QCoreArchive()
{
    qDeleteAll(m_readers);
}

bool QCoreArchive::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfArchive::IID)
        return QueryAnswer::give<IfArchive>(out, this);
    return QueryAnswer::refuse(out);
}

int QCoreArchive::readerCount()
{
    return m_readerCount;
}

IfArchiveReader* QCoreArchive::reader(int index)
{
    // Any index outside 0 to count - 1 gives null, for example reader(1) when there is one reader.
    if (index < 0 || index >= m_readers.size())
        return nullptr;
    return m_readers[index];
}
