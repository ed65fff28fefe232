/*
 * Fills QSchedulerStateEvent's traits for inputs. The watched object is an IfInput, its name is
 * stored under "inputId" and taken from the Set request's input field. A Get response receives the
 * input list, the chosen input and the activation time in seconds.
 */
#pragma once

#include "IfInput.h"
#include "IfSchedulerItemCommands.h"
#include "QSchedulerStateEvent.h"

struct QSchedulerInputEventTraits
{
    using Watched = IfInput;
    using SetIf = IfSetSchedulerInputEvent;
    using GetIf = IfGetSchedulerInputEvent;
    static QString key() { return QStringLiteral("inputId"); }
    static QString kind() { return QStringLiteral("input"); }
    static QString target(const QSetSchedulerInputEventReq& request) { return request.input; }
    static void answer(QGetSchedulerInputEventRes& response, const QString& list, const QString& name, int seconds)
    {
        response.inputs = list;
        response.input = name;
        response.activationTime = seconds;
    }
};

// The input has been active for at least the activation time.
class QSchedulerInputEvent final : public QSchedulerStateEvent<QSchedulerInputEventTraits>
{
public:
    using QSchedulerStateEvent<QSchedulerInputEventTraits>::QSchedulerStateEvent;
};
