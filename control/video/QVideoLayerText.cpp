/*
 * Draws the texts and marks over each camera cell: the channel name, the time and date of the
 * latest frame, the flag dot, the archive dot or ring, the waiting blocks and a red outline on
 * cells that show the current channel. rebuild keeps one Entry per cell, and rebuild must run
 * before frames arrive, because each later call indexes m_entries by cell. frameReceived refreshes
 * the flag animation and the clock textures. paint draws everything and asks for another redraw
 * only while something changes with no new frame. The channel-change slot and the periodic name
 * check take the display mutex before they touch state that paint reads.
 */
#include "QVideoLayerText.h"

#include "CurrentItemInterface.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "MSecsTime.h"
#include "QCoreClock.h"
#include "QCoreTask.h"
#include "QIfPtr.h"
#include "QVideoPainter.h"
#include "QVideoRedraw.h"
#include "QVideoTextStyle.h"
#include "QVideoValueAnimator.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QEasingCurve>
#include <QMutexLocker>

namespace {

// Serves as both the period of the name-check task and the least gap between two name comparisons
// for one cell.
constexpr qint64 kNameCheckMsecs = 2000;
// The date texture floors frame times to this unit, so it is repainted only when the day changes.
constexpr qint64 kDayMsecs = 86400000;
const QSize kMarkSize(16, 16);
const QColor kMarkRed(196, 0, 0);

// Rounds down towards minus infinity rather than towards zero. For example, floorTo(-1500, 1000)
// first gives q = -1; the remainder is non-zero and the value is negative, so q becomes -2 and the
// result is -2000.
qint64 floorTo(qint64 value, qint64 unit)
{
    qint64 q = value / unit;
    if (value % unit != 0 && value < 0)
        --q;
    return q * unit;
}

} // namespace

// The per-cell state. shown, images and clockTextures are indexed by Clock (0 is the time, 1 is
// the date). shown holds the floored time that was last painted, and images keeps that picture so
// that other cells can reuse it.
struct QVideoLayerText::Entry
{
    explicit Entry(const qint64* clock) : flag(clock), highlight(clock)
    {
        flag.setSpeed(0.1);
        // OutBack with a large overshoot makes the highlight run past 1 before it settles.
        // paintHighlight draws its inner lines only in that overshoot, which makes the outline
        // flash.
        QEasingCurve curve(QEasingCurve::OutBack);
        curve.setOvershoot(20);
        highlight.setEasingCurve(curve);
        highlight.setSpeed(0.01);
    }

    qint64 lastNameCheck = 0;
    qint64 shown[2] = {0, 0};
    QString name;
    // Counts down once per paint after each frame; paint draws the ring once it reaches 0.
    int countdown = 0;
    QVideoValueAnimator flag;
    QVideoValueAnimator highlight;
    QImage images[2];
    std::unique_ptr<VideoRendererTextureRGBInterface> nameTexture;
    std::unique_ptr<VideoRendererTextureRGBInterface> clockTextures[2];
};

QVideoLayerText::QVideoLayerText(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov), m_widget(widget), m_display(display), m_renderer(display ? display->renderer() : nullptr)
{
    // Connects only when the current item is a QObject. The string-based signal is resolved at run
    // time.
    if (auto* current = m_kov ? dynamic_cast<QObject*>(m_kov->currentItem()) : nullptr)
        connect(current, SIGNAL(videoChannelChanged()), this, SLOT(onVideoChannelChanged()));
    m_currentChannel = currentChannel();
}

QVideoLayerText::~QVideoLayerText() = default;

QString QVideoLayerText::currentChannel() const
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    return current ? current->videoChannel() : QString();
}

void QVideoLayerText::onVideoChannelChanged()
{
    // Runs in the GUI thread, so it takes the mutex that guards the fields paint reads in the
    // display thread.
    QMutexLocker lock(m_display->mutex());
    m_currentChannel = currentChannel();
    m_currentChanged = true;
    QVideoRedraw::requestFor(m_display->animationClock());
}

