/*
 * The save list: the shared preset list built with saving on, so a chosen row stores the camera's
 * position.
 */
#include "QQuickAccessItemSavePreset.h"


QQuickAccessItemSavePreset::QQuickAccessItemSavePreset(KovInterface* root)
    : QQuickAccessPresetItem(root, true)
{
}

QString QQuickAccessItemSavePreset::title()
{
    return tr("Save preset");
}

QString QQuickAccessItemSavePreset::id()
{
    return QStringLiteral("preset_save");
}
