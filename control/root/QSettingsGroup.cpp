/*
 * Keeps one node of a settings tree backed by an INI file. The top group of a file owns the only
 * reader; the groups below it reach that reader through their parents and work in their own
 * top-level section, named by the dotted full name. Each group records its handles and at most one
 * lock owner. Child groups are made on demand by child() and deleted by removeChildGroup once they
 * have neither handles nor children. The bulk operations recurse through the children and guard
 * against groups that an observer's save deletes along the way.
 */
#include "QSettingsGroup.h"

#include "QCheckedSettings.h"
#include "QSettingsGlobal.h"
#include "QSettingsLoadScope.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// Files from the management server may hold anything: Qt reads them only
// once they have passed the stored-value check.
std::unique_ptr<QCheckedSettings> openFile(const QString& filePath)
{
    auto settings = std::make_unique<QCheckedSettings>(filePath);
    settings->setFallbacksEnabled(false);
    return settings;
}

// Sections at the file's top level that hold the group: its own and those
// of the groups below it (named on after a dot).
bool holdsGroup(const QString& section, const QString& name)
{
    // Example: for name "view.list" the sections "view.list" and "view.list.col" match, while
    // "view.listing" does not, because of the dot.
    return section == name || section.startsWith(name + QLatin1Char('.'));
}

// The group's section of the file, entered for one access.
class SettingsGroupSection
{
public:
    SettingsGroupSection(QSettings* file, const QString& name)
        : m_file(file)
    {
        // Every access enters the section and leaves it when the scope ends, so the shared reader
        // is back at the file's root between accesses.
        m_file->beginGroup(name);
    }
    ~SettingsGroupSection() { m_file->endGroup(); }
    SettingsGroupSection(const SettingsGroupSection&) = delete;
    SettingsGroupSection& operator=(const SettingsGroupSection&) = delete;

private:
    QSettings* const m_file;
};

} // namespace

QSettingsGroup::QSettingsGroup(QSettingsGroup* parent, const QString& filePath, const QString& name)
    : QObject(parent)
    , m_name(name)
    , m_filePath(filePath)
    , m_parent(parent)
    , m_children(this)
{
    // One reader of the file for the top group and all below it: a reader
    // made for each child group would write what the others hold pending
    // as it opens, so every view made during a load would write the file.
    if (!m_filePath.isEmpty() && !m_parent)
        m_settings = openFile(m_filePath);
    qDebug(" settings: create group '%s'", qPrintable(m_name));
}

QSettingsGroup::~QSettingsGroup()
{
    qDebug(" settings: delete group '%s'", qPrintable(m_name));
}

bool QSettingsGroup::isValidName(const QString& name)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z\\{\\}][a-zA-Z0-9\\_\\-\\{\\}]*")));
    // The pattern is anchored, so the whole name must match: "{x}" and "a-1_" pass, while "1a",
    // "a.b" and the empty name fail.
    return rule.match(name).hasMatch();
}

bool QSettingsGroup::lock(QSettingsGlobal* handle)
{
    // The owner taking the lock again succeeds; the placeholder, with no file path, never locks.
    if (m_filePath.isEmpty() || (m_lockOwner && m_lockOwner != handle))
        return false;
    m_lockOwner = handle;
    return true;
}

bool QSettingsGroup::unlock(QSettingsGlobal* handle)
{
    if (!handle || m_lockOwner != handle)
        return false;
    m_lockOwner = nullptr;
    return true;
}

bool QSettingsGroup::hasLock(const QSettingsGlobal* handle) const
{
    return handle && m_lockOwner == handle;
}

bool QSettingsGroup::canLock(const QSettingsGlobal* handle) const
{
    return !m_filePath.isEmpty() && (!m_lockOwner || m_lockOwner == handle);
}

QSettingsGroup* QSettingsGroup::child(const QString& name)
{
    // Every invalid name maps to the one child registered under the empty name, which has no file.
    if (!isValidName(name))
        return m_children.get(QString(), QString());
    return m_children.get(m_filePath, m_name + QLatin1Char('.') + name);
}

bool QSettingsGroup::addUser(QSettingsGlobal* handle)
{
    // A null handle and a handle already registered are both refused, so each handle appears once.
    if (!handle || std::find(m_users.begin(), m_users.end(), handle) != m_users.end())
        return false;
    m_users.push_back(handle);
    return true;
}

bool QSettingsGroup::removeUser(QSettingsGlobal* handle)
{
    if (!handle)
        return false;
    // A departing owner gives the lock up, so the group is never left locked by a handle that is
    // gone.
    if (m_lockOwner == handle)
        m_lockOwner = nullptr;
    m_users.remove(handle);
    // A top-level group is never removed here. A child leaves its parent's map and may delete
    // itself, so nothing after this touches a member.
    if (isUnused() && m_parent)
        removeChildGroup(m_parent, this);
    return true;
}

