#pragma once

#include "IfSettingsManager.h"

#include <QMutex>
#include <QString>

class IfAppLog;

// The settings manager of core. The base folder is set once from the option
// "settings_path"; the profile is the identifier of the core connection while
// one is up, and a group works only while the profile it was opened under is
// current. A group's file is named after the first dotted part of its name.
//
// Profile and first part become parts of a file path, so a name that is empty
// or holds "/", "\", ".." or a NUL is refused: the group is not opened and a
// log line says why.
class QCoreSettingsManager final : public IfSettingsManager
{
    Q_DISABLE_COPY(QCoreSettingsManager)

public:
    explicit QCoreSettingsManager(IfAppLog* log = nullptr);
    ~QCoreSettingsManager() override;

    void setBasePath(const QString& folder);
    void setProfile(const QString& connectionId);
    void clearProfile();
    bool isCurrentProfile(const QString& profile);
    // A line of the settings, to the log given at construction.
    void addLog(const QString& text);

    // IfSettingsManager
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool openCore(const wchar_t* group, IfSettings** out) override;
    bool openCore(const QString& group, IfSettings** out) override;
    bool openLocal(const QString& group, IfSettings** out) override;
    bool openLocal(const wchar_t* group, IfSettings** out) override;
    bool openGlobal(const QString& group, IfSettings** out) override;
    bool openGlobal(const wchar_t* group, IfSettings** out) override;
    QString basePath() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    enum class Family { Core, Local, Global };

    bool open(Family family, const QString& group, IfSettings** out);

    IfAppLog* const m_log;
    QMutex m_mutex;
    QString m_basePath;
    QString m_profile;   // null while no connection is up
};
