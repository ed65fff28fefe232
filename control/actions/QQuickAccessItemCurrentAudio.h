#pragma once

#include "QQuickAccessChannelItem.h"

#include <QCoreApplication>

// The quick access list of the current device's audios, for choosing the current audio channel.
class QQuickAccessItemCurrentAudio : public QQuickAccessChannelItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemCurrentAudio)

public:
    explicit QQuickAccessItemCurrentAudio(KovInterface* root);

    QString title() override;
    QString id() override;
    bool invoke(int index) override;
};
