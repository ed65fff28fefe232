#include "QVideoChannelView.h"

#include "GlobalSettingsInterface.h"
#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QCallback.h"
#include "QCurrentItem.h"
#include "QVideoChannelViewProcess.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>

namespace {

const QString StreamKey = QStringLiteral("stream");
constexpr int DefaultStream = 2;
constexpr int StreamChoices = 3;
// Notifications that may wait for the GUI thread at once.
constexpr int MaxQueuedNotifications = 1000;
// The stream information counts bytes per second; the line shows megabits.
constexpr double BytesPerSecondPerMbps = 125000.0;
// Left margin of the information line, and the room above and below it in
// its strip.
constexpr int InfoLeft = 10;
constexpr int InfoPadding = 2;

} // namespace

QVideoChannelView::QVideoChannelView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                                     GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, name, local, global, context, parent)
    , m_channelName(name)
{
    // Every pixel is painted each time; no background fill before.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_app = kov ? kov->app() : nullptr;
    m_sink = new QVideoChannelViewProcess(this, m_app, m_channelName);
    m_sink->incRef();

    IfObjectManager* objects = m_app ? m_app->objectManager() : nullptr;
    void* out = nullptr;
    if (objects && !name.isEmpty() && objects->queryObject(name, IfVideoChannel::IID, &out))
        m_channel = static_cast<IfVideoChannel*>(out);

    if (m_channel)
        m_callback = new QCallback(this, "1onVideoConnected()", m_channel->stateNotify(), kov->appLog(),
                                   MaxQueuedNotifications);

    for (int i = 0; i < StreamChoices; ++i) {
        m_streamActions[size_t(i)] = new QAction(tr("Stream %1").arg(i + 1), this);
        m_streamActions[size_t(i)]->setCheckable(true);
    }

    if (m_globalSettings)
        loadSettings();
    else
        checkStreamAction(m_stream);

    if (QCurrentItem* current = kov ? kov->current() : nullptr) {
        connect(current, &QCurrentItem::videoChannelChanged, this, &QVideoChannelView::onCurrentVideoChanged);
        onCurrentVideoChanged();
    }
}

QVideoChannelView::~QVideoChannelView()
{
    m_sink->stop();
    saveSettings();
    // The attach notifier belongs to the channel: leave it before the
    // channel goes.
    delete m_callback;
    m_callback = nullptr;
    if (m_channel)
        m_channel->decRef();
    m_channel = nullptr;
    m_sink->decRef();
    m_sink = nullptr;
}

bool QVideoChannelView::save(GlobalSettingsInterface* settings)
{
    if (!settings || !settings->lock())
        return false;
    settings->setValue(StreamKey, m_stream);
    return settings->unlock();
}

void QVideoChannelView::load(GlobalSettingsInterface* settings)
{
    if (!settings)
        return;
    bool ok = false;
    const int stored = settings->value(StreamKey, DefaultStream).toInt(&ok);
    // Anything outside the three choices would pick no entry of the menu.
    m_stream = ok ? qBound(0, stored, StreamChoices - 1) : DefaultStream;
    settings->validate();
    checkStreamAction(m_stream);
}

void QVideoChannelView::setShowInfo(bool show)
{
    if (show == m_showInfo)
        return;
    m_showInfo = show;
    const QSize even = evenSize();
    m_sink->resize(even.width(), even.height());
    update();
}

QRect QVideoChannelView::pictureRect() const
{
    QRect area = rect();
    area.setBottom(qMax(area.top() - 1, area.bottom() - infoHeight()));
    return area;
}

QString QVideoChannelView::codecName(int codec)
{
    switch (codec) {
    case 1:
        return QStringLiteral("MPEG4");
    case 2:
        return QStringLiteral("MJPEG");
    case 5:
        return QStringLiteral("H264");
    default:
        return QStringLiteral("Unknown");
    }
}

QString QVideoChannelView::infoText(int width, int height, int codec, int fps, qint64 bitrate)
{
    return QStringLiteral("%1, size: %2x%3, bitrate: %4 Mbps, %5 fps")
        .arg(codecName(codec))
        .arg(width)
        .arg(height)
        .arg(double(bitrate) / BytesPerSecondPerMbps, 0, 'f', 2)
        .arg(fps);
}

void QVideoChannelView::setStream(int stream)
{
    if (stream < 0 || stream >= StreamChoices)
        return;
    m_streamActions[size_t(m_stream)]->setChecked(false);
    m_sink->stop();
    m_stream = stream;
    setModified();
    startSink();
}

void QVideoChannelView::onCurrentVideoChanged()
{
    QCurrentItem* current = m_kov ? m_kov->current() : nullptr;
    m_isCurrent = current && current->videoChannel() == m_channelName;
    update();
}

void QVideoChannelView::onVideoConnected()
{
    if (!m_channel || !m_channel->isAttached())
        return;
    setStream(m_stream);
    m_streamActions[size_t(m_stream)]->setChecked(true);
}

