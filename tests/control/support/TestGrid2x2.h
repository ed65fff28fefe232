#pragma once

#include "TestLayoutSettings.h"

#include <QObject>

// A 2x2 layout whose zoom changes are announced as the real settings
// announce them, an empty rectangle standing for the whole picture.
class TestGrid2x2 : public QObject, public TestLayoutSettings
{
    Q_OBJECT

public:
    TestGrid2x2() : TestLayoutSettings(4) {}
    void gridData(QSize& size, QList<QRect>& rects) override;
    void setZoom(int area, const QRect& zoom) override;

signals:
    void zoomChanged(int area, const QRect& zoom);
    // The display's other signals of the settings; not sent here.
    void streamChanged(int area, int stream);
    void gridChanged();
    void viewChanged(int area, const QString& view);
    void contextChanged(int area);
};
