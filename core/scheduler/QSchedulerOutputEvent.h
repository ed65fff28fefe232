/*
 * Supplies the traits that the state event template reads for device outputs: the watched
 * interface, the settings key, the channel kind, the set and get command interfaces, the way a set
 * request names its target, and the way a get response is filled with the list, the name and the
 * activation seconds.
 */
#pragma once

#include "IfOutput.h"
#include "IfSchedulerItemCommands.h"
#include "QSchedulerStateEvent.h"

struct QSchedulerOutputEventTraits
{
    using Watched = IfOutput;
    using SetIf = IfSetSchedulerOutputEvent;
    using GetIf = IfGetSchedulerOutputEvent;
    static QString key() { return QStringLiteral("outputId"); }
    static QString kind() { return QStringLiteral("output"); }
    static QString target(const QSetSchedulerOutputEventReq& request) { return request.output; }
    static void answer(QGetSchedulerOutputEventRes& response, const QString& list, const QString& name, int seconds)
    {
        response.outputs = list;
        response.output = name;
        response.activationTime = seconds;
    }
};

// The output has been active for at least the activation time.
class QSchedulerOutputEvent final : public QSchedulerStateEvent<QSchedulerOutputEventTraits>
{
public:
    using QSchedulerStateEvent<QSchedulerOutputEventTraits>::QSchedulerStateEvent;
};
