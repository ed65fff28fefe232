#include "QCheckedSettings.h"

#include "SettingsFolderLock.h"

#include <QEvent>

namespace {

// True when the stored value reads as `value` would once written: the same
// type and value, or a number or truth value that Qt writes as the text
// stored (a file read back holds only texts).
bool checkedSettingsSame(const QVariant& stored, const QVariant& value)
{
    if (stored.userType() == value.userType())
        return stored == value;
    if (stored.userType() != QMetaType::QString)
        return false;
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString() == stored.toString();
    default:
        return false;
    }
}

} // namespace

// The folder's lock is held until Qt has read the file it is given: no
// other writer of the program comes in between.
QCheckedSettings::QCheckedSettings(const QString& filePath, SettingsFileCheck::Log log, QObject* parent)
    : QSettings(SettingsFileCheck::admit(filePath, log, SettingsFolderLock(filePath)), QSettings::IniFormat, parent)
    , m_log(std::move(log))
{
}

QCheckedSettings::~QCheckedSettings()
{
    // QSettings writes what is pending as it goes, and reads the file again
    // first when it changed on disk: done here, checked, so that nothing is
    // left for it.
    SettingsFileCheck::write(
        fileName(), m_log, [this] { QSettings::sync(); }, SettingsFileCheck::Writing::AsItGoes);
}

void QCheckedSettings::sync()
{
    SettingsFileCheck::write(
        fileName(), m_log, [this] { QSettings::sync(); }, SettingsFileCheck::Writing::Now);
}

bool QCheckedSettings::update(const std::function<void()>& change)
{
    // Qt's own sync, run under the lock the check takes: the checked one
    // would take it again.
    return SettingsFileCheck::write(
        fileName(), m_log,
        [this, &change] {
            QSettings::sync();
            change();
            QSettings::sync();
        },
        SettingsFileCheck::Writing::Now);
}

void QCheckedSettings::setValue(const QString& key, const QVariant& value)
{
    if (contains(key) && checkedSettingsSame(QSettings::value(key), value))
        return;
    QSettings::setValue(key, value);
}

bool QCheckedSettings::event(QEvent* event)
{
    // The update request QSettings posts itself after a change: it syncs.
    if (event->type() != QEvent::UpdateRequest)
        return QSettings::event(event);
    SettingsFileCheck::write(
        fileName(), m_log, [this, event] { QSettings::event(event); }, SettingsFileCheck::Writing::Now);
    return true;
}
