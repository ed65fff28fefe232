/*
 * Draws each display item either as the layout's background picture or as a status banner. The
 * constructor reads the dealer's camera bitmap, initialize uploads it once as an RGB texture, and
 * rebuild gives m_status one entry per item. frameReceived renders a text frame's status into that
 * item's own 400x50 texture and drops the texture when a YUV frame arrives. paint then draws items
 * without a channel with the background and items holding a banner texture with a bouncing band,
 * asking for another redraw while any banner shows.
 */
#include "QVideoLayerBackground.h"

#include "DealerDataInterface.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "KovInterface.h"
#include "QVideoPainter.h"
#include "QVideoRedraw.h"
#include "StyleSheetManager.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

const QSize kTextBox(400, 50);
constexpr int kLargeTextLength = 20;

} // namespace

// Per-item banner state: offset is the band's distance below the cell's top, direction its step
// per paint (+1 or -1), and a null texture means no banner.
struct QVideoLayerBackground::Status
{
    int offset = 0;
    int direction = 1;
    std::unique_ptr<VideoRendererTextureRGBInterface> texture;
};

QVideoLayerBackground::QVideoLayerBackground(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov), m_widget(widget), m_display(display), m_renderer(display ? display->renderer() : nullptr)
{
    if (DealerDataInterface* dealer = m_kov ? m_kov->dealerData() : nullptr)
        m_camera = dealer->cameraBitmap(StyleSheetManager::isKovStyleApplied()).toImage();
}

QVideoLayerBackground::~QVideoLayerBackground() = default;

void QVideoLayerBackground::initialize(IfTaskScheduler*)
{
    // Converting here hands the upload ARGB32 whatever format the bitmap came in.
    if (!m_camera.isNull() && m_camera.format() != QImage::Format_ARGB32)
        m_camera = m_camera.convertToFormat(QImage::Format_ARGB32);
    if (m_renderer && !m_camera.isNull()) {
        m_background.reset(m_renderer->createTextureRGB(m_camera.width(), m_camera.height()));
        if (m_background)
            m_background->upload(m_camera);
    }
    m_textBox = QImage(kTextBox, QImage::Format_ARGB32);
}

void QVideoLayerBackground::rebuild()
{
    m_status.clear();
    // Clearing first drops every banner texture and resets the offsets; a negative item count
    // gives no entries.
    m_status.resize(size_t(qMax(0, m_display->itemCount())));
}

QString QVideoLayerBackground::statusText(IfFrame* frame)
{
    if (!frame || !frame->data())
        return QString();
    // Example: an 11-byte frame holds 5 whole code units and the odd byte is ignored; a zero unit
    // ends the text earlier.
    const int units = qMax(0, frame->size()) / int(sizeof(char16_t));
    const auto* text = reinterpret_cast<const char16_t*>(frame->data());
    int length = 0;
    while (length < units && text[length] != 0)
        ++length;
    return QString::fromUtf16(text, length);
}

void QVideoLayerBackground::frameReceived(int item, IfFrame* frame)
{
    if (item < 0 || item >= int(m_status.size()) || !frame || !frame->meta())
        return;
    Status& status = m_status[size_t(item)];
    const int format = frame->meta()->format();
    if (format == IfFrameMeta::FormatYuv420) {
        // The camera shows video: the banner goes at once.
        status.texture.reset();
        return;
    }
    if (format != IfFrameMeta::FormatText || !m_renderer)
        return;
    const QString text = statusText(frame);
    // The texture is made once per item and drawn over again for each new text.
    if (!status.texture)
        status.texture.reset(m_renderer->createTextureRGB(kTextBox.width(), kTextBox.height()));
    if (!status.texture)
        return;
    QVideoPainter painter(status.texture.get());
    QPainter& p = painter.painter();
    p.setPen(QColor(0, 0, 0, 255));
    // Texts of up to 20 characters get 20-point type, and longer ones 10; "Device not connected"
    // is exactly 20 characters and gets the large size.
    p.setFont(QFont(QStringLiteral("Arial"), text.size() <= kLargeTextLength ? 20 : 10));
    p.drawText(QRect(QPoint(0, 0), kTextBox), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void QVideoLayerBackground::paint()
{
    // A status banner moves at every refresh: the display keeps drawing
    // while one shows.
    bool moving = false;
    const int count = m_display->itemCount();
    for (int i = 0; i < count; ++i) {
        const QRect rect = m_display->itemRect(i);
        if (rect.isNull())
            continue;
        const double opacity = m_display->itemOpacity(i);
        // Items without a channel get the background. Items with one show their banner until a
        // video frame drops it, and nothing is drawn here after that.
        if (!m_display->hasItemChannel(i)) {
            if (m_background)
                m_background->draw(rect, opacity);
        } else if (i < int(m_status.size()) && m_status[size_t(i)].texture) {
            Status& status = m_status[size_t(i)];
            paintBanner(i, rect, opacity, status);
            // The offset moves one pixel per paint; paintBanner turns the direction at the cell's
            // edges.
            status.offset += status.direction;
            moving = true;
        }
    }
    if (moving)
        QVideoRedraw::requestFor(m_display->animationClock());
}

void QVideoLayerBackground::paintBanner(int, const QRect& rect, double opacity, Status& status)
{
    m_renderer->fillRect(rect, QColor(0, 0, 0, int(opacity * 255)));
    // Example: a cell 300 high gives a 60-pixel band. Its bottom passes the cell's at offset 241,
    // which turns the band back up, and its top passes the cell's at offset -1, which turns it
    // down again.
    const QRect band(rect.left() + 5, rect.top() + status.offset, rect.width() - 10, rect.height() / 5);
    m_renderer->fillRect(band, QColor(255, 255, 255, 128));
    // The 400x50 text box shrinks to fit the band's height but never grows: a 60-pixel band keeps
    // 400x50, and a 30-pixel band gives 240x30.
    QSize box = kTextBox.scaled(QSize(kTextBox.width(), band.height()), Qt::KeepAspectRatio);
    QRect textRect(QPoint(0, 0), box);
    textRect.moveCenter(band.center());
    status.texture->draw(textRect, 1.0);
    if (band.bottom() > rect.bottom())
        status.direction = -1;
    if (band.top() < rect.top())
        status.direction = 1;
}

void QVideoLayerBackground::clearStatusTextures()
{
    for (Status& status : m_status)
        status.texture.reset();
}

void QVideoLayerBackground::clear()
{
    clearStatusTextures();
    // The status entries stay, without textures, until the next rebuild.
    m_background.reset();
}