bool QVideoChannelView::event(QEvent* event)
{
    if (event->type() != QVideoChannelViewProcess::kEventType)
        return QViewWidget::event(event);
    QImage ready = m_sink->takeReadyImage();
    if (ready.isNull())
        return true;
    m_image = ready;
    const QSize even = evenSize();
    // The pool follows the widget's size: an image of an old size goes back
    // as a new one of the current size.
    if (ready.size() != even)
        ready = QImage(even, QImage::Format_RGB888);
    m_sink->addFreeImage(ready);
    m_pixmap = QPixmap::fromImage(m_image);
    repaint();
    return true;
}

void QVideoChannelView::mousePressEvent(QMouseEvent*)
{
    if (QCurrentItem* current = m_kov ? m_kov->current() : nullptr)
        current->setVideoChannel(m_channelName);
}

void QVideoChannelView::paintEvent(QPaintEvent* event)
{
    QViewWidget::paintEvent(event);
    QPainter painter(this);
    const QRect picture = pictureRect();
    if (!m_pixmap.isNull()) {
        painter.drawPixmap(picture, m_pixmap);
    } else {
        // Nothing to show yet (or never, without a channel): the widget
        // paints opaquely, so it must cover its area itself.
        painter.fillRect(picture, Qt::black);
    }
    if (m_showInfo) {
        // The strip is cleared each time: the line of an earlier paint
        // never shows through the current one.
        painter.fillRect(QRect(0, picture.bottom() + 1, width(), height() - picture.height()), Qt::black);
        if (!m_pixmap.isNull())
            drawInfo(painter);
    }
    if (m_isCurrent) {
        painter.setPen(QPen(QColor(255, 0, 0, 255), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(rect());
    }
}

void QVideoChannelView::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    const QSize even = evenSize();
    m_sink->resize(even.width(), even.height());
}

void QVideoChannelView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_channel)
        return;
    const int count = qBound(0, m_channel->streamCount(), StreamChoices);
    if (count == 0)
        return;
    QMenu menu;
    for (int i = 0; i < count; ++i)
        menu.addAction(m_streamActions[size_t(i)]);
    // The menu's own event loop may see this view go (the connection ends):
    // the menu closes with it, and nothing of it is touched afterwards.
    connect(this, &QObject::destroyed, &menu, &QMenu::close);
    const LoopGuard loop(this, &menu);
    QAction* chosen = menu.exec(event->globalPos());
    if (!loop.ownerAlive())
        return;
    for (int i = 0; i < count; ++i) {
        if (chosen == m_streamActions[size_t(i)] && m_stream != i)
            setStream(i);
    }
    m_streamActions[size_t(m_stream)]->setChecked(true);
}

void QVideoChannelView::showEvent(QShowEvent* event)
{
    QViewWidget::showEvent(event);
    if (!m_channel)
        return;
    if (!m_poolCreated) {
        const QSize even = evenSize();
        m_sink->addFreeImage(QImage(even, QImage::Format_RGB888));
        m_sink->addFreeImage(QImage(even, QImage::Format_RGB888));
        m_sink->stop();
        startSink();
        m_poolCreated = true;
    }
    startSink();
}

void QVideoChannelView::hideEvent(QHideEvent* event)
{
    QViewWidget::hideEvent(event);
    m_sink->stop();
}

QSize QVideoChannelView::evenSize() const
{
    const QSize picture = pictureRect().size();
    return QSize(picture.width() & ~1, picture.height() & ~1);
}

int QVideoChannelView::infoHeight() const
{
    return m_showInfo ? fontMetrics().height() + 2 * InfoPadding : 0;
}

void QVideoChannelView::startSink()
{
    if (!m_channel)
        return;
    // A camera with fewer streams than the stored choice would never
    // deliver: take its last one, without changing the choice itself.
    const int count = m_channel->streamCount();
    const int stream = count >= 1 ? qMin(m_stream, count - 1) : m_stream;
    const QSize even = evenSize();
    m_sink->start(stream, even.width(), even.height());
}

void QVideoChannelView::drawInfo(QPainter& painter)
{
    int streamWidth = 0;
    int streamHeight = 0;
    int codec = -1;
    int fps = 0;
    qint64 bitrate = 0;
    m_sink->info(&streamWidth, &streamHeight, &codec, &fps, &bitrate);
    const int top = pictureRect().bottom() + 1;
    const QRect line(InfoLeft, top, qMax(0, width() - 2 * InfoLeft), height() - top);
    // One line: a view too narrow for it shows its start, cut with an
    // ellipsis, rather than a second line outside the strip.
    const QString text = fontMetrics().elidedText(infoText(streamWidth, streamHeight, codec, fps, bitrate),
                                                  Qt::ElideRight, line.width());
    painter.setPen(Qt::white);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void QVideoChannelView::checkStreamAction(int stream)
{
    for (int i = 0; i < StreamChoices; ++i)
        m_streamActions[size_t(i)]->setChecked(i == stream);
}
