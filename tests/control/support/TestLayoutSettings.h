/*
 * Declares in-memory settings that keep one record per area, all the same size. Out-of-range areas
 * read as defaults (empty view, stream 0, whole-picture zoom, empty hashes), and writes to them
 * are dropped. Layout-wide parameters sit in one hash that ignores area numbers. The grid is
 * always enabled, with a fixed id.
 */
#pragma once

#include "GridLayoutSettingsInterface.h"

#include <QList>
#include <QPair>
#include <QVector>

// Layout settings of a plain row of areas for tests: views, streams, zooms,
// contexts and values held in memory, the setStream calls noted.
class TestLayoutSettings : public GridLayoutSettingsInterface
{
public:
    explicit TestLayoutSettings(int areas);

    bool enabled() override { return true; }
    QString id() override { return QStringLiteral("layout.test"); }
    int areaCount() override { return m_areas.size(); }
    void gridData(QSize& size, QList<QRect>& rects) override;
    // Does nothing; only the QSize and rectangle form of gridData fills anything.
    void gridData(GridDataInterface*) override {}
    void setView(int area, const QString& view) override;
    QString view(int area) override { return valid(area) ? m_areas[area].view : QString(); }
    void setZoom(int area, const QRect& zoom) override;
    QRect zoom(int area) override;
    // Compares against the whole-picture default. Storing exactly (0, 0, 10000, 10000) therefore
    // reads as not zoomed, just like an empty zoom.
    bool isZoom(int area) override { return zoom(area) != QRect(0, 0, 10000, 10000); }
    void setParam(const QString& name, const QVariant& value) override { m_params.insert(name, value); }
    QVariant param(const QString& name) override { return m_params.value(name); }
    void setValue(int area, const QString& name, const QVariant& value) override;
    // Unknown names, or out-of-range areas, give an invalid QVariant.
    QVariant value(int area, const QString& name) override;
    // Noted every time; stored when the area exists. False, as the real ones answer.
    bool setStream(int area, int stream) override;
    int stream(int area) override { return valid(area) ? m_areas[area].stream : 0; }
    void setContext(int area, const QVariantHash& context) override;
    QVariantHash context(int area) override { return valid(area) ? m_areas[area].context : QVariantHash(); }
    // Only the index is checked, so every existing area counts as filled, even one with no view.
    bool isAreaEmpty(int area) override { return !valid(area); }
    bool swap(int first, int second) override;

    // One (area, stream) pair per setStream call in call order, including calls for areas that do
    // not exist; tests may clear it.
    QList<QPair<int, int>> setStreamCalls;

private:
    // The state of one area. The defaults are what an area reads as before any set call.
    struct Area
    {
        QString view;
        int stream = 0;
        QRect zoom;
        QVariantHash context;
        QVariantHash values;
    };

    // The single index check behind every per-area read and write.
    bool valid(int area) const { return area >= 0 && area < m_areas.size(); }

    QVector<Area> m_areas;
    // Layout-wide parameters, kept apart from the per-area values hashes.
    QVariantHash m_params;
};
