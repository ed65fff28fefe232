/*
 * Fills core's item factory at start-up: six groups, then eight event types, each as an event and
 * as a condition, then four action types. Each factory is made here and handed to the item
 * factory. If the item factory refuses it, the factory is destroyed at once, so ownership passes
 * only on acceptance. Titles go through translation, while group texts, type names, icon names and
 * config names go in as they are.
 */
#include "QSchedulerBuiltins.h"

#include "IfApp.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerItemFactory.h"
#include "QSchedulerActionFactory1.h"
#include "QSchedulerEventFactory1.h"
#include "QSchedulerDatesEvent.h"
#include "QSchedulerInputEvent.h"
#include "QSchedulerNoDeviceEvent.h"
#include "QSchedulerOutputAction.h"
#include "QSchedulerOutputEvent.h"
#include "QSchedulerPtzPresetAction.h"
#include "QSchedulerPtzPresetsAction.h"
#include "QSchedulerStartProgramAction.h"
#include "QSchedulerTimeTableEvent.h"
#include "QSchedulerVideoMotionEvent.h"
#include "QSchedulerVideoNoSignalEvent.h"

#include <QCoreApplication>

namespace QSchedulerBuiltins {

namespace {

// Looks the text up under the "QObject" translation context, the same context QObject::tr uses, so
// the titles share that context's translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

template <class T, class SetIf, class GetIf>
void addEvent(IfApp* app, IfSchedulerItemFactory* factory, const char* group, const char* type, int kind,
              const char* title, const char* icon, const char* config)
{
    // The factory keeps `kind`, which writeItems tests to decide whether the type is listed under
    // events or under conditions. The type name given alongside is what createEvent is later asked
    // for.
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
    // Groups come first, because addEvent and addAction refuse a type whose non-empty category has
    // no group yet. The order here is the order in which writeItems lists the groups.
    factory->addGroup(QStringLiteral("inputs"), QStringLiteral("Input"));
    factory->addGroup(QStringLiteral("outputs"), QStringLiteral("Output"));
    factory->addGroup(QStringLiteral("time"), QStringLiteral("Time"));
    factory->addGroup(QStringLiteral("ptz"), QStringLiteral("PTZ"));
    factory->addGroup(QStringLiteral("system"), QStringLiteral("System"));
    factory->addGroup(QStringLiteral("video"), QStringLiteral("Video"));

    // writeItems tests a factory's kind against the requested kind with &, so these two values
    // keep the event and condition lists apart.
    constexpr int event = IfSchedulerItemFactory::Events;
    constexpr int condition = IfSchedulerItemFactory::Conditions;
    using OutputEvent = QSchedulerOutputEvent;
    using InputEvent = QSchedulerInputEvent;
    using MotionEvent = QSchedulerVideoMotionEvent;
    using NoSignalEvent = QSchedulerVideoNoSignalEvent;
    using DatesEvent = QSchedulerDatesEvent;
    using TimeTableEvent = QSchedulerTimeTableEvent;
    using NoDeviceEvent = QSchedulerNoDeviceEvent;
    using SetOutputEvent = IfSetSchedulerOutputEvent;
    using GetOutputEvent = IfGetSchedulerOutputEvent;
    using SetInputEvent = IfSetSchedulerInputEvent;
    using GetInputEvent = IfGetSchedulerInputEvent;
    using SetMotion = IfSetVideoMotionEvent;
    using GetMotion = IfGetVideoMotionEvent;
    using SetNoSignal = IfSetVideoNoSignalEvent;
    using GetNoSignal = IfGetVideoNoSignalEvent;
    using SetNoDevice = IfSetNoDeviceEvent;
    using GetNoDevice = IfGetNoDeviceEvent;

    // Events, then conditions, each in the same order; an event and its
    // condition share their item class and commands.
    for (const int kind : {event, condition}) {
        // Each pass registers the same eight item classes under different type names, so an event
        // and its condition get separate factories. Both route the same SetIf and GetIf ids, and
        // whichever registers first at connection keeps them.
        const bool isEvent = kind == event;
        addEvent<OutputEvent, SetOutputEvent, GetOutputEvent>(
            app, factory, "outputs", isEvent ? "SchedulerOutputEvent" : "SchedulerOutputCondition", kind,
            isEvent ? "Output activated" : "Output is active", "output", "SchedulerOutputEventConfig");
        addEvent<InputEvent, SetInputEvent, GetInputEvent>(
            app, factory, "inputs", isEvent ? "SchedulerInputEvent" : "SchedulerInputCondition", kind,
            isEvent ? "Input activated" : "Input is active", "input", "SchedulerInputEventConfig");
        // Motion and no-motion make the same item class from the same constructor arguments and
        // share commands and config. Only their type names and titles differ.
        addEvent<MotionEvent, SetMotion, GetMotion>(app, factory, "video",
                                                    isEvent ? "VideoMotionEvent" : "VideoMotionCondition", kind,
                                                    "Motion detected", "video", "VideoMotionConfig");
        addEvent<MotionEvent, SetMotion, GetMotion>(app, factory, "video",
                                                    isEvent ? "VideoNoMotionEvent" : "VideoNoMotionCondition", kind,
                                                    "No motion detected", "video", "VideoMotionConfig");
        addEvent<NoSignalEvent, SetNoSignal, GetNoSignal>(
            app, factory, "video", isEvent ? "VideoNoSignalEvent" : "VideoNoSignalCondition", kind,
            "No video signal", "video", "VideoNoSignalConfig");
        addEvent<DatesEvent, IfSetTaskDates, IfGetTaskDates>(
            app, factory, "time", isEvent ? "SchedulerDatesEvent" : "SchedulerDatesCondition", kind, "Date range",
            "calendar", "SchedulerDatesEventConfig");
        // The time table is the one type whose title also changes with the kind.
        addEvent<TimeTableEvent, IfSetTimeTable, IfGetTimeTable>(
            app, factory, "time", isEvent ? "TimeTableEvent" : "TimeTableCondition", kind,
            isEvent ? "Time table" : "Time range", "time_table", "TimeTableEventConfig");
        addEvent<NoDeviceEvent, SetNoDevice, GetNoDevice>(app, factory, "system",
                                                          isEvent ? "NoDeviceEvent" : "NoDeviceCondition", kind,
                                                          "No connection", "server", "SchedulerNoDeviceConfig");
    }

    // Actions have no kind and are registered once. The item factory marks their elements so that
    // writeItems lists them only when actions are asked for.
    addAction<QSchedulerOutputAction, IfSetSchedulerOutputAction, IfGetSchedulerOutputAction>(
        app, factory, "outputs", "SchedulerOutputAction", "Activate output", "output",
        "SchedulerOutputActionConfig");
    addAction<QSchedulerPtzPresetAction, IfSetPtzPreset, IfGetPtzPreset>(
        app, factory, "ptz", "SchedulerPtzPreset", "Recall preset", "preset_save", "SchedulerPtzPresetActionConfig");
    addAction<QSchedulerPtzPresetsAction, IfSetPtzPresets, IfGetPtzPresets>(
        app, factory, "ptz", "SchedulerPtzPresets", "Recall preset and return", "preset_save",
        "SchedulerPtzPresetsActionConfig");
    addAction<QSchedulerStartProgramAction, IfSetStartProgram, IfGetStartProgram>(
        app, factory, "system", "SchedulerStartProgram", "Execute program", "run",
        "SchedulerStartProgramActionConfig");
}

} // namespace QSchedulerBuiltins
