#pragma once

#include "SchedulerSoundInterface.h"

#include <QtGlobal>

// The default sound player: Qt's QSound, which plays asynchronously.
class QSchedulerSoundPlayer : public SchedulerSoundInterface
{
    Q_DISABLE_COPY(QSchedulerSoundPlayer)

public:
    QSchedulerSoundPlayer() = default;
    void play(const QString& path) override;
};
