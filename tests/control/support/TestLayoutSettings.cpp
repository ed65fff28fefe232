/*
 * Implements the settings as a vector of Area records indexed by area number. Every per-area call
 * first checks the index with valid(), then stores or reads.
 */
#include "TestLayoutSettings.h"

#include <utility>

// Builds `areas` default records, each with an empty view, stream 0, an empty zoom and empty
// hashes.
TestLayoutSettings::TestLayoutSettings(int areas)
    : m_areas(areas)
{
}

void TestLayoutSettings::gridData(QSize& size, QList<QRect>& rects)
{
    // Lays the areas out in one row of one-cell rectangles. With 3 areas the size is 3x1 and the
    // cells start at x = 0, 1 and 2.
    size = QSize(m_areas.size(), 1);
    rects.clear();
    for (int i = 0; i < m_areas.size(); ++i)
        rects << QRect(i, 0, 1, 1);
}

void TestLayoutSettings::setView(int area, const QString& view)
{
    if (valid(area))
        m_areas[area].view = view;
}

void TestLayoutSettings::setZoom(int area, const QRect& zoom)
{
    if (valid(area))
        m_areas[area].zoom = zoom;
}

QRect TestLayoutSettings::zoom(int area)
{
    // A zoom that was never set, or was set empty, reads as the whole picture. So does an area
    // index that is out of range.
    if (!valid(area) || m_areas[area].zoom.isEmpty())
        return QRect(0, 0, 10000, 10000);
    return m_areas[area].zoom;
}

void TestLayoutSettings::setValue(int area, const QString& name, const QVariant& value)
{
    if (valid(area))
        m_areas[area].values.insert(name, value);
}

QVariant TestLayoutSettings::value(int area, const QString& name)
{
    return valid(area) ? m_areas[area].values.value(name) : QVariant();
}

bool TestLayoutSettings::setStream(int area, int stream)
{
    setStreamCalls.append({area, stream});
    if (valid(area))
        m_areas[area].stream = stream;
    // False even when the stream was stored; the call is recorded in setStreamCalls either way.
    return false;
}

void TestLayoutSettings::setContext(int area, const QVariantHash& context)
{
    if (valid(area))
        m_areas[area].context = context;
}

bool TestLayoutSettings::swap(int first, int second)
{
    if (!valid(first) || !valid(second))
        return false;
    // Swaps whole records, so view, stream, zoom, context and values all move together.
    std::swap(m_areas[first], m_areas[second]);
    return true;
}
