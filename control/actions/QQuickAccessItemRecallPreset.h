#pragma once

#include "QQuickAccessPresetItem.h"

#include <QCoreApplication>

class KovInterface;

// The quick access list that recalls a preset of the current camera.
class QQuickAccessItemRecallPreset : public QQuickAccessPresetItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemRecallPreset)

public:
    explicit QQuickAccessItemRecallPreset(KovInterface* root);

    QString title() override;
    QString id() override;
};
