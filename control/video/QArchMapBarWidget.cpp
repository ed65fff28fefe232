/*
 * Draws one player's archive timeline. setPlayer binds the player object by number through the
 * archive and connects its range, syncing and state signals. m_range animates the visible range
 * toward each mapRangeChanged. rebuildBars makes a header bar and channel bars per device from the
 * device manager, and doLayout stacks the shown ones. A transform lets vertical orientation reuse
 * the horizontal logic in logical coordinates. While playing, a timer polls the position, and
 * updateMessage emits the status line.
 */
#include "QArchMapBarWidget.h"

#include "ArchiveInterface.h"
#include "ArchivePlayerInterface.h"
#include "CurrentItemInterface.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "MSecsTime.h"
#include "NotifyData.h"
#include "QArchMapBar.h"
#include "QCurrentItem.h"
#include "QIfPtr.h"
#include "QKovArchivePlayer.h"
#include "QKovTaskScheduler.h"
#include "QWindowManager.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Only the channel names of a device changed: the bars stay.
constexpr int kChannelNamesOnly = 32;
// A release within this many pixels of the press counts as a click.
constexpr int kClickPixels = 5;
// Drags covering this many milliseconds or fewer set no range.
constexpr qint64 kMinDragMs = 1000;
// Poll interval of the player's position while it plays.
constexpr int kPositionTimerMs = 100;
// The most often the bars are rebuilt while device notices keep coming.
constexpr int ArchMapBarsRebuildMs = 200;
// A player waiting this close to the recording's end has reached it: no
// frame period is longer.
constexpr qint64 kRecordingEndSlackMs = 1000;

} // namespace

QArchMapBarWidget::QArchMapBarWidget(KovInterface* kov, QWidget* parent)
    : QWidget(parent)
    , m_kov(kov)
    , m_callbacks(guiTaskQueue(kov))
{
    m_font.setPixelSize(10);
    if (QCurrentItem* current = kov ? kov->current() : nullptr)
        connect(current, &QCurrentItem::videoChannelChanged, this, &QArchMapBarWidget::onCurrentVideoChannelChanged);
    if (QWindowManager* windows = kov ? kov->windows() : nullptr)
        connect(windows, &QWindowManager::currentViewChanged, this, &QArchMapBarWidget::onCurrentViewChanged);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    m_barsRebuild = new QTimer(this);
    m_barsRebuild->setSingleShot(true);
    m_barsRebuild->setInterval(ArchMapBarsRebuildMs);
    connect(m_barsRebuild, &QTimer::timeout, this, [this] { rebuildBars(0); });
}

QArchMapBarWidget::~QArchMapBarWidget()
{
    m_callbacks.disconnectAll();
    qDeleteAll(m_bars);
}

void QArchMapBarWidget::setDeviceManager(IfDeviceManager* deviceManager)
{
    // Unsubscribes from the previous manager before switching, so its notices no longer reach this
    // widget.
    if (m_deviceManager)
        m_callbacks.disconnect(m_deviceManager->changeNotify());
    m_deviceManager = deviceManager;
    if (m_deviceManager)
        m_callbacks.connect(m_deviceManager->changeNotify(), this, &QArchMapBarWidget::onDevicesChanged);
}

void QArchMapBarWidget::setPlayer(int number)
{
    m_channelNumber = number;
    // Rebinding happens only for a new number; disconnect first drops every connection from the
    // old player to this widget.
    if (number != m_playerNumber) {
        if (m_player)
            disconnect(m_player, nullptr, this, nullptr);
        m_player = nullptr;
        m_playerNumber = -1;
        // A number out of the archive's player count leaves no player bound.
        if (m_archive && number >= 0 && number < m_archive->playerCount()) {
            m_player = m_archive->playerObject(number);
            m_playerNumber = number;
            // String-based connections, since the player is held only as a QObject.
            connect(m_player, SIGNAL(mapRangeChanged(qint64, qint64)), this, SLOT(onMapRangeChanged(qint64, qint64)));
            connect(m_player, SIGNAL(syncingChanged()), this, SLOT(onSyncingChanged()));
            connect(m_player, SIGNAL(stateChanged()), this, SLOT(onStateChanged()));
        }
    }
    // Runs for an unchanged number too, so calling setPlayer again re-reads the range, the
    // position and the state.
    m_range.jumpToPlayer(m_player);
    if (ArchivePlayerInterface* player = playerInterface()) {
        setPosition(player->position());
        onStateChanged();
    } else {
        // With no player the position falls to 0, which hides the marker.
        setPosition(0);
    }
    update();
}

