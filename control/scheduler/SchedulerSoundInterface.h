#pragma once

class QString;

// Plays a sound file on the operator's speakers. The play-sound action of
// the scheduler plays through the player installed with
// setSchedulerSoundPlayer, by default one over Qt's sound support.
class SchedulerSoundInterface
{
public:
    virtual ~SchedulerSoundInterface() = default;
    // Starts playing the file and returns at once.
    virtual void play(const QString& path) = 0;
};

// The installed player; never null. GUI thread only.
SchedulerSoundInterface* schedulerSoundPlayer();
// Installs `player` (not owned); null installs the default one again.
void setSchedulerSoundPlayer(SchedulerSoundInterface* player);
