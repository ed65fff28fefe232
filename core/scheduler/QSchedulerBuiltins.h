#pragma once

class IfApp;
class IfSchedulerItemFactory;

namespace QSchedulerBuiltins {

// Adds core's item groups and its event, condition and action types to
// `factory`, whose items are made over `app`.
void registerFactories(IfApp* app, IfSchedulerItemFactory* factory);

} // namespace QSchedulerBuiltins
