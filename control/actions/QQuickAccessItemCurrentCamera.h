#pragma once

#include "QQuickAccessChannelItem.h"

#include <QCoreApplication>

// The quick access list of the current device's videos, for choosing the current camera.
class QQuickAccessItemCurrentCamera : public QQuickAccessChannelItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemCurrentCamera)

public:
    explicit QQuickAccessItemCurrentCamera(KovInterface* root);

    QString title() override;
    QString id() override;
    bool invoke(int index) override;
};
