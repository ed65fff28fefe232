#pragma once

#include "QSettingsGroupMap.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>

class QCheckedSettings;
class QSettingsGlobal;

// One group of a server's settings, shared by every handle on it: the group's
// section of its INI file, the handles that use it, which of them holds the
// write lock, and the child groups below it. A group lives while it has
// handles or children; top-level groups stay with the settings manager.
class QSettingsGroup : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QSettingsGroup)

public:
    // An empty file path makes the placeholder of an invalid name, which can
    // never be locked and reads nothing.
    QSettingsGroup(QSettingsGroup* parent, const QString& filePath, const QString& name);
    ~QSettingsGroup() override;

    // A name a caller may give: a letter or brace first, then letters, digits,
    // "_", "-" and braces. Never a dot, a slash or "..", so a valid server id
    // is a safe folder name too.
    static bool isValidName(const QString& name);

    virtual bool unlock(QSettingsGlobal* handle);
    virtual bool hasLock(const QSettingsGlobal* handle) const;
    virtual bool canLock(const QSettingsGlobal* handle) const;

    bool lock(QSettingsGlobal* handle);

    // The child group of that name (created when absent) on the same file; the
    // placeholder child for an invalid name.
    QSettingsGroup* child(const QString& name);

    bool addUser(QSettingsGlobal* handle);
    // May delete this group and its empty parents when the handle was the last
    // thing keeping them.
    bool removeUser(QSettingsGlobal* handle);

    // The lock holder's save (the file is written to disk after it), then
    // the children's when asked.
    void saveAll(bool descendants);
    void invalidateAll(bool descendants);
    void setDelete(bool descendants);
    // Removes the group's sections (a top-level group: its whole file).
    void removeFromFile();
    // Writes pending changes to disk and rereads a file that changed there.
    void sync(bool descendants);
    void dump() const;
    bool isUnused() const;

    // Leaves the child's parent map when nothing uses it any more, and the
    // parents above it that become empty with it.
    static void removeChildGroup(QSettingsGroup* parent, QSettingsGroup* child);

    const QString& name() const { return m_name; }
    const QString& filePath() const { return m_filePath; }
    QSettingsGroup* parentGroup() const { return m_parent; }
    QSettingsGroup* findChild(const QString& fullName) const { return m_children.find(fullName); }

    // The group's values; the placeholder reads only defaults and keeps nothing.
    QVariant value(const QString& key, const QVariant& defaultValue) const;
    void setValue(const QString& key, const QVariant& value);
    QStringList allKeys() const;
    // The key's value as the file holds it now, read again under the lock
    // that keeps the program's writers of the file's folder apart in every
    // process, is handed to `decide`; when it gives a value back (true), that
    // value is written before the lock is let go. False, with nothing
    // decided or written, when the file is not admitted now or the group has
    // none.
    bool updateValue(const QString& key, const std::function<bool(const QVariant& stored, QVariant* value)>& decide);

private:
    // The reader of the group's file, kept by the top group; null for the
    // placeholder.
    QCheckedSettings* file() const;
    // The handle operation on every user, then on the children's when asked.
    void forEachUser(void (QSettingsGlobal::*operation)(), bool descendants);

    const QString m_name;
    const QString m_filePath;
    // Only the top group's; the groups below it use it too.
    std::unique_ptr<QCheckedSettings> m_settings;
    QSettingsGroup* const m_parent;
    QSettingsGroupMap m_children;
    QSettingsGlobal* m_lockOwner = nullptr;
    std::list<QSettingsGlobal*> m_users;
};
