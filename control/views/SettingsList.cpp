/*
 * Turns a settings value into a list that callers can iterate.
 */
#include "SettingsList.h"

#include <QStringList>

QVariantList settingsList(const QVariant& value)
{
    if (!value.isValid())
        return {};
    if (value.type() == QVariant::List)
        return value.toList();
    if (value.type() == QVariant::StringList) {
        QVariantList list;
        for (const QString& entry : value.toStringList())
            list.append(entry);
        return list;
    }
    // A single scalar becomes a one-entry list.
    return {value};
}
