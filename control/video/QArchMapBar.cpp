/*
 * Keeps one timeline bar. setChannel finds the video channel and its archive map through the
 * object manager and subscribes reload to the map's change notices, with callbacks created on
 * guiTaskQueue(kov). reload resamples the map into a one-row image of kBuckets pixels. paint
 * stretches that image between the x positions of the map's begin and end inside the visible
 * range, or draws a grey header with the title when the bar is a device header.
 */
#include "QArchMapBar.h"

#include "ChannelAddress.h"
#include "IfArchiveMap.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "QArchMapBarWidget.h"
#include "QKovTaskScheduler.h"

#include <QLinearGradient>
#include <QPainter>

#include <vector>

QArchMapBar::QArchMapBar(KovInterface* kov, QArchMapBarWidget* widget)
    : m_widget(widget)
    , m_image(kBuckets, 1, QImage::Format_RGB888)
    , m_callbacks(guiTaskQueue(kov))
{
    m_image.fill(Qt::black);
}

QArchMapBar::~QArchMapBar()
{
    m_callbacks.disconnectAll();
}

void QArchMapBar::setChannel(IfObjectManager* objectManager, const QString& name)
{
    // The old subscription and both interfaces go first, so a name with no channel or map leaves
    // the bar empty rather than bound to the previous one.
    m_callbacks.disconnectAll();
    m_map.reset();
    m_channel.reset();
    objectName = name;
    if (!objectManager)
        return;
    void* out = nullptr;
    if (objectManager->queryObject(name, IfVideoChannel::IID, &out) && out) {
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
        channelName = m_channel->name();
    }
    // The map's name is the channel's address with its kind set to map; it is looked up even when
    // the channel itself was not found.
    ChannelAddress address(name);
    address.setKind(QStringLiteral("map"));
    mapName = address.toString();
    out = nullptr;
    if (objectManager->queryObject(mapName, IfArchiveMap::IID, &out) && out) {
        m_map.adopt(static_cast<IfArchiveMap*>(out));
        m_callbacks.connect(m_map->changeNotify(), this, &QArchMapBar::reload);
        // Fills the image at once rather than waiting for the first change notice.
        reload();
    }
}

bool QArchMapBar::isShown()
{
    // Without a channel only a header, one with a non-empty title, is shown; with a channel, any
    // stream with live subscribers shows it.
    if (!m_channel)
        return !title.isEmpty();
    for (int i = 0; i < m_channel->streamCount(); ++i) {
        IfVideoStream* stream = m_channel->stream(i);
        if (stream && stream->hasLiveSubscribers())
            return true;
    }
    return !title.isEmpty();
}

void QArchMapBar::reload()
{
    if (!m_map)
        return;
    m_mapBegin = m_map->beginTime();
    m_mapEnd = m_map->endTime();
    std::vector<int> values(kBuckets, 0);
    m_map->resample(values.data(), kBuckets);
    for (int i = 0; i < kBuckets; ++i) {
        // The core's colours, painted as they come.
        const quint32 value = quint32(values[size_t(i)]);
        // A zero value means no entry and paints as kEmptyColour; any other value is set as the
        // pixel's QRgb.
        m_image.setPixel(i, 0, value == 0 ? kEmptyColour : value);
    }
    if (m_widget)
        m_widget->update();
}

void QArchMapBar::paint(QPainter* painter, qint64 begin, qint64 end) const
{
    if (rect.isNull())
        return;
    // Maps a time linearly onto rect's columns; an empty range puts every time at the left edge.
    // E.g. left 0, right 100, begin 0, end 1000: t = 250 gives 0 + 100 * 250 / 1000 = 25.
    const auto x = [&](qint64 t) -> int {
        if (end == begin)
            return rect.left();
        return int(rect.left() + qint64(rect.right() - rect.left()) * (t - begin) / (end - begin));
    };
    if (!title.isEmpty()) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, QColor(64, 64, 64));
        gradient.setColorAt(1, QColor(32, 32, 32));
        painter->fillRect(rect, gradient);
        painter->drawText(rect, Qt::AlignCenter, title);
        return;
    }
    painter->fillRect(rect, Qt::blue);
    // The image spans only the map's own begin to end, so parts of the range outside it stay blue;
    // an empty or reversed span draws no image.
    if (m_mapEnd > m_mapBegin)
        painter->drawImage(QRect(QPoint(x(m_mapBegin), rect.top()), QPoint(x(m_mapEnd), rect.bottom())), m_image);
    // The label takes a quarter of the width, at most 150 pixels. It is dropped when that leaves
    // 50 pixels or less, or when the bar is 8 pixels high or less.
    if (rect.height() > 8 && showLabel) {
        QRect label(rect.left(), rect.top(), qMin(rect.width() / 4, 150), rect.height());
        if (label.width() > 50) {
            painter->fillRect(label, Qt::black);
            label.setLeft(label.left() + 5);
            painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter, channelName);
        }
    }
    // The selection tint goes last, over the map and the label.
    if (selected) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, QColor(255, 255, 255, 128));
        gradient.setColorAt(1, QColor(255, 255, 255, 64));
        painter->fillRect(rect, gradient);
    }
}
