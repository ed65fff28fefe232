#pragma once

#include <QAction>

class GridLayoutSettingsInterface;

// The menu choice of one of a camera's streams for an area of a layout:
// checked while the area shows that stream; choosing it sets the area's
// stream, which makes the display rebuild.
class QSetStreamAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QSetStreamAction)

public:
    QSetStreamAction(GridLayoutSettingsInterface* layout, int area, int stream);

    // The menu text of a stream, counted from 0.
    static QString streamText(int stream);

public slots:
    // On every toggle, unchecking included: the layout keeps an unchanged stream.
    void activateStream();

private:
    GridLayoutSettingsInterface* m_layout;
    int m_area;
    int m_stream;
};
