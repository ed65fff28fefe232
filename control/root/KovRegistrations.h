#pragma once

#include <QVector>

class ActionFactoryInterface;
class KovInterface;
class QObject;
class VideoDisplayFactoryInterface;
class VideoLayerFactoryInterface;
class ViewFactoryInterface;

// The root's registration tables, filled into the registries at start.

// One view type: how the view manager lists it and the factory of its class.
struct ViewRegistration
{
    const char* type;
    // Empty: the type is made and asked about but listed nowhere.
    const char* category;
    const char* text;
    // Whether the text goes through the root's translation.
    bool translated;
    const char* icon;
    int flags;
    // Null while the view class is not part of the control.
    ViewFactoryInterface* (*makeFactory)(KovInterface* kov, int flags);
};

// Every view type of the control, in registration order.
const QVector<ViewRegistration>& viewRegistrations();

// Registers a factory for every row that has one with the view manager
// (KovInterface::views); a refused row stays uncreatable, the others are
// registered all the same.
void registerViews(KovInterface* kov);

// The control's own device "kov" in core's device manager: its text "KOV"
// and its three configuration pages. Nothing when core gives no device.
void registerConfigPages(KovInterface* kov);

// One video layer kind: its stacking key (lower keys draw first) and the
// factory of its class.
struct VideoLayerRegistration
{
    int key;
    const char* layer;
    // Null while the layer class is not part of the control.
    VideoLayerFactoryInterface* (*makeFactory)();
};

// The nine layers of every video display, in registration order.
const QVector<VideoLayerRegistration>& videoLayerRegistrations();

// The OpenGL renderer factory (the first renderer becomes the default one),
// then every layer factory there is, with its key.
void registerVideoLayers(VideoDisplayFactoryInterface* video);

// One action category of the action manager, registered after its own
// "Server"; every icon is empty.
struct ActionCategoryRegistration
{
    const char* name;
    const char* text;
};

// The nine categories, in registration order.
const QVector<ActionCategoryRegistration>& actionCategoryRegistrations();

// One action name: where the action manager lists it and the factory of its
// class.
struct ActionRegistration
{
    const char* name;
    // Empty: made by id only, listed nowhere.
    const char* category;
    const char* text;
    bool translated;
    const char* icon;
    // 1: may be bound to a key, 2: may be placed as a button.
    int flags;
    // Null while the action class is not part of the control.
    ActionFactoryInterface* (*makeFactory)(KovInterface* kov, int flags);
};

// The 26 action names, in registration (and listing) order.
const QVector<ActionRegistration>& actionRegistrations();

// The categories, then a factory for every action row that has one, with
// the action manager; a refused registration leaves that name uncreatable and
// its factory is deleted, the others are registered all the same.
void registerActions(KovInterface* kov);

// The named service objects of the plug-in registry (KovInterface::plugins):
// the built-in device plug-in under its own name "pluginDeviceOvra", the
// keyboard shortcut manager as "ShortcutsKeyboard" and the quick access
// manager with its eleven lists as "QuickAccessManager"; then the GUI
// plug-ins of the application folder's "kovplugins", whose names may not
// take those.
void registerPlugins(KovInterface* kov);

// The main menu's entries: auto show panels, a separator (owned by `owner`),
// logs, UI toolbox and PTZ control; an id that gives no action is left out.
void addMenuActions(KovInterface* kov, QObject* owner);