void QArchMapBarWidget::setOrientation(int orientation)
{
    m_orientation = orientation;
    updateTransform();
    update();
}

void QArchMapBarWidget::updateTransform()
{
    m_transform.reset();
    // The transform rotates by 90 degrees, then shifts by the width: a logical point (x, y) lands
    // at (width - y, x), so logical x runs down the widget and logical y runs right to left.
    if (m_orientation == kVertical) {
        m_transform.translate(width(), 0);
        m_transform.rotate(90);
    }
    // The widget rect in logical coordinates, so layout and time mapping treat both orientations
    // as horizontal.
    m_logicalRect = m_transform.inverted().mapRect(rect());
}

// Linear map in 64-bit products. E.g. range 0..10000 ms over width 500 from x 0: time 2500 gives
// 500 * 2500 / 10000 = 125. An empty or reversed range puts every time at the left edge.
qint64 QArchMapBarWidget::timeToX(qint64 time) const
{
    const qint64 b = m_range.begin();
    const qint64 e = m_range.end();
    if (e - b <= 0)
        return m_logicalRect.left();
    return m_logicalRect.left() + qint64(m_logicalRect.width()) * (time - b) / (e - b);
}

// Inverse of timeToX: with the same numbers x = 125 gives 2500. A zero width returns the range's
// begin.
qint64 QArchMapBarWidget::xToTime(int x) const
{
    const qint64 b = m_range.begin();
    const qint64 e = m_range.end();
    if (m_logicalRect.width() <= 0)
        return b;
    return b + qint64(x - m_logicalRect.left()) * (e - b) / m_logicalRect.width();
}

void QArchMapBarWidget::setMapRange(qint64 time1, qint64 time2)
{
    // Nothing here moves m_range; it slides only when the player's mapRangeChanged arrives.
    if (ArchivePlayerInterface* player = playerInterface())
        player->setMapRange(time1, time2);
}

void QArchMapBarWidget::onMapRangeChanged(qint64 newRange1, qint64 newRange2)
{
    m_range.slideTo(newRange1, newRange2);
}

void QArchMapBarWidget::onCurrentVideoChannelChanged()
{
    doLayout();
    updateMessage();
}

void QArchMapBarWidget::onCurrentViewChanged()
{
    QTimer::singleShot(500, this, &QArchMapBarWidget::onCurrentVideoChannelChanged);
}

void QArchMapBarWidget::onSyncingChanged()
{
    if (ArchivePlayerInterface* player = playerInterface()) {
        setPosition(player->position());
        updateMessage();
    }
}

void QArchMapBarWidget::onDeviceChanged()
{
    rebuildBars(0);
}

void QArchMapBarWidget::onDevicesChanged(IfUnknownObject*, void* data, int)
{
    // Notices carrying kChannelNamesOnly are dropped, and so is any notice that comes while the
    // timer runs, since the rebuild it will run reads the manager afresh.
    if (NotifyData::toInt(data) == kChannelNamesOnly || m_barsRebuild->isActive())
        return;
    m_barsRebuild->start();
}

void QArchMapBarWidget::onStateChanged()
{
    ArchivePlayerInterface* player = playerInterface();
    if (player) {
        setPosition(player->position());
        const int state = player->state();
        // States PlayX1 through PlayBack poll the position every kPositionTimerMs, and any old
        // timer is killed first so that only one runs. Any state other than Error stops the timer.
        if (state >= PlayX1 && state <= PlayBack) {
            if (m_timerId)
                killTimer(m_timerId);
            m_timerId = startTimer(kPositionTimerMs);
        } else if (state != Error && m_timerId) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
    }
    updateMessage();
}

