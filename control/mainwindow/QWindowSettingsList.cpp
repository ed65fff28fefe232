/*
 * Reads and writes the startup window list in a machine-local settings group: a count, then one
 * child group per entry named by entryName.
 */
#include "QWindowSettingsList.h"

#include "LocalSettingsInterface.h"

#include <memory>

namespace {

const QString CountKey = QStringLiteral("count");
const QString EnabledKey = QStringLiteral("enabled");
const QString LockedKey = QStringLiteral("locked");
const QString MonitorKey = QStringLiteral("monitor");
const QString TitleKey = QStringLiteral("title");

// A count that no settings file of ours holds; a larger one is damaged.
constexpr int MaxEntries = 1024;

} // namespace

void QWindowSettingsList::load(LocalSettingsInterface* group)
{
    // The list is cleared first, so a null group or a count of zero or less leaves it empty.
    clear();
    if (!group)
        return;
    const int count = group->value(CountKey, 0).toInt();
    if (count <= 0)
        return;
    // A stored count of 5000 reads only the first 1024 entries.
    resize(qMin(count, MaxEntries));
    for (int i = 0; i < size(); ++i) {
        // Each child group is owned here and deleted at the end of its step.
        std::unique_ptr<LocalSettingsInterface> entry(group->child(entryName(i)));
        QWindowSettings& s = (*this)[i];
        s.enabled = entry->value(EnabledKey, false).toBool();
        s.locked = entry->value(LockedKey, false).toBool();
        s.monitor = entry->value(MonitorKey, 0).toInt();
        s.title = entry->value(TitleKey, QString()).toString();
    }
}

void QWindowSettingsList::save(LocalSettingsInterface* group) const
{
    if (!group)
        return;
    // The full size is written; load caps it at 1024.
    group->setValue(CountKey, size());
    for (int i = 0; i < size(); ++i) {
        std::unique_ptr<LocalSettingsInterface> entry(group->child(entryName(i)));
        const QWindowSettings& s = at(i);
        entry->setValue(EnabledKey, s.enabled);
        entry->setValue(LockedKey, s.locked);
        entry->setValue(MonitorKey, s.monitor);
        entry->setValue(TitleKey, s.title);
    }
}

QString QWindowSettingsList::entryName(int index)
{
    return QStringLiteral("window") + QString::number(index);
}
