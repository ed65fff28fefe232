#pragma once

#include "QQuickAccessPresetItem.h"

#include <QCoreApplication>

class KovInterface;

// The quick access list that saves the current camera's position as a preset.
class QQuickAccessItemSavePreset : public QQuickAccessPresetItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemSavePreset)

public:
    explicit QQuickAccessItemSavePreset(KovInterface* root);

    QString title() override;
    QString id() override;
};
