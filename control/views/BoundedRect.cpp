#include "BoundedRect.h"

#include <QtGlobal>

int boundedNumber(int value, int limit)
{
    return qBound(-limit, value, limit);
}

QRect boundedRect(const QRect& rect, int limit)
{
    // Wide arithmetic: left and right may lie anywhere in int.
    const qint64 width = qint64(rect.right()) - rect.left() + 1;
    const qint64 height = qint64(rect.bottom()) - rect.top() + 1;
    return QRect(boundedNumber(rect.left(), limit), boundedNumber(rect.top(), limit),
                 int(qBound<qint64>(0, width, limit)), int(qBound<qint64>(0, height, limit)));
}
