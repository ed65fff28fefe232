#pragma once

#include "IfArchiveMapEx.h"
#include "QCoreRefCounted.h"
#include "QNotify.h"

#include <QMutex>
#include <QString>
#include <QVector>

class IfApp;

// A channel's archive map: 1500 opaque values over a time range, filled by
// the server plug-ins and read back, resampled, by the map bar. Named object
// of the object manager, built on demand by the "map" object factory.
//
// Written from the network thread, read from the GUI thread: every field is
// read and written under the mutex; notifications go out after it is
// released. Partial updates notify at most once per 2000 ms; an update that
// reaches the end of the range always does.
class QCoreArchiveMap final : public QCoreRefCounted<IfArchiveMapEx>
{
    Q_DISABLE_COPY(QCoreArchiveMap)

public:
    static constexpr int kBucketCount = 1500;

    // The application is not used; the factory passes it to every object.
    QCoreArchiveMap(IfApp* app, const QString& name);
    ~QCoreArchiveMap() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void resample(int* out, int count) override;
    qint64 beginTime() override;
    qint64 endTime() override;
    IfNotify* changeNotify() override;
    void update(qint64 rangeBegin, qint64 rangeEnd, qint64 from, qint64 to, const int* values,
                int count) override;

    const QString& name() const { return m_name; }

    virtual bool _query(const Uuid& id, void** out);

private:
    // Both with the mutex held.
    void fill(qint64 from, qint64 to, const int* values, int count);
    void rebase(qint64 begin, qint64 end);

    QVector<qint32> m_buckets;
    QString m_name;
    QMutex m_mutex;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    qint64 m_lastUpdate = 0;
    QNotify m_changeNotify;
};
