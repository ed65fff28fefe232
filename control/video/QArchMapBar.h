#pragma once

#include "QCoreCallback.h"
#include "QIfPtr.h"

#include <QImage>
#include <QRect>
#include <QString>

class IfArchiveMap;
class IfObjectManager;
class IfVideoChannel;
class KovInterface;
class QArchMapBarWidget;
class QPainter;

// One bar of the archive map bar: a channel's archive map over time, or a
// device's header above its channels. Lives in the GUI thread.
class QArchMapBar
{
    Q_DISABLE_COPY(QArchMapBar)

public:
    // Buckets of a map, one pixel each.
    static constexpr int kBuckets = 1500;
    // What a bucket without an entry paints as.
    static constexpr quint32 kEmptyColour = 0xFF0000C4u;

    QArchMapBar(KovInterface* kov, QArchMapBarWidget* widget);
    ~QArchMapBar();

    // Binds the channel of that object name and the archive map of the same
    // channel, whose changes repaint the widget.
    void setChannel(IfObjectManager* objectManager, const QString& objectName);
    // A header always; a channel bar while a video display shows its channel.
    bool isShown();
    void paint(QPainter* painter, qint64 begin, qint64 end) const;
    // Takes the map's values again.
    void reload();

    QRect rect;
    bool selected = false;
    bool showLabel = true;
    QString mapName;
    QString title;
    QString channelName;
    QString objectName;

    const QImage& image() const { return m_image; }
    qint64 mapBegin() const { return m_mapBegin; }
    qint64 mapEnd() const { return m_mapEnd; }

private:
    QArchMapBarWidget* m_widget;
    QImage m_image;
    qint64 m_mapBegin = 0;
    qint64 m_mapEnd = 0;
    QCoreCallback m_callbacks;
    QIfPtr<IfArchiveMap> m_map;
    QIfPtr<IfVideoChannel> m_channel;
};
