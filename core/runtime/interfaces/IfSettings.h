#pragma once

#include "IfUnknownObject.h"

#include <QHash>
#include <QVariant>

class QString;

// One group (INI section) of one settings file. Usable only while the profile
// it was opened under is the current one: otherwise every read gives the
// default, every write is dropped and no child can be opened.
class IfSettings : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfSettings;

    virtual bool isValid() = 0;
    // The dotted group name while valid, a null string otherwise.
    virtual QString group() = 0;
    // The group group() + "." + name, in the same file.
    virtual bool openChild(const wchar_t* name, IfSettings** out) = 0;
    virtual bool openChild(const QString& name, IfSettings** out) = 0;
    // Removes the child group and all its descendants from the file.
    virtual void removeChild(const QString& name) = 0;
    virtual void removeChild(const wchar_t* name) = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void setValue(const wchar_t* key, const wchar_t* value) = 0;
    virtual QVariant value(const QString& key, const QVariant& defaultValue) = 0;
    // Copies the value's text and a terminating zero into `buffer` when the
    // text is shorter than `size` characters; otherwise leaves it untouched.
    virtual void value(const wchar_t* key, wchar_t* buffer, int size) = 0;
    virtual void setValues(const QHash<QString, QVariant>& values) = 0;
    // Every key of the group and of its nested groups ("/" between parts).
    virtual QHash<QString, QVariant> values() = 0;

protected:
    ~IfSettings() = default;
};
