#pragma once

#include <QString>
#include <QtPlugin>

// The player of the current audio channel's sound.
class AudioPlayerInterface
{
public:
    virtual ~AudioPlayerInterface() = default;
    // While suspended, frames are dropped instead of played.
    virtual void setSuspended(bool suspended) = 0;
    // Leaves the channel held and subscribes to the core audio channel of
    // that object name; an empty or unknown name leaves the player silent.
    virtual void attachChannel(const QString& channel) = 0;
};

Q_DECLARE_INTERFACE(AudioPlayerInterface, "com.ordex.Kov.AudioPlayerInterface/1.0")
