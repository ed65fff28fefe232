/*
 * Creates settings handles: local ones on this machine's file, and global ones on groups of the
 * connected server, kept in one group map per server id. Between connectServer and
 * disconnectServer, global handles for valid names may write; otherwise they are created deleted
 * and only read. Disconnecting saves every locked group before making all handles read-only,
 * because setDelete drops the lock that the save needs.
 */
#include "QSettingsManager.h"

#include "QSettingsGlobal.h"
#include "QSettingsGroup.h"
#include "QSettingsLocal.h"

QSettingsManager::QSettingsManager(QObject* parent)
    : QObject(parent)
{
}

QSettingsManager::~QSettingsManager()
{
    // Groups still in use are left to their handles.
    for (auto it = m_serverGroups.begin(); it != m_serverGroups.end(); ++it) {
        // Only unused groups are deleted; the rest stay for their handles and are dumped.
        it->purge();
        if (it->isEmpty())
            continue;
        qDebug("non-empty groups in %s", qPrintable(it.key()));
        it->dump();
    }
}

LocalSettingsInterface* QSettingsManager::localSettings(const QString& group)
{
    return new QSettingsLocal(group);
}

GlobalSettingsInterface* QSettingsManager::globalSettings(const QString& group)
{
    // With no server connected, group() uses the map kept under the empty id, and the handle is
    // made deleted.
    const bool deleted = m_serverId.isEmpty() || !QSettingsGroup::isValidName(group);
    return new QSettingsGlobal(this->group(group), deleted);
}

void QSettingsManager::setSettingsPath(const QString& path)
{
    m_settingsPath = path;
}

bool QSettingsManager::connectServer(const QString& id)
{
    if (!m_serverId.isEmpty()) {
        qWarning(" settings manager: already connected to %s, '%s' refused", qPrintable(m_serverId),
                 qPrintable(id));
        return false;
    }
    if (!QSettingsGroup::isValidName(id)) {
        qWarning(" settings manager: invalid server id '%s' refused", qPrintable(id));
        return false;
    }
    m_serverId = id;
    // Groups of a profile connected before in this run keep their files open;
    // the files may have been replaced since (downloaded from the management
    // server), so they are read again.
    const auto known = m_serverGroups.find(id);
    if (known != m_serverGroups.end())
        known->sync();
    qDebug(" settings manager: connected to %s", qPrintable(id));
    return true;
}

void QSettingsManager::disconnectServer()
{
    if (m_serverId.isEmpty())
        return;
    saveAll();
    setDeleteAll();
    m_serverId.clear();
    qDebug(" settings manager: disconnected  ");
}

void QSettingsManager::removeGlobalSettings(const QString& group)
{
    if (m_serverId.isEmpty() || !QSettingsGroup::isValidName(group))
        return;
    QSettingsGroup* removed = this->group(group);
    // Handles become read-only before the sections are erased. group() creates the group when it
    // is absent, so its sections go even when no handle is open.
    removed->setDelete(true);
    removed->removeFromFile();
}

QSettingsGroup* QSettingsManager::group(const QString& name)
{
    QSettingsGroupMap& map = m_serverGroups[m_serverId];
    if (!QSettingsGroup::isValidName(name))
        return map.get(QString(), QString());
    return map.get(filePath(name), name);
}

QString QSettingsManager::filePath(const QString& name) const
{
    if (!QSettingsGroup::isValidName(name))
        return QString();
    // Example: path "/s", server "srv1" and name "view" give "/s/srv1/view.ini".
    return m_settingsPath + QLatin1Char('/') + m_serverId + QLatin1Char('/') + name
           + QStringLiteral(".ini");
}

void QSettingsManager::saveAll()
{
    // Placeholder groups of invalid names have no file and save nothing.
    if (!m_serverId.isEmpty())
        m_serverGroups[m_serverId].saveAll();
}

void QSettingsManager::setDeleteAll()
{
    if (m_serverId.isEmpty())
        return;
    qDebug(" settings manager: setDelete() to all groups ");
    m_serverGroups[m_serverId].setDeleteAll();
}