void QArchMapBarWidget::rebuildBars(int flags)
{
    if (flags == kChannelNamesOnly)
        return;
    // Every bar is deleted and made again from the manager's current device list.
    clearBars();
    if (m_deviceManager) {
        for (const QString& name : m_deviceManager->deviceNames()) {
            IfDeviceInfo* out = nullptr;
            m_deviceManager->device(name, &out);
            QIfPtr<IfDeviceInfo> device;
            device.adopt(out);
            if (!device)
                continue;
            // Only the device's video objects on m_channelNumber become bars; a device with none
            // gets no header either.
            const QStringList channels = device->objectNames(QStringLiteral("video"), m_channelNumber);
            if (channels.isEmpty())
                continue;
            auto* header = new QArchMapBar(m_kov, this);
            // A header is a bar with a title and no channel; an empty device text shows as "?".
            header->title = device->text().isEmpty() ? QStringLiteral("?") : device->text();
            m_bars.append(header);
            for (const QString& channel : channels) {
                auto* bar = new QArchMapBar(m_kov, this);
                bar->setChannel(m_objectManager, channel);
                m_bars.append(bar);
            }
        }
    }
    doLayout();
    updateMessage();
}

void QArchMapBarWidget::clearBars()
{
    qDeleteAll(m_bars);
    m_bars.clear();
    doLayout();
}

void QArchMapBarWidget::doLayout()
{
    // All rects are cleared first: a bar left out keeps a null rect, which paint, barAt and
    // errorLine treat as hidden.
    for (QArchMapBar* bar : qAsConst(m_bars))
        bar->rect = QRect();
    QList<QArchMapBar*> shown;
    for (QArchMapBar* bar : qAsConst(m_bars)) {
        if (!bar->isShown())
            continue;
        // A device none of whose channels shows loses its header.
        if (!bar->title.isEmpty() && !shown.isEmpty() && !shown.last()->title.isEmpty())
            shown.removeLast();
        shown.append(bar);
    }
    // The last device's header has no later bar that could drop it, so it is checked here.
    if (!shown.isEmpty() && !shown.last()->title.isEmpty())
        shown.removeLast();

    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    const QString currentChannel = current ? current->videoChannel() : QString();
    int offset = 0;
    int selectedY = -1;
    for (QArchMapBar* bar : qAsConst(shown)) {
        const bool selected = bar->objectName == currentChannel;
        // Headers and the selected channel are 20 pixels high, other channels 10, with a 1-pixel
        // gap. E.g. a header and two channels, one of them selected, take 21 + 21 + 11 = 53
        // pixels, which becomes the minimum height, or the minimum width when vertical.
        const int height = selected || !bar->title.isEmpty() ? 20 : 10;
        bar->rect = QRect(m_logicalRect.left(), m_logicalRect.top() + offset, m_logicalRect.width(), height);
        bar->selected = selected;
        if (selected)
            selectedY = bar->rect.center().y();
        offset += height + 1;
    }
    if (m_orientation == kVertical)
        setMinimumWidth(offset);
    else
        setMinimumHeight(offset);
    update();
    if (selectedY >= 0)
        emit ensureVisibleSelectedBarAt(m_transform.map(QPoint(0, selectedY)));
}

void QArchMapBarWidget::setPosition(qint64 position)
{
    // An unchanged position returns before any range move or repaint.
    if (position == m_position)
        return;
    const qint64 begin = m_range.targetBegin();
    const qint64 end = m_range.targetEnd();
    // A positive position outside the target range asks the player to recentre the range on it.
    // E.g. range 1000..3000 and position 5000 give half 1000 and a request for 4000..6000.
    if (position > 0 && (position < begin || position > end) && end - begin > 0) {
        // Keep the position in sight, the range's length unchanged.
        const qint64 half = (end - begin) / 2;
        if (ArchivePlayerInterface* player = playerInterface())
            player->setMapRange(position - half, position + half);
    }
    // Repaints only when the marker's pixel column changes, so polling every 100 ms does not
    // repaint on each tick.
    const bool moved = timeToX(position) != timeToX(m_position);
    m_position = position;
    if (moved)
        update();
}

