#pragma once

#include "QSettingsGroupMap.h"
#include "SettingsManagerInterface.h"

#include <QHash>
#include <QObject>
#include <QString>

class QSettingsGroup;

// The control's settings: local settings objects on this machine's file, and
// handles on the per-server groups of the connected server profile, whose
// files lie in a folder named after the profile under the settings path.
// The connection manager says when a profile is connected and disconnected.
// GUI thread only.
class QSettingsManager : public QObject, public SettingsManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(SettingsManagerInterface)
    Q_DISABLE_COPY(QSettingsManager)

public:
    explicit QSettingsManager(QObject* parent = nullptr);
    ~QSettingsManager() override;

    // SettingsManagerInterface
    LocalSettingsInterface* localSettings(const QString& group) override;
    GlobalSettingsInterface* globalSettings(const QString& group) override;

    void setSettingsPath(const QString& path);
    const QString& settingsPath() const { return m_settingsPath; }
    // The connected profile; empty while none is.
    const QString& serverId() const { return m_serverId; }

    // Starts the profile's per-server settings. Refused (false, with a
    // warning) while another profile is connected or for an id that is not a
    // valid group name, since the id names the profile's folder.
    bool connectServer(const QString& id);
    // Has every lock holder save, writes the files to disk and makes every
    // handle of the profile read-only for good.
    void disconnectServer();
    // Deletes the handles on that group and below and removes its data.
    void removeGlobalSettings(const QString& group);

    // The current profile's group of that name, created when absent; the
    // placeholder for an invalid name.
    QSettingsGroup* group(const QString& name);
    // The group's file under the current profile; empty for an invalid name.
    QString filePath(const QString& name) const;

private:
    void saveAll();
    void setDeleteAll();

    QString m_settingsPath;
    QString m_serverId;
    QHash<QString, QSettingsGroupMap> m_serverGroups;
};