void QVideoLayerText::initialize(IfTaskScheduler* scheduler)
{
    m_nameCheck = std::make_unique<QCoreTask>(scheduler);
    m_nameCheck->setMethod(this, &QVideoLayerText::checkNames);
    m_nameCheck->start(kNameCheckMsecs);
    if (!m_renderer)
        return;
    // Builds one 16x16 mark texture by handing its painter to the given drawing function. All
    // three marks are red: a filled dot for the flag, a 2-pixel ring for a stale archive cell, and
    // a larger filled dot for an archive cell that is receiving frames.
    const auto mark = [this](auto draw) {
        std::unique_ptr<VideoRendererTextureRGBInterface> texture(
            m_renderer->createTextureRGB(kMarkSize.width(), kMarkSize.height()));
        QVideoPainter painter(texture.get());
        draw(painter.painter());
        painter.end();
        return texture;
    };
    m_flagDot = mark([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kMarkRed);
        p.drawEllipse(QRect(4, 4, 8, 8));
    });
    m_ring = mark([](QPainter& p) {
        p.setPen(QPen(kMarkRed, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(4, 4, 8, 8));
    });
    m_bigDot = mark([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kMarkRed);
        p.drawEllipse(QRect(3, 3, 10, 10));
    });
}

void QVideoLayerText::rebuild()
{
    // The entries are replaced, so the highlight has to be worked out again for the new cells.
    m_currentChanged = true;
    m_entries.clear();
    const int count = m_display->itemCount();
    for (int i = 0; i < count; ++i)
        m_entries.push_back(std::make_unique<Entry>(m_display->animationClock()));
    for (int i = 0; i < count; ++i)
        paintName(i);
}

void QVideoLayerText::paintName(int item)
{
    const QRect rect = m_display->itemRect(item);
    IfVideoChannel* out = nullptr;
    // A cell with no rectangle, no renderer or no channel keeps its old name and gets no texture.
    if (rect.isNull() || !m_renderer || !m_display->itemChannel(item, &out) || !out)
        return;
    QIfPtr<IfVideoChannel> channel;
    channel.adopt(out);
    Entry& entry = *m_entries[size_t(item)];
    entry.name = channel->name();
    const QVideoTextStyle style(QVideoTextStyle::indexForHeight(rect.height()));
    const int width = qMax(rect.width(), 10);
    // The texture is sized at its first painting and keeps that size until rebuild replaces the
    // entry.
    if (!entry.nameTexture)
        entry.nameTexture.reset(m_renderer->createTextureRGB(width, style.height()));
    if (!entry.nameTexture)
        return;
    QVideoPainter painter(entry.nameTexture.get());
    style.paint(painter.painter(), entry.name, width, Qt::AlignLeft | Qt::AlignTop);
}

bool QVideoLayerText::nameNeedsPainting(int item)
{
    Entry& entry = *m_entries[size_t(item)];
    // An interval: the wall clock may be set meanwhile.
    const qint64 now = QCoreClock::now();
    // For example, with a check at 10000 and now at 11500, the difference of 1500 is within 2000,
    // so the name is not compared. checkNames sets lastNameCheck to 0 to get past this throttle.
    if (now - entry.lastNameCheck <= kNameCheckMsecs)
        return false;
    entry.lastNameCheck = now;
    IfVideoChannel* out = nullptr;
    if (!m_display->itemChannel(item, &out) || !out)
        return false;
    QIfPtr<IfVideoChannel> channel;
    channel.adopt(out);
    return channel->name() != entry.name;
}

void QVideoLayerText::checkNames()
{
    QMutexLocker lock(m_display->mutex());
    for (int item : m_display->videoItems()) {
        if (item < 0 || item >= int(m_entries.size()))
            continue;
        IfVideoChannel* out = nullptr;
        if (!m_display->itemChannel(item, &out) || !out)
            continue;
        QIfPtr<IfVideoChannel> channel;
        channel.adopt(out);
        Entry& entry = *m_entries[size_t(item)];
        // A cell without its name drawn yet gets it at its next drawing.
        if (!entry.nameTexture || channel->name() == entry.name)
            continue;
        // The next drawing looks at the name at once.
        entry.lastNameCheck = 0;
        // Asks for a redraw so that a cell whose picture stands still still shows the new name.
        QVideoRedraw::requestFor(m_display->animationClock());
    }
    // The task is started again after each run; it is null after clear.
    if (m_nameCheck)
        m_nameCheck->start(kNameCheckMsecs);
}

