#pragma once

#include <QVector>

class KovInterface;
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
