#include "QSettingsGroup.h"

#include "QSettingsGlobal.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <vector>

namespace {

std::unique_ptr<QSettings> openFile(const QString& filePath)
{
    auto settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

// Sections at the file's top level that hold the group: its own and those
// of the groups below it (named on after a dot).
bool holdsGroup(const QString& section, const QString& name)
{
    return section == name || section.startsWith(name + QLatin1Char('.'));
}

} // namespace

QSettingsGroup::QSettingsGroup(QSettingsGroup* parent, const QString& filePath, const QString& name)
    : QObject(parent)
    , m_name(name)
    , m_filePath(filePath)
    , m_parent(parent)
    , m_children(this)
{
    if (!m_filePath.isEmpty()) {
        m_settings = openFile(m_filePath);
        m_settings->beginGroup(m_name);
    }
    qDebug(" settings: create group '%s'", qPrintable(m_name));
}

QSettingsGroup::~QSettingsGroup()
{
    if (m_settings)
        m_settings->endGroup();
    qDebug(" settings: delete group '%s'", qPrintable(m_name));
}

bool QSettingsGroup::isValidName(const QString& name)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z\\{\\}][a-zA-Z0-9\\_\\-\\{\\}]*")));
    return rule.match(name).hasMatch();
}

bool QSettingsGroup::lock(QSettingsGlobal* handle)
{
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
    if (!isValidName(name))
        return m_children.get(QString(), QString());
    return m_children.get(m_filePath, m_name + QLatin1Char('.') + name);
}

bool QSettingsGroup::addUser(QSettingsGlobal* handle)
{
    if (!handle || std::find(m_users.begin(), m_users.end(), handle) != m_users.end())
        return false;
    m_users.push_back(handle);
    return true;
}

bool QSettingsGroup::removeUser(QSettingsGlobal* handle)
{
    if (!handle)
        return false;
    if (m_lockOwner == handle)
        m_lockOwner = nullptr;
    m_users.remove(handle);
    if (isUnused() && m_parent)
        removeChildGroup(m_parent, this);
    return true;
}

void QSettingsGroup::saveAll(bool descendants)
{
    QPointer<QSettingsGroup> self(this);
    if (!m_filePath.isEmpty() && m_lockOwner) {
        m_lockOwner->save();
        // The observer's save may have dropped the last handle on this group.
        if (!self)
            return;
        m_settings->sync();
    }
    if (!descendants)
        return;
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
        const std::list<QSettingsGlobal*> users = m_users;
        for (QSettingsGlobal* user : users)
            (user->*operation)();
    }
    if (!descendants)
        return;
    for (const QString& name : m_children.names())
        m_children.find(name)->forEachUser(operation, true);
}

void QSettingsGroup::removeFromFile()
{
    if (m_filePath.isEmpty())
        return;
    std::unique_ptr<QSettings> file = openFile(m_filePath);
    if (!m_parent) {
        file->clear();
        qDebug(" settings: removed top-level group '%s' ", qPrintable(m_name));
        return;
    }
    const QStringList sections = file->childGroups();
    for (const QString& section : sections) {
        if (!holdsGroup(section, m_name))
            continue;
        file->beginGroup(section);
        file->remove(QString());
        file->endGroup();
        qDebug(" settings: removed group '%s'", qPrintable(section));
    }
}

void QSettingsGroup::sync(bool descendants)
{
    if (m_settings)
        m_settings->sync();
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
    return m_users.empty() && m_children.isEmpty();
}

void QSettingsGroup::removeChildGroup(QSettingsGroup* parent, QSettingsGroup* child)
{
    if (!parent)
        return;
    parent->m_children.remove(child);
    QSettingsGroup* reached = parent;
    while (reached->isUnused() && reached->m_parent) {
        QSettingsGroup* above = reached->m_parent;
        above->m_children.remove(reached);
        reached = above;
    }
}

QVariant QSettingsGroup::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings ? m_settings->value(key, defaultValue) : defaultValue;
}

void QSettingsGroup::setValue(const QString& key, const QVariant& value)
{
    if (m_settings)
        m_settings->setValue(key, value);
}

QStringList QSettingsGroup::allKeys() const
{
    return m_settings ? m_settings->allKeys() : QStringList();
}