void QArchMapBarWidget::updateMessage()
{
    QString line;
    if (ArchivePlayerInterface* player = playerInterface()) {
        // An error comes before everything else, then an unset position gives an empty line, then
        // syncing, then the position's time.
        if (player->state() == Error)
            line = errorLine();
        else if (m_position <= 0)
            // Nothing sought yet: the streams wait for a place to start
            // from, not for data that is coming.
            line = QString();
        else if (player->isSyncing())
            line = atRecordingEnd(player) ? tr("End of recording") : tr("Waiting for data ...");
        else
            line = msecsToTimeString(m_position);
    }
    m_message = line;
    emit showMessage(line);
}

QString QArchMapBarWidget::errorLine() const
{
    // "Error !", and what the stream could not do, in the operator's words.
    auto* player = qobject_cast<QKovArchivePlayer*>(m_player.data());
    QString reason;
    switch (player ? player->errorReason() : QKovArchivePlayer::NoError) {
    case QKovArchivePlayer::CannotPlayBackwards:
        reason = tr("Cannot play backwards");
        break;
    case QKovArchivePlayer::NothingNow:
        reason = tr("Unreadable data");
        break;
    case QKovArchivePlayer::CannotDeliver: {
        // The archive's streams serve the channels that a display shows.
        const bool shown = std::any_of(m_bars.cbegin(), m_bars.cend(), [](QArchMapBar* bar) {
            return bar->title.isEmpty() && !bar->rect.isNull();
        });
        reason = shown ? tr("No archive connection") : tr("No camera shown");
        break;
    }
    default:
        break;
    }
    const QString error = tr("Error !");
    return reason.isEmpty() ? error : error + QLatin1Char(' ') + reason;
}

bool QArchMapBarWidget::atRecordingEnd(ArchivePlayerInterface* player) const
{
    // The server sends nothing past the end of what it recorded, so a player
    // there would wait for good. Its last frame lies within a frame period
    // of the end it reports.
    const qint64 end = player->maxTime();
    // E.g. maxTime 60000: positions from 59000 on count as the end. A maxTime of 0 or less never
    // does.
    return end > 0 && m_position >= end - kRecordingEndSlackMs;
}

void QArchMapBarWidget::timerEvent(QTimerEvent* event)
{
    // Timers other than the position timer go to QWidget.
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    ArchivePlayerInterface* player = playerInterface();
    if (!player)
        return;
    setPosition(player->position());
    // The timer may keep running through Error: its line stays.
    if (player->isSyncing() || player->state() == Error)
        return;
    // Only a changed line is emitted, rather than one signal per tick.
    const QString line = m_position > 0 ? msecsToTimeString(m_position) : QString();
    if (line != m_message) {
        m_message = line;
        emit showMessage(line);
    }
}

QPoint QArchMapBarWidget::logical(const QPoint& widgetPoint) const
{
    // Inverts the orientation transform, so mouse points compare with bar rects and timeToX
    // results.
    return m_transform.inverted().map(widgetPoint);
}

QArchMapBar* QArchMapBarWidget::barAt(const QPoint& point) const
{
    for (QArchMapBar* bar : m_bars)
        if (!bar->rect.isNull() && bar->rect.contains(point))
            return bar;
    return nullptr;
}

QString QArchMapBarWidget::toolTipText(const QString& label, qint64 time1, qint64 time2) const
{
    QString text;
    if (!label.isEmpty())
        text = label + QStringLiteral(" : ");
    // A zero time is left out, so hovering shows one time and dragging shows both, joined by " -
    // ".
    if (time1 != 0)
        text += QDateTime::fromMSecsSinceEpoch(time1).toString(Qt::TextDate);
    if (time2 != 0) {
        if (time1 != 0)
            text += QStringLiteral(" - ");
        text += QDateTime::fromMSecsSinceEpoch(time2).toString(Qt::TextDate);
    }
    return text;
}

void QArchMapBarWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Press and drag x start equal, which paints no band until the mouse moves.
    m_dragging = true;
    m_dragStartX = m_dragX = logical(event->pos()).x();
}

void QArchMapBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = logical(event->pos());
    if (m_dragging) {
        m_dragX = point.x();
        QToolTip::showText(event->globalPos(), toolTipText(QString(), xToTime(m_dragStartX), xToTime(m_dragX)), this);
        update();
        return;
    }
    QArchMapBar* bar = barAt(point);
    QToolTip::showText(event->globalPos(), toolTipText(bar ? bar->channelName : QString(), xToTime(point.x()), 0),
                       this);
}

void QArchMapBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    const QPoint point = logical(event->pos());
    m_dragX = point.x();
    // A short drag is a click: it makes the bar under the press point current and seeks to the
    // press point's time.
    if (qAbs(m_dragX - m_dragStartX) <= kClickPixels) {
        if (QArchMapBar* bar = barAt(QPoint(m_dragStartX, point.y()))) {
            if (CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr)
                current->setVideoChannel(bar->objectName);
        }
        if (ArchivePlayerInterface* player = playerInterface())
            player->seek(xToTime(m_dragStartX));
    } else {
        const qint64 t1 = xToTime(m_dragStartX);
        const qint64 t2 = xToTime(m_dragX);
        // Longer drags set the range in order, so dragging right to left works too: from 5000 ms
        // back to 2000 ms sets 2000..5000.
        if (qAbs(t2 - t1) > kMinDragMs)
            setMapRange(qMin(t1, t2), qMax(t1, t2));
    }
    // Equal x values remove the band at the next paint.
    m_dragStartX = m_dragX = 0;
    m_dragging = false;
    update();
}

void QArchMapBarWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // The vertical delta is used first, the horizontal one only when there is no vertical delta.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const qint64 begin = m_range.targetBegin();
    const qint64 end = m_range.targetEnd();
    // A notch (120) moves the range by a tenth of its length.
    const qint64 shift = qint64(delta) * (end - begin) / 1200;
    if (shift == 0)
        return;
    if (ArchivePlayerInterface* player = playerInterface())
        player->setMapRange(begin + shift, end + shift);
}

void QArchMapBarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::lightGray);
    painter.fillRect(rect(), Qt::black);
    // The map image, kBuckets pixels wide, is stretched to each bar's span.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qint64 begin = m_range.begin();
    const qint64 end = m_range.end();
    // An empty range paints only the black background.
    if (begin != end) {
        painter.setTransform(m_transform);
        const QFont font = painter.font();
        painter.setFont(m_font);
        for (QArchMapBar* bar : qAsConst(m_bars))
            bar->paint(&painter, begin, end);
        painter.setFont(font);
        // The drag band spans the full height, between the press x and the current x.
        if (m_dragX != m_dragStartX) {
            QColor band = palette().color(foregroundRole());
            band.setAlpha(120);
            painter.fillRect(QRect(QPoint(m_dragStartX, m_logicalRect.top()), QPoint(m_dragX, m_logicalRect.bottom()))
                                 .normalized(),
                             band);
        }
        if (m_position > 0) {
            const int x = int(timeToX(m_position));
            painter.setPen(Qt::darkRed);
            painter.setBrush(Qt::white);
            painter.drawRect(QRect(x - 1, m_logicalRect.top(), 2, m_logicalRect.bottom()));
        }
    }
    // A range still 0..0 asks for the default range on every paint while it stays that way.
    if (begin == 0 && end == 0)
        requestDefaultRange();
}

void QArchMapBarWidget::requestDefaultRange()
{
    QDateTime hour = QDateTime::currentDateTime();
    // E.g. at 14:37 the hour is 14:00, so the range runs from 15:00 the day before to 15:00 today.
    hour.setTime(QTime(hour.time().hour(), 0));
    const qint64 h = hour.toMSecsSinceEpoch();
    // The 24 hours that end with the current hour.
    setMapRange(h - 82800000, h + 3600000);
}

void QArchMapBarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The transform depends on the width, so it and the layout are redone on each resize.
    updateTransform();
    doLayout();
}

void QArchMapBarWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Bars are rebuilt 500 ms after showing.
    QTimer::singleShot(500, this, &QArchMapBarWidget::onDeviceChanged);
}

void QArchMapBarWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding deletes the bars, so a hidden widget holds no map subscriptions.
    clearBars();
}

ArchivePlayerInterface* QArchMapBarWidget::playerInterface() const
{
    // Null when no player is bound, when the QPointer was cleared by the player's destruction, or
    // when the object does not implement ArchivePlayerInterface.
    return m_player ? qobject_cast<ArchivePlayerInterface*>(m_player.data()) : nullptr;
}
