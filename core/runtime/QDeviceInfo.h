#pragma once

#include "IfDeviceInfo.h"
#include "QCoreRefCounted.h"
#include "QNotify.h"

#include <QBitArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVector>

class IfTaskScheduler;
class QDeviceManager;

// One device record of the device manager. Providers fill it from their
// thread, consumers read it from theirs; changes are gathered and sent from
// the core task scheduler at most once a second.
class QDeviceInfo final : public QCoreRefCounted<IfDeviceInfo>
{
    Q_DISABLE_COPY(QDeviceInfo)

public:
    // Gathered changes are sent this long after the first one.
    static constexpr qint64 NotifyDelayMsecs = 1000;

    // Change flags of the device's own notifications.
    enum ChangeFlag {
        ChangedConnected = 1,
        ChangedContents = 16,
        ChangedChannelName = 32,
    };

    QDeviceInfo(QDeviceManager* manager, IfTaskScheduler* scheduler, const QString& name);
    ~QDeviceInfo() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    IfNotify* changeNotify() override { return &m_changeNotify; }
    QString name() override { return m_name; }
    void setConnected(bool connected) override;
    bool isConnected() override;
    void setText(const QString& text) override;
    QString text() override;
    void setKindText(const QString& kind, const QString& text) override;
    void setKindGroupView(const QString& kind, const QString& view) override;
    void setKindFlag(const QString& kind, bool flag) override;
    void setKindChannels(const QString& kind, const QBitArray& bits, int mask) override;
    void setKindChannelView(const QString& kind, const QString& view) override;
    void setChannelName(const QString& kind, int index, const QString& name) override;
    void addExtraItem(const QString& object, const QString& text, const QString& icon) override;
    void removeExtraItem(const QString& object) override;
    QStringList kinds() override;
    QString kindText(const QString& kind) override;
    QString kindGroupView(const QString& kind) override;
    QString kindChannelView(const QString& kind) override;
    QBitArray channels(const QString& kind, int mask) override;
    QString channelName(const QString& kind, int index) override;
    QString objectName(const QString& kind, int index, int archive) override;
    QStringList objectNames(const QString& kind, int archive) override;
    bool treeItems(const QString& kindPrefix, QDomNode& parent, bool configuration, int mask) override;
    bool channelItems(const QString& kind, QDomNode& parent, int mask) override;

    // Run by the pending notification task: sends what was gathered, to the
    // device's notifier and then to the manager's.
    void sendChanges();

    virtual bool _query(const Uuid& id, void** out);

private:
    struct Kind
    {
        QString text;
        QString groupView;
        QString channelView;
        bool flag = false;
        QBitArray live;
        QBitArray archive;
        QVector<QString> channelNames;
    };

    struct ExtraItem
    {
        QString text;
        QString icon;
    };

    // Under the lock.
    void gather(int flag);
    static QBitArray channelBits(const Kind& kind, int mask);
    static QString nameOf(const Kind& kind, int index);

    bool m_connected = true;
    bool m_idle = true;
    int m_pending = 0;
    QDeviceManager* m_manager;
    IfTaskScheduler* m_scheduler;
    const QString m_name;
    QString m_text;
    QNotify m_changeNotify;
    QMutex m_mutex;
    QMap<QString, Kind> m_kinds;
    QMap<QString, ExtraItem> m_extraItems;
};
