#pragma once

#include <QRect>
#include <QString>

// One object placed on a tool area: the action id it was made from, the
// cells it covers and the tool button style it shows with.
struct ToolAreaObject
{
    // Never empty for a placed object.
    QString actionId;
    // Left, top, width and height in grid cells; may lie left of or above
    // the surface.
    QRect cells;
    // A Qt::ToolButtonStyle value; -1 leaves the button's own default.
    int buttonStyle = -1;
};
