#include "QSettingsLocal.h"

#include "LocalSettingsFile.h"

QSettingsLocal::QSettingsLocal(const QString& group, QObject* parent)
    : QCheckedSettings(localSettingsFile(), SettingsFileCheck::Log(), parent)
{
    setFallbacksEnabled(false);
    if (!group.isEmpty())
        beginGroup(group);
}

QSettingsLocal::~QSettingsLocal()
{
    if (!group().isEmpty())
        endGroup();
}

void QSettingsLocal::setParent(QObject* parent)
{
    QObject::setParent(parent);
}

void QSettingsLocal::removeChild(const QString& name)
{
    // Groups below a group are sections named with dots, all at the file's top
    // level: the child and every section that continues its name after a dot
    // go, a section that merely begins with the same letters stays.
    const QString prefix = group() + QLatin1Char('.') + name;
    const QString below = prefix + QLatin1Char('.');
    QSettingsLocal root{QString()};
    const QStringList sections = root.childGroups();
    for (const QString& section : sections) {
        if (section != prefix && !section.startsWith(below))
            continue;
        root.beginGroup(section);
        root.remove(QString());
        root.endGroup();
        qDebug(" local settings: removed group %s", qPrintable(section));
    }
}

void QSettingsLocal::setValue(const QString& key, const QVariant& value)
{
    QCheckedSettings::setValue(key, value);
}

QVariant QSettingsLocal::value(const QString& key, const QVariant& defaultValue) const
{
    return QSettings::value(key, defaultValue);
}

void QSettingsLocal::setValues(const QVariantHash& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        setValue(it.key(), it.value());
}

QVariantHash QSettingsLocal::values() const
{
    QVariantHash result;
    const QStringList keys = allKeys();
    for (const QString& key : keys)
        result.insert(key, value(key, QVariant()));
    return result;
}

LocalSettingsInterface* QSettingsLocal::child(const QString& name)
{
    return new QSettingsLocal(group() + QLatin1Char('.') + name);
}