void QVideoLayerText::frameReceived(int item, IfFrame* frame)
{
    if (item < 0 || item >= int(m_entries.size()) || !frame || !frame->meta())
        return;
    Entry& entry = *m_entries[size_t(item)];
    entry.flag.animateTo(frame->meta()->flag() ? 1.0 : 0.0);
    const qint64 time = frame->meta()->time();
    updateClockTexture(item, time, Clock::Time);
    updateClockTexture(item, time, Clock::Day);
    // Each frame restarts the countdown, so an archive cell shows the big dot while frames keep
    // coming.
    entry.countdown = FrameCountdown;
}

void QVideoLayerText::updateClockTexture(int item, qint64 time, Clock clock)
{
    const int k = int(clock);
    Entry& entry = *m_entries[size_t(item)];
    // For example, time 12345 floors to 12000 for the time clock, so later frames within the same
    // second change nothing.
    const qint64 shown = floorTo(time, clock == Clock::Time ? 1000 : kDayMsecs);
    if (shown == entry.shown[k] || !m_renderer)
        return;
    const QRect rect = m_display->itemRect(item);
    const QVideoTextStyle style(QVideoTextStyle::indexForHeight(rect.height()));
    const QSize size(6 * style.height(), style.height());
    if (!entry.clockTextures[k])
        entry.clockTextures[k].reset(m_renderer->createTextureRGB(size.width(), size.height()));
    if (!entry.clockTextures[k])
        return;
    // Cells showing the same second at the same size share the picture.
    for (const auto& other : m_entries) {
        // Another cell that already shows the same second at the same size lends its QImage, so no
        // text is painted again.
        if (other.get() != &entry && other->shown[k] == shown && other->images[k].size() == size) {
            entry.images[k] = other->images[k];
            entry.clockTextures[k]->upload(entry.images[k]);
            entry.shown[k] = shown;
            return;
        }
    }
    QVideoPainter painter(entry.clockTextures[k].get());
    // A time of 0 or less leaves the texture blank.
    if (shown > 0) {
        const QString text = clock == Clock::Time ? msecsToTimeString(shown) : msecsToDateString(shown);
        style.paint(painter.painter(), text, size.width(), Qt::AlignRight | Qt::AlignTop);
    }
    // The picture is kept so that later cells can share it.
    entry.images[k] = painter.image();
    painter.end();
    entry.shown[k] = shown;
}

