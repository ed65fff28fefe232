/*
 * The recall list: the shared preset list built with saving off, so a chosen row recalls that
 * preset.
 */
#include "QQuickAccessItemRecallPreset.h"


QQuickAccessItemRecallPreset::QQuickAccessItemRecallPreset(KovInterface* root)
    : QQuickAccessPresetItem(root, false)
{
}

QString QQuickAccessItemRecallPreset::title()
{
    return tr("Recall preset");
}

QString QQuickAccessItemRecallPreset::id()
{
    return QStringLiteral("preset_recall");
}
