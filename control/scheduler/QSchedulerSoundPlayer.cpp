/*
 * Supplies the sound player in use: one installed with setSchedulerSoundPlayer, otherwise a static
 * QSound-based default, which passing nullptr restores.
 */
#include "QSchedulerSoundPlayer.h"

#include <QSound>

namespace {

SchedulerSoundInterface* g_installed = nullptr;

} // namespace

void QSchedulerSoundPlayer::play(const QString& path)
{
    QSound::play(path);
}

SchedulerSoundInterface* schedulerSoundPlayer()
{
    static QSchedulerSoundPlayer standard;
    return g_installed ? g_installed : &standard;
}

void setSchedulerSoundPlayer(SchedulerSoundInterface* player)
{
    g_installed = player;
}
