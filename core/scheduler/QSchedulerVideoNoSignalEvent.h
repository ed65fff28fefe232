/*
 * Describes the video channel's signal to the generic absence item through a traits type. The
 * traits give the watched interface, the command interfaces, the settings key, how presence and
 * its change notifier are read from a channel, the channel a set request names, the description
 * text and how a get response is filled.
 */
#pragma once

#include "IfSchedulerItemCommands.h"
#include "IfVideoChannel.h"
#include "QSchedulerAbsenceEvent.h"

struct QSchedulerVideoNoSignalEventTraits
{
    using Watched = IfVideoChannel;
    using SetIf = IfSetVideoNoSignalEvent;
    using GetIf = IfGetVideoNoSignalEvent;
    static QString key() { return QStringLiteral("videoId"); }
    // The channel's signal is the presence that the absence item waits to see gone.
    static bool present(IfVideoChannel* channel) { return channel->signal(); }
    static IfNotify* notifier(IfVideoChannel* channel) { return channel->signalNotify(); }
    // The set request names the channel by its id in `video`.
    static QString target(const QSetVideoNoSignalEventReq& request) { return request.video; }
    static QString describe(IfVideoChannel* channel, const QString&, qint64 seconds)
    {
        return QSchedulerItems::tr("No signal for at least %1 sec on %2.").arg(seconds).arg(channel->name());
    }
    // The response lists all video channels, together with the chosen one and its activation time
    // in seconds.
    static void answer(IfApp* app, QGetVideoNoSignalEventRes& response, const QString& name, int seconds)
    {
        response.channels = QSchedulerItems::channelList(app, QStringLiteral("video"));
        response.video = name;
        response.activationTime = seconds;
    }
};

// The video channel has had no signal for at least the activation time.
class QSchedulerVideoNoSignalEvent final : public QSchedulerAbsenceEvent<QSchedulerVideoNoSignalEventTraits>
{
public:
    using QSchedulerAbsenceEvent<QSchedulerVideoNoSignalEventTraits>::QSchedulerAbsenceEvent;
};
