/*
 * Binds a checkable menu action to one stream of one layout area. The constructor checks the
 * action when the area already shows that stream, and each toggle writes the stream back to the
 * layout.
 */
#include "QSetStreamAction.h"

#include "GridLayoutSettingsInterface.h"

QSetStreamAction::QSetStreamAction(GridLayoutSettingsInterface* layout, int area, int stream)
    : QAction(nullptr)
    , m_layout(layout)
    , m_area(area)
    , m_stream(stream)
{
    setCheckable(true);
    setText(streamText(stream));
    setChecked(m_layout && m_layout->stream(area) == stream);
    connect(this, &QAction::toggled, this, &QSetStreamAction::activateStream);
}

QString QSetStreamAction::streamText(int stream)
{
    switch (stream) {
    case 0:
        return tr("Stream 1 - highest quality");
    case 1:
        return tr("Stream 2 - medium quality");
    case 2:
        return tr("Stream 3 - low bandwidth");
    default:
        // Streams past the third get a plain numbered name, counted from 1: stream 4 shows as
        // "Stream 5".
        return tr("Stream %1").arg(stream + 1);
    }
}

void QSetStreamAction::activateStream()
{
    if (m_layout)
        m_layout->setStream(m_area, m_stream);
}
