#include "QSchedulerBuiltins.h"

#include "IfApp.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerItemFactory.h"
#include "QSchedulerActionFactory1.h"
#include "QSchedulerEventFactory1.h"
#include "QSchedulerInputEvent.h"
#include "QSchedulerOutputAction.h"
#include "QSchedulerOutputEvent.h"

#include <QCoreApplication>

namespace QSchedulerBuiltins {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

template <class T, class SetIf, class GetIf>
void addEvent(IfApp* app, IfSchedulerItemFactory* factory, const char* group, const char* type, int kind,
              const char* title, const char* icon, const char* config)
{
    auto* made = new QSchedulerEventFactory1<T, SetIf, GetIf>(app, tr(title), QString::fromLatin1(icon),
                                                              QString::fromLatin1(config), kind);
    // A refused factory stays with us.
    if (!factory->addEvent(QString::fromLatin1(group), QString::fromLatin1(type), made))
        made->destroy();
}

template <class T, class SetIf, class GetIf>
void addAction(IfApp* app, IfSchedulerItemFactory* factory, const char* group, const char* type, const char* title,
               const char* icon, const char* config)
{
    auto* made = new QSchedulerActionFactory1<IfApp, T, SetIf, GetIf>(app, tr(title), QString::fromLatin1(icon),
                                                                      QString::fromLatin1(config));
    if (!factory->addAction(QString::fromLatin1(group), QString::fromLatin1(type), made))
        made->destroy();
}

} // namespace

void registerFactories(IfApp* app, IfSchedulerItemFactory* factory)
{
    if (!factory)
        return;
    factory->addGroup(QStringLiteral("inputs"), QStringLiteral("Input"));
    factory->addGroup(QStringLiteral("outputs"), QStringLiteral("Output"));
    factory->addGroup(QStringLiteral("time"), QStringLiteral("Time"));
    factory->addGroup(QStringLiteral("ptz"), QStringLiteral("PTZ"));
    factory->addGroup(QStringLiteral("system"), QStringLiteral("System"));
    factory->addGroup(QStringLiteral("video"), QStringLiteral("Video"));

    constexpr int event = IfSchedulerItemFactory::Events;
    constexpr int condition = IfSchedulerItemFactory::Conditions;
    using OutputEvent = QSchedulerOutputEvent;
    using InputEvent = QSchedulerInputEvent;
    using SetOutputEvent = IfSetSchedulerOutputEvent;
    using GetOutputEvent = IfGetSchedulerOutputEvent;
    using SetInputEvent = IfSetSchedulerInputEvent;
    using GetInputEvent = IfGetSchedulerInputEvent;

    addEvent<OutputEvent, SetOutputEvent, GetOutputEvent>(app, factory, "outputs", "SchedulerOutputEvent", event,
                                                          "Output activated", "output",
                                                          "SchedulerOutputEventConfig");
    addEvent<InputEvent, SetInputEvent, GetInputEvent>(app, factory, "inputs", "SchedulerInputEvent", event,
                                                       "Input activated", "input", "SchedulerInputEventConfig");
    addEvent<OutputEvent, SetOutputEvent, GetOutputEvent>(app, factory, "outputs", "SchedulerOutputCondition",
                                                          condition, "Output is active", "output",
                                                          "SchedulerOutputEventConfig");
    addEvent<InputEvent, SetInputEvent, GetInputEvent>(app, factory, "inputs", "SchedulerInputCondition",
                                                       condition, "Input is active", "input",
                                                       "SchedulerInputEventConfig");
    addAction<QSchedulerOutputAction, IfSetSchedulerOutputAction, IfGetSchedulerOutputAction>(
        app, factory, "outputs", "SchedulerOutputAction", "Activate output", "output",
        "SchedulerOutputActionConfig");
    // PENDING (scheduler items): the types still to come join here, each in
    // its place of the registration order: the events "VideoMotionEvent",
    // "VideoNoMotionEvent", "VideoNoSignalEvent" (after "SchedulerInputEvent"),
    // "SchedulerDatesEvent", "TimeTableEvent", "NoDeviceEvent"; the
    // conditions "VideoMotionCondition", "VideoNoMotionCondition",
    // "VideoNoSignalCondition" (after "SchedulerInputCondition"),
    // "SchedulerDatesCondition", "TimeTableCondition", "NoDeviceCondition";
    // the actions "SchedulerPtzPreset", "SchedulerPtzPresets" and
    // "SchedulerStartProgram" (after "SchedulerOutputAction").
}

} // namespace QSchedulerBuiltins
