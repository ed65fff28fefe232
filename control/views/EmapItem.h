#pragma once

#include <QRect>
#include <QString>

// One thing placed on an e-map.
struct EmapItem
{
    // The object id that was dropped: an action id or a view type.
    QString type;
    // The item's own id ("emapitem" and a new UUID's digits); names the
    // settings groups of an embedded view.
    QString uuid;
    // The sub-window's frame rectangle relative to the background image.
    QRect rect;
    // The tool button style of an action button; kept, without effect, for
    // embedded views.
    int style = 0;
};
