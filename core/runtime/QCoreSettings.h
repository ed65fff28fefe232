#pragma once

#include "IfSettings.h"
#include "QCheckedSettings.h"
#include "QCoreRefCounted.h"

#include <QString>

class QCoreSettingsManager;

// One settings group over one INI file, counted; made only by the settings
// manager and by openChild. Qt reads the file only once it passed the
// stored-value check, whose lines go to the manager's log. Releasing the last
// reference writes pending changes to the file. One object is used by one
// thread at a time; separate objects over the same file may be used from
// different threads.
class QCoreSettings final : public QCheckedSettings, public QCoreRefCounted<IfSettings>
{
public:
    QCoreSettings(QCoreSettingsManager* manager, const QString& profile, const QString& fileName,
                  const QString& group);
    ~QCoreSettings() override;

    // IfSettings
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool isValid() override;
    QString group() override;
    bool openChild(const wchar_t* name, IfSettings** out) override;
    bool openChild(const QString& name, IfSettings** out) override;
    void removeChild(const QString& name) override;
    void removeChild(const wchar_t* name) override;
    void setValue(const QString& key, const QVariant& value) override;
    void setValue(const wchar_t* key, const wchar_t* value) override;
    QVariant value(const QString& key, const QVariant& defaultValue) override;
    void value(const wchar_t* key, wchar_t* buffer, int size) override;
    void setValues(const QHash<QString, QVariant>& values) override;
    QHash<QString, QVariant> values() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    QString m_profile;
    QString m_fileName;
    QString m_group;
    QCoreSettingsManager* m_manager;
};
