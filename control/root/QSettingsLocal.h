#pragma once

#include "LocalSettingsInterface.h"
#include "QCheckedSettings.h"

// One group of this machine's settings file (INI, no fallbacks), open for the
// object's life, read by Qt only once it passed the stored-value check.
// Local settings never refuse a write.
class QSettingsLocal : public QCheckedSettings, public LocalSettingsInterface
{
    Q_OBJECT
    Q_INTERFACES(SettingsInterface LocalSettingsInterface)
    Q_DISABLE_COPY(QSettingsLocal)

public:
    // The file's root for an empty group name.
    explicit QSettingsLocal(const QString& group, QObject* parent = nullptr);
    ~QSettingsLocal() override;

    // SettingsInterface
    void setParent(QObject* parent) override;
    void removeChild(const QString& name) override;
    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const override;
    void setValues(const QVariantHash& values) override;
    QVariantHash values() const override;

    // LocalSettingsInterface
    LocalSettingsInterface* child(const QString& name) override;
};