void QVideoLayerText::paint()
{
    if (!m_renderer)
        return;
    if (m_currentChanged) {
        for (int i = 0; i < int(m_entries.size()); ++i) {
            QVideoValueAnimator& highlight = m_entries[size_t(i)]->highlight;
            // Matching cells animate in, so the OutBack overshoot shows. Every other cell drops to
            // 0 at once, without any fade.
            if (!m_currentChannel.isEmpty() && m_display->itemView(i) == m_currentChannel)
                highlight.animateTo(1.0);
            else
                highlight.setValue(0.0);
        }
        m_currentChanged = false;
    }
    // Marks that change by refresh rather than by frame keep the display
    // drawing: an archive cell's dot turning into its ring, a waiting
    // stream's running blocks.
    bool moving = false;
    for (int item : m_display->videoItems()) {
        if (item < 0 || item >= int(m_entries.size()))
            continue;
        Entry& entry = *m_entries[size_t(item)];
        const QRect rect = m_display->itemRect(item);
        // The mark sits 21 pixels in from the bottom-right corner, which is the 16-pixel mark plus
        // a 5-pixel margin.
        const QPoint mark = rect.bottomRight() + QPoint(-21, -21);
        if (entry.countdown > 0)
            --entry.countdown;
        if (m_display->isItemArchive(item)) {
            moving = moving || entry.countdown > 0;
            // The big dot shows while countdown is above 0; after 60 paints without a frame, the
            // ring replaces it.
            VideoRendererTextureRGBInterface* texture = entry.countdown == 0 ? m_ring.get() : m_bigDot.get();
            if (texture)
                texture->draw(mark, kMarkSize, 0.5);
        }
        if (m_display->isItemWaiting(item)) {
            moving = true;
            paintWaitingBlocks(rect);
        }
        const double flag = entry.flag.value();
        // The flag dot is drawn over the archive mark, with its opacity following the flag
        // animation.
        if (flag != 0.0 && m_flagDot)
            m_flagDot->draw(mark, kMarkSize, flag);
        const double highlight = entry.highlight.value();
        if (highlight != 0.0)
            paintHighlight(rect, highlight);
        if (nameNeedsPainting(item))
            paintName(item);
        // Cells of 192x128 pixels or smaller get no name and no clock.
        if (rect.width() > MinTextWidth && rect.height() > MinTextHeight) {
            if (entry.nameTexture)
                entry.nameTexture->draw(rect.topLeft() + QPoint(15, 5), 1.0);
            const QSize clockSize = entry.clockTextures[0] ? entry.clockTextures[0]->imageSize() : QSize();
            // The clock sits 5 pixels from the top-right corner, and the date is drawn directly
            // below it at the same x.
            const QPoint clockAt = rect.topRight() + QPoint(-clockSize.width() - 5, 5);
            if (entry.clockTextures[0])
                entry.clockTextures[0]->draw(clockAt, 1.0);
            if (entry.clockTextures[1])
                entry.clockTextures[1]->draw(clockAt + QPoint(0, clockSize.height()), 1.0);
        }
    }
    // This counter drives the phase of the waiting blocks.
    m_refreshCounter = (m_refreshCounter + 1) % 100;
    if (moving)
        QVideoRedraw::requestFor(m_display->animationClock());
}

void QVideoLayerText::paintHighlight(const QRect& rect, double value)
{
    // The outer line reaches full alpha near value 1.3. The inner lines stay transparent until
    // value exceeds 1; for example, at 1.5 inner is 64 while outer is capped at 255.
    const int outer = qBound(0, int(value * 196), 255);
    const int inner = qBound(0, int(value * 128 - 128), 255);
    const QRectF r(rect);
    m_renderer->drawRect(r.adjusted(1, 1, -1, -1), QColor(255, 0, 0, inner));
    m_renderer->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5), QColor(255, 0, 0, inner));
    m_renderer->drawRect(rect, QColor(255, 0, 0, outer));
}

void QVideoLayerText::paintWaitingBlocks(const QRect& rect)
{
    // Cells up to 300 pixels high get 5x3 blocks, taller cells get 10x6. The row is centred on the
    // bottom edge and then lifted by one block height.
    QRect block = rect.height() <= 300 ? QRect(0, 0, 5, 3) : QRect(0, 0, 10, 6);
    block.moveCenter(QPoint(rect.center().x(), rect.bottom()));
    block.translate(0, -block.height());
    // The phase advances every 5 refreshes and runs through 7 steps, so the shading walks along
    // the 7 blocks.
    const int phase = (m_refreshCounter / 5) % 7;
    const int c = 7 - phase;
    // The gap is one pixel plus a tenth of the block width: 6 pixels for 5-wide blocks and 12 for
    // 10-wide blocks.
    const int spacing = block.width() + block.width() / 10 + 1;
    for (int i = 0; i < 7; ++i) {
        // The grey levels run from 64 up to 149 across the row.
        const int grey = 64 + ((c + i) % 7) * 100 / 7;
        m_renderer->fillRect(block.translated((i - 3) * spacing, 0), QColor(grey, grey, grey, 128));
    }
}

void QVideoLayerText::clear()
{
    // Releases the check task and all textures; rebuild and initialize must run again before
    // painting.
    m_nameCheck.reset();
    m_entries.clear();
    m_flagDot.reset();
    m_ring.reset();
    m_bigDot.reset();
}
