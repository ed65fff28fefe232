#pragma once

#include <QRect>

// A rectangle from outside input (a settings file, drag data) brought into
// a range in which sums of its coordinates cannot overflow: left and top
// within -limit .. limit, width and height within 0 .. limit. The corners
// are read as given, so any stored value is safe to pass.
QRect boundedRect(const QRect& rect, int limit);

// A number brought into -limit .. limit.
int boundedNumber(int value, int limit);
