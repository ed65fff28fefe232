#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QtPlugin>

class GridDataInterface;

// Everything that belongs to one layout: its grid and, per area, the view
// shown, the stream chosen, the digital zoom, the context and free values.
// Safe from any thread; signals of the object behind it come after its lock
// is released. The slot order is binding.
class GridLayoutSettingsInterface
{
public:
    virtual ~GridLayoutSettingsInterface() = default;

    virtual bool enabled() = 0;
    virtual QString id() = 0;
    // Cells of the grid, those without an area included.
    virtual int areaCount() = 0;
    virtual void gridData(QSize& size, QList<QRect>& rects) = 0;
    virtual void gridData(GridDataInterface* target) = 0;
    virtual void setView(int area, const QString& view) = 0;
    virtual QString view(int area) = 0;
    // In units of 1/10000 of the picture.
    virtual void setZoom(int area, const QRect& zoom) = 0;
    virtual QRect zoom(int area) = 0;
    virtual bool isZoom(int area) = 0;
    virtual void setParam(const QString& name, const QVariant& value) = 0;
    virtual QVariant param(const QString& name) = 0;
    virtual void setValue(int area, const QString& name, const QVariant& value) = 0;
    virtual QVariant value(int area, const QString& name) = 0;
    virtual bool setStream(int area, int stream) = 0;
    virtual int stream(int area) = 0;
    virtual void setContext(int area, const QVariantHash& context) = 0;
    virtual QVariantHash context(int area) = 0;
    virtual bool isAreaEmpty(int area) = 0;
    virtual bool swap(int first, int second) = 0;
};

Q_DECLARE_INTERFACE(GridLayoutSettingsInterface, "com.ordex.Kov.GridLayoutSettingsInterface/1.0")
