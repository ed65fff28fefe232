#pragma once

#include <QFileInfo>
#include <QString>

// The fixture server library and the layer's own library (a library without
// a factory entry), as the build placed them.
inline QString fixtureLibrary()
{
    return QFileInfo(QStringLiteral(KOV_AX_FIXTURE)).canonicalFilePath();
}

inline QString layerLibrary()
{
    return QFileInfo(QStringLiteral(KOV_AX_LAYER)).canonicalFilePath();
}

// The fixture's ids, as its class infos carry them.
inline const char* fixtureControlId()
{
    return "{8764D8BF-D948-4C32-A027-E452F8A1D305}";
}

inline const char* fixtureVaultId()
{
    return "{1C124ED2-C416-43BA-8A35-B1A5378AA65C}";
}
