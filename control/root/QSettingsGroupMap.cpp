/*
 * Holds the groups of one level by name, creates them on demand with the owner as Qt parent, and
 * deletes only unused ones. The bulk operations walk a snapshot of guarded pointers, so a group
 * deleted by another group's save is skipped.
 */
#include "QSettingsGroupMap.h"

#include "QSettingsGroup.h"

#include <QPointer>

namespace {

// The groups as they are now, guarded: an observer's save may remove groups
// while the map is walked.
QList<QPointer<QSettingsGroup>> snapshot(const QHash<QString, QSettingsGroup*>& groups)
{
    QList<QPointer<QSettingsGroup>> result;
    for (QSettingsGroup* group : groups)
        result.append(group);
    return result;
}

} // namespace

QSettingsGroupMap::QSettingsGroupMap(QSettingsGroup* owner)
    : m_owner(owner)
{
}

QSettingsGroup* QSettingsGroupMap::get(const QString& filePath, const QString& name)
{
    // Indexing inserts a null slot for a new name, which is filled at once with the new group.
    QSettingsGroup*& group = m_groups[name];
    if (!group)
        group = new QSettingsGroup(m_owner, filePath, name);
    return group;
}

void QSettingsGroupMap::remove(QSettingsGroup* group)
{
    // Ignores a group registered under its name by another instance, and a group that is still in
    // use.
    if (!group || m_groups.value(group->name()) != group || !group->isUnused())
        return;
    m_groups.remove(group->name());
    delete group;
}

void QSettingsGroupMap::saveAll()
{
    for (const QPointer<QSettingsGroup>& group : snapshot(m_groups)) {
        if (group)
            group->saveAll(true);
    }
}

void QSettingsGroupMap::setDeleteAll()
{
    for (const QPointer<QSettingsGroup>& group : snapshot(m_groups)) {
        if (group)
            group->setDelete(true);
    }
}

void QSettingsGroupMap::sync()
{
    // sync removes no group, so it walks the map directly.
    for (QSettingsGroup* group : qAsConst(m_groups))
        group->sync(true);
}

void QSettingsGroupMap::dump() const
{
    for (QSettingsGroup* group : m_groups)
        group->dump();
}

void QSettingsGroupMap::purge()
{
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        if (it.value()->isUnused()) {
            delete it.value();
            it = m_groups.erase(it);
        } else {
            ++it;
        }
    }
}
