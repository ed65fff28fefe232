/*
 * Gives one settings group of one INI file, with every read and write gated on the manager still
 * having the profile the group was opened under. The constructor enters the group and the
 * destructor leaves it, so keys are always relative to it. Children reuse the same file, profile
 * and manager, with a dotted name below this group. While the profile is not current, writes are
 * dropped, reads yield the default or empty results, and openChild fails.
 */
#include "QCoreSettings.h"

#include "CoreWideText.h"
#include "QCoreSettingsManager.h"
#include "QueryAnswer.h"

#include <QtDebug>

#include <string>

QCoreSettings::QCoreSettings(QCoreSettingsManager* manager, const QString& profile, const QString& fileName,
                             const QString& group)
    : QCheckedSettings(fileName, [manager](const QString& line) { manager->addLog(line); })
    , m_profile(profile)
    , m_fileName(fileName)
    , m_group(group)
    , m_manager(manager)
{
    // Keys are looked up only in this file, without Qt's fallback locations.
    setFallbacksEnabled(false);
    if (!m_group.isEmpty())
        beginGroup(m_group);
}

QCoreSettings::~QCoreSettings()
{
    if (!m_group.isEmpty())
        endGroup();
    // QSettings writes what is pending when it goes.
}

bool QCoreSettings::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfSettings::IID)
        return QueryAnswer::giveCounted<IfSettings>(out, this);
    return QueryAnswer::refuse(out);
}

bool QCoreSettings::isValid()
{
    // Fails once the manager's profile is cleared or changed, core groups included, since they
    // also carry the profile current when they were opened.
    return m_manager->isCurrentProfile(m_profile);
}

QString QCoreSettings::group()
{
    return isValid() ? m_group : QString();
}

bool QCoreSettings::openChild(const wchar_t* name, IfSettings** out)
{
    return openChild(coreFromWide(name), out);
}

bool QCoreSettings::openChild(const QString& name, IfSettings** out)
{
    // The caller sees a null pointer on every failure.
    if (out)
        *out = nullptr;
    if (!out || !isValid())
        return false;
    // Group "video" with child "codec" gives "video.codec" in the same file; the caller receives
    // the one reference taken below.
    auto* child = new QCoreSettings(m_manager, m_profile, m_fileName, m_group + QLatin1Char('.') + name);
    child->incRef();
    *out = child;
    return true;
}

void QCoreSettings::removeChild(const wchar_t* name)
{
    removeChild(coreFromWide(name));
}

void QCoreSettings::removeChild(const QString& name)
{
    if (!isValid())
        return;
    const QString full = m_group + QLatin1Char('.') + name;
    // The trailing dot makes "video.codec" remove "video.codec.x" but not "video.codecs".
    const QString below = full + QLatin1Char('.');
    // A second view of the same file, at its top level, where every dotted
    // group is a section of its own.
    QCheckedSettings file(m_fileName, [this](const QString& line) { m_manager->addLog(line); });
    file.setFallbacksEnabled(false);
    for (const QString& section : file.childGroups()) {
        if (section != full && !section.startsWith(below))
            continue;
        file.beginGroup(section);
        // An empty key removes every key of the current group, which clears the whole section.
        file.remove(QString());
        file.endGroup();
        qDebug("Core settings: removed group %s", section.toLocal8Bit().constData());
    }
}

void QCoreSettings::setValue(const QString& key, const QVariant& value)
{
    if (isValid())
        QCheckedSettings::setValue(key, value);
}

void QCoreSettings::setValue(const wchar_t* key, const wchar_t* value)
{
    if (isValid())
        QCheckedSettings::setValue(coreFromWide(key), coreFromWide(value));
}

QVariant QCoreSettings::value(const QString& key, const QVariant& defaultValue)
{
    // An invalid group answers the default without reading the file.
    return isValid() ? QSettings::value(key, defaultValue) : defaultValue;
}

void QCoreSettings::value(const wchar_t* key, wchar_t* buffer, int size)
{
    if (!isValid() || !buffer || size <= 0)
        return;
    const std::wstring text = QSettings::value(coreFromWide(key)).toString().toStdWString();
    // The text plus its terminator must fit: with size 5, "abcd" is copied, while "abcde" leaves
    // the buffer untouched.
    if (text.size() >= static_cast<size_t>(size))
        return;
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
}

void QCoreSettings::setValues(const QHash<QString, QVariant>& values)
{
    if (!isValid())
        return;
    // Each pair is written on its own; an invalid group drops all of them.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QCheckedSettings::setValue(it.key(), it.value());
}

QHash<QString, QVariant> QCoreSettings::values()
{
    QHash<QString, QVariant> result;
    if (!isValid())
        return result;
    // allKeys is relative to the group, so result keys carry no group prefix.
    for (const QString& key : allKeys())
        result.insert(key, QSettings::value(key));
    return result;
}
