#pragma once

#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QtPlugin>

class QObject;

// The common table of the control's settings objects: the machine-local ones
// and the per-server handles. A view or panel owns the object it is given and
// usually makes itself its Qt parent. The slot order is binding for plug-ins.
class SettingsInterface
{
public:
    // Qt re-parenting, so that the holder's own deletion takes the object along.
    virtual void setParent(QObject* parent) = 0;
    // Removes the child group of that name, with all groups below it.
    virtual void removeChild(const QString& name) = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const = 0;
    virtual void setValues(const QVariantHash& values) = 0;
    // Every key of the group, those of its subgroups included, with its value.
    virtual QVariantHash values() const = 0;
    virtual ~SettingsInterface() = default;
};

Q_DECLARE_INTERFACE(SettingsInterface, "com.ordex.Kov.SettingsInterface/1.0")
