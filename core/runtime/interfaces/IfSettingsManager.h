#pragma once

#include "IfUnknownInterface.h"

class IfSettings;
class QString;

// Hands out settings groups over the INI files below one base folder: core
// files in "/core/", local and global files in "/core/local/" and
// "/core/global/" plus the current profile. Each open creates a new group
// object and stores it in *out with one reference for the caller; true when
// it did so.
class IfSettingsManager : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfSettingsManager;

    virtual bool openCore(const wchar_t* group, IfSettings** out) = 0;
    virtual bool openCore(const QString& group, IfSettings** out) = 0;
    virtual bool openLocal(const QString& group, IfSettings** out) = 0;
    virtual bool openLocal(const wchar_t* group, IfSettings** out) = 0;
    virtual bool openGlobal(const QString& group, IfSettings** out) = 0;
    virtual bool openGlobal(const wchar_t* group, IfSettings** out) = 0;
    virtual QString basePath() = 0;
    virtual ~IfSettingsManager() = default;
};