void QSettingsGroup::saveAll(bool descendants)
{
    QPointer<QSettingsGroup> self(this);
    if (!m_filePath.isEmpty() && m_lockOwner) {
        // The file's top group keeps the file's reader: it outlives this one.
        QPointer<QSettingsGroup> top(this);
        // Walks up to the top group, which holds the file's reader, so the sync after the save
        // still writes the shared file if the save removes this group.
        while (top->m_parent)
            top = top->m_parent;
        m_lockOwner->save();
        if (top)
            top->sync(false);
        // The observer's save may have dropped the last handle on this group.
        if (!self)
            return;
    }
    if (!descendants)
        return;
    // Children are first collected as guarded pointers, because one child's save can remove its
    // siblings from the map; a removed one is skipped.
    std::vector<QPointer<QSettingsGroup>> children;
    for (const QString& name : m_children.names())
        children.emplace_back(m_children.find(name));
    for (const QPointer<QSettingsGroup>& child : children) {
        if (child)
            child->saveAll(true);
    }
}

void QSettingsGroup::invalidateAll(bool descendants)
{
    forEachUser(&QSettingsGlobal::invalidate, descendants);
}

void QSettingsGroup::setDelete(bool descendants)
{
    forEachUser(&QSettingsGlobal::setDelete, descendants);
}

void QSettingsGroup::forEachUser(void (QSettingsGlobal::*operation)(), bool descendants)
{
    // The placeholder of an invalid name has nothing to invalidate or delete.
    if (!m_filePath.isEmpty()) {
        // The walk runs over a copy of the users as they were when it began.
        const std::list<QSettingsGlobal*> users = m_users;
        for (QSettingsGlobal* user : users)
            (user->*operation)();
    }
    if (!descendants)
        return;
    // Children are walked even below the placeholder, which itself is skipped.
    for (const QString& name : m_children.names())
        m_children.find(name)->forEachUser(operation, true);
}

void QSettingsGroup::removeFromFile()
{
    QCheckedSettings* file = this->file();
    if (!file)
        return;
    // Written at once like a released lock's changes, or when a load ends.
    if (!m_parent) {
        // A top-level group owns the whole file, so everything in it is cleared.
        file->clear();
        if (!QSettingsLoadScope::deferSync(this))
            file->sync();
        qDebug(" settings: removed top-level group '%s' ", qPrintable(m_name));
        return;
    }
    // A child's sections are found among the file's top-level sections. For "view.list", the
    // sections "view.list" and "view.list.col" are removed, and "view" stays.
    const QStringList sections = file->childGroups();
    for (const QString& section : sections) {
        if (!holdsGroup(section, m_name))
            continue;
        file->beginGroup(section);
        file->remove(QString());
        file->endGroup();
        qDebug(" settings: removed group '%s'", qPrintable(section));
    }
    if (!QSettingsLoadScope::deferSync(this))
        file->sync();
}

void QSettingsGroup::sync(bool descendants)
{
    if (QCheckedSettings* settings = file())
        settings->sync();
    if (!descendants)
        return;
    for (const QString& name : m_children.names())
        m_children.find(name)->sync(true);
}

void QSettingsGroup::dump() const
{
    qDebug("group %s", qPrintable(m_name));
    for (std::size_t i = 0; i < m_users.size(); ++i)
        qDebug("    settings ?");
    m_children.dump();
}

bool QSettingsGroup::isUnused() const
{
    // Both conditions count: a group without handles stays while any child remains, which keeps
    // the chain up to a used descendant intact.
    return m_users.empty() && m_children.isEmpty();
}

void QSettingsGroup::removeChildGroup(QSettingsGroup* parent, QSettingsGroup* child)
{
    if (!parent)
        return;
    parent->m_children.remove(child);
    QSettingsGroup* reached = parent;
    // Climbs while each level becomes empty and stops at a group still in use or at the top group,
    // which has no parent and is kept. Example: when the last handle on "a.b.c" goes, "a.b.c" is
    // deleted, then "a.b" if nothing else uses it, while "a" stays.
    while (reached->isUnused() && reached->m_parent) {
        QSettingsGroup* above = reached->m_parent;
        above->m_children.remove(reached);
        reached = above;
    }
}

QCheckedSettings* QSettingsGroup::file() const
{
    if (m_filePath.isEmpty())
        return nullptr;
    // Recurses to the top group's reader; the placeholder gets null, so every access on it falls
    // back to defaults or does nothing.
    return m_parent ? m_parent->file() : m_settings.get();
}

QVariant QSettingsGroup::value(const QString& key, const QVariant& defaultValue) const
{
    QSettings* settings = file();
    if (!settings)
        return defaultValue;
    const SettingsGroupSection section(settings, m_name);
    return settings->value(key, defaultValue);
}

void QSettingsGroup::setValue(const QString& key, const QVariant& value)
{
    QCheckedSettings* settings = file();
    if (!settings)
        return;
    const SettingsGroupSection section(settings, m_name);
    settings->setValue(key, value);
}

bool QSettingsGroup::updateValue(const QString& key,
                                 const std::function<bool(const QVariant& stored, QVariant* value)>& decide)
{
    QCheckedSettings* settings = file();
    if (!settings)
        return false;
    // The section is entered inside the callback, so it is active exactly while update() runs it.
    // When decide returns false nothing is written, and the result is update()'s.
    return settings->update([this, settings, &key, &decide] {
        const SettingsGroupSection section(settings, m_name);
        QVariant value;
        if (decide(settings->value(key), &value))
            settings->setValue(key, value);
    });
}

QStringList QSettingsGroup::allKeys() const
{
    QSettings* settings = file();
    if (!settings)
        return QStringList();
    const SettingsGroupSection section(settings, m_name);
    // Child groups live in sections of their own, so only this group's keys are listed: "view"
    // does not list what "view.list" holds.
    return settings->allKeys();
}
