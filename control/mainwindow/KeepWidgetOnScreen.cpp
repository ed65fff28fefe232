#include "KeepWidgetOnScreen.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// The overhang along one axis, signed towards the screen: positive when the
// frame starts before the visible part (it sticks out at the left or top).
int overhang(int frameStart, int frameLength, int visibleStart, int visibleLength)
{
    const int amount = frameLength - visibleLength;
    return frameStart < visibleStart ? amount : -amount;
}

// The shift along one axis that brings a frame wholly outside the screen to
// its nearest edge (its start edge when the frame is larger than the screen).
int into(int frameStart, int frameLength, int areaStart, int areaLength)
{
    const int lastStart = areaStart + qMax(0, areaLength - frameLength);
    return qBound(areaStart, frameStart, lastStart) - frameStart;
}

} // namespace

void keepWidgetOnScreen(QWidget* widget)
{
    if (!widget)
        return;
    QScreen* screen = QGuiApplication::screens().value(QApplication::desktop()->screenNumber(widget));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = widget->frameGeometry();
    const QRect area = screen->geometry();
    const QRect visible = area.intersected(frame);
    if (visible == frame)
        return;
    if (visible.isEmpty()) {
        // Wholly off the screen the overhang is the whole frame, and moving
        // by it would leave the widget off the screen: it goes to the
        // nearest place on it instead.
        widget->move(widget->pos() + QPoint(into(frame.left(), frame.width(), area.left(), area.width()),
                                            into(frame.top(), frame.height(), area.top(), area.height())));
        return;
    }
    const int dx = overhang(frame.left(), frame.width(), visible.left(), visible.width());
    const int dy = overhang(frame.top(), frame.height(), visible.top(), visible.height());
    widget->move(widget->pos() + QPoint(dx, dy));
}
