#pragma once

#include <QHash>
#include <QStringList>
#include <QString>

class QSettingsGroup;

// The groups of one level of per-server settings by full dotted name: the
// top-level groups of one server (no owner) or the child groups of a group
// (the owner, which is also their Qt parent).
class QSettingsGroupMap
{
public:
    explicit QSettingsGroupMap(QSettingsGroup* owner = nullptr);

    // The registered group of that name, else a new registered one on the
    // file; the file of an existing group is not compared.
    QSettingsGroup* get(const QString& filePath, const QString& name);
    // Unregisters and deletes the group when it is the one registered under
    // its name and nothing uses it any more.
    void remove(QSettingsGroup* group);

    // The group operation with descendants on every registered group.
    void saveAll();
    void setDeleteAll();
    void sync();
    void dump() const;
    // Unregisters and deletes every unused group.
    void purge();

    QSettingsGroup* owner() const { return m_owner; }
    bool isEmpty() const { return m_groups.isEmpty(); }
    QStringList names() const { return m_groups.keys(); }
    QSettingsGroup* find(const QString& name) const { return m_groups.value(name); }

private:
    QSettingsGroup* m_owner;
    QHash<QString, QSettingsGroup*> m_groups;
};
