#pragma once

#include "CurrentItemInterface.h"

// The current items as plain fields; counts the video channel's changes.
class TestCurrentItem : public CurrentItemInterface
{
public:
    void setDevice(const QString&) override {}
    QString device() override { return {}; }
    void setVideoChannel(const QString& channel) override
    {
        video = channel;
        ++sets;
    }
    QString videoChannel() override { return video; }
    void setAudioChannel(const QString&) override {}
    QString audioChannel() override { return {}; }

    QString video;
    int sets = 0;
};
