#include "KeepWidgetOnScreen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// The screen that holds the largest part of the frame, the primary screen
// when none holds any of it.
QScreen* screenOf(const QRect& frame)
{
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

// How far to move a span so that it lies inside the area's span; a span
// longer than the area is aligned with the area's start.
int offsetInto(int start, int end, int areaStart, int areaEnd)
{
    int offset = 0;
    if (end > areaEnd)
        offset = areaEnd - end;
    if (start + offset < areaStart)
        offset = areaStart - start;
    return offset;
}

} // namespace

void keepWidgetOnScreen(QWidget* widget)
{
    if (!widget)
        return;
    const QRect frame = widget->frameGeometry();
    QScreen* screen = screenOf(frame);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (area.contains(frame))
        return;
    const QPoint offset(offsetInto(frame.left(), frame.right(), area.left(), area.right()),
                        offsetInto(frame.top(), frame.bottom(), area.top(), area.bottom()));
    widget->move(widget->pos() + offset);
}
