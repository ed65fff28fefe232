#pragma once

#include "GlobalSettingsInterface.h"
#include "QNotifyObject.h"

#include <QBasicTimer>
#include <QObject>

#include <functional>

class QSettingsGroup;

// One user's handle on a group of the connected server's settings. It writes
// only while it holds the group's write lock; a change is saved by its
// observer 3000 ms after the change that started the save timer; when another
// handle lets the lock go, this one is invalidated and its observer is asked
// to load on a later pass of the event loop. Once deleted (the server was
// disconnected or the group removed) it only reads. GUI thread only.
class QSettingsGlobal : public QObject, public GlobalSettingsInterface
{
    Q_OBJECT
    Q_INTERFACES(SettingsInterface GlobalSettingsInterface)
    Q_DISABLE_COPY(QSettingsGlobal)

public:
    static constexpr int SaveDelay = 3000;

    QSettingsGlobal(QSettingsGroup* group, bool deleted);
    ~QSettingsGlobal() override;

    // Another handle let the lock go: read again later.
    virtual void invalidate();
    // Read-only for good.
    virtual void setDelete();

    // SettingsInterface
    void setParent(QObject* parent) override;
    void removeChild(const QString& name) override;
    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const override;
    void setValues(const QVariantHash& values) override;
    QVariantHash values() const override;

    // GlobalSettingsInterface
    void setObserver(PersistentObjectInterface* observer) override;
    GlobalSettingsInterface* child(const QString& name) override;
    bool save() override;
    void load() override;
    bool modify() override;
    void validate() override;
    bool isWritable() const override;
    bool isDeleted() const override;
    bool lock() override;
    bool unlock() override;
    bool canLock() const override;
    bool hasLock() const override;
    QStringList allKeys() const override;

    // The holder of the lock reads the key as the file holds it now and
    // writes what `decide` gives back, with no writer of another process in
    // between (QSettingsGroup::updateValue); false without the lock or when
    // the file is not admitted.
    bool updateValue(const QString& key, const std::function<bool(const QVariant& stored, QVariant* value)>& decide);

    QSettingsGroup* group() const { return m_group; }
    bool isValid() const { return m_valid; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool mayWrite() const;

    bool m_valid = false;
    bool m_deleted;
    QSettingsGroup* const m_group;
    QBasicTimer m_saveTimer;
    QNotifyObject m_notifier;
    PersistentObjectInterface* m_observer = nullptr;
};
