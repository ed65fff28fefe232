#pragma once

#include "IfArchive.h"

#include <QVector>

class IfApp;
class QCoreArchiveReader;

// The fixed set of archive readers: the archive player of index i uses
// reader i. Owned by the application object.
class QCoreArchive final : public IfArchive
{
    Q_DISABLE_COPY(QCoreArchive)

public:
    // A count below 1 gives an archive without readers.
    QCoreArchive(IfApp* app, int readerCount);
    ~QCoreArchive();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int readerCount() override;
    IfArchiveReader* reader(int index) override;

    virtual bool _query(const Uuid& id, void** out);

private:
    int m_readerCount;
    QVector<QCoreArchiveReader*> m_readers;
};
