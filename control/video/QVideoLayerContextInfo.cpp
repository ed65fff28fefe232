/*
 * Shows a banner naming the new input mode each time the input context sets one, unless a
 * command-line option turns the layer off. The input signal stores the context under the display
 * mutex and posts a task. That task draws the mode's title and hint into an RGB texture and
 * restarts the fade. Paint draws a dark band with the banner across the display's vertical middle,
 * at the fade's opacity. Entering PTZ mode also makes a camera that has PTZ the current channel.
 * Banners appear only after initialize, and clear drops the task and texture.
 */
#include "QVideoLayerContextInfo.h"

#include "CmdLineInterface.h"
#include "CurrentItemInterface.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "QCoreTask.h"
#include "QIfPtr.h"
#include "QInputDeviceContext.h"
#include "QVideoPainter.h"
#include "QVideoValueAnimator.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QMutexLocker>

namespace {

const QSize kBanner(400, 200);
constexpr double kContextInfoFadeSpeed = 0.1;
// Above 1 the banner stands; the value falls to 1 over 20 ticks, then the
// banner fades out over 10.
constexpr double kFadeStart = 3.0;

struct BannerText
{
    const char* title;
    const char* hint;
};

// Indexed by the context's value through bannerText. The strings are only marked for translation
// here; tr translates them when drawn.
const BannerText kTexts[] = {
    {QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "Default mode"), ""},
    {QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "PTZ mode"),
     QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "use mouse to control PTZ cameras")},
    {QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "VIEW mode"),
     QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "use mouse to place cameras on layout")},
    {QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "ZOOM mode"),
     QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "use mouse to control digital zoom on cameras")},
    {QT_TRANSLATE_NOOP("QVideoLayerContextInfo", "TEXT mode"), ""},
};

const BannerText* bannerText(int context)
{
    // An out-of-range context gets no text, so title and hint come back empty.
    return context >= 0 && context < int(std::size(kTexts)) ? &kTexts[context] : nullptr;
}

} // namespace

QVideoLayerContextInfo::QVideoLayerContextInfo(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov)
    , m_widget(widget)
    , m_display(display)
    , m_renderer(display ? display->renderer() : nullptr)
    , m_fade(std::make_unique<QVideoValueAnimator>())
{
    if (CmdLineInterface* cmdLine = m_kov ? m_kov->cmdLine() : nullptr)
        m_enabled = cmdLine->value(QStringLiteral("showInputContexInfo"), true).toBool();
    // Every request is shown, a repeated context too.
    QInputDeviceContext* input = m_kov ? m_kov->input() : nullptr;
    if (m_enabled && input)
        connect(input, &QInputDeviceContext::setContextInvoked, this, &QVideoLayerContextInfo::inputContextChanged);
}

QVideoLayerContextInfo::~QVideoLayerContextInfo() = default;

QString QVideoLayerContextInfo::title(int context)
{
    const BannerText* text = bannerText(context);
    return text ? tr(text->title) : QString();
}

QString QVideoLayerContextInfo::hint(int context)
{
    const BannerText* text = bannerText(context);
    // An empty hint gives an empty string instead of a translation of "".
    return text && *text->hint ? tr(text->hint) : QString();
}

// The fade's clock is set even when the layer is off; the task and the texture are created only
// when it is on.
void QVideoLayerContextInfo::initialize(IfTaskScheduler* scheduler)
{
    m_fade->setClock(m_display->animationClock());
    m_fade->setSpeed(kContextInfoFadeSpeed);
    if (!m_enabled)
        return;
    m_bannerTask = std::make_unique<QCoreTask>(scheduler);
    m_bannerTask->setMethod(this, &QVideoLayerContextInfo::paintBanner);
    if (m_renderer)
        m_banner.reset(m_renderer->createTextureRGB(kBanner.width(), kBanner.height()));
}

void QVideoLayerContextInfo::inputContextChanged(InputContext context)
{
    if (!m_enabled)
        return;
    QMutexLocker lock(m_display->mutex());
    m_context = context;
    if (m_bannerTask)
        m_bannerTask->post();
    if (context == InputContextPtz)
        choosePtzCamera();
}

// The caller holds the display mutex. This takes the first visible PTZ cell's view, or the current
// channel's view when it is among them. For example, with PTZ cells showing A and then B, where B
// is current, B stays; if the current view is in neither, A is chosen.
void QVideoLayerContextInfo::choosePtzCamera()
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    if (!current)
        return;
    const QString cur = current->videoChannel();
    QString chosen;
    for (int i = 0; i < m_display->itemCount(); ++i) {
        IfVideoChannel* out = nullptr;
        if (m_display->itemRect(i).isNull() || !m_display->itemChannel(i, &out) || !out)
            continue;
        QIfPtr<IfVideoChannel> channel;
        channel.adopt(out);
        if (channel->ptzType() == 0)
            continue;
        const QString view = m_display->itemView(i);
        if (chosen.isEmpty() || view == cur)
            chosen = view;
    }
    if (!chosen.isEmpty())
        current->setVideoChannel(chosen);
}

void QVideoLayerContextInfo::paintBanner()
{
    QMutexLocker lock(m_display->mutex());
    if (!m_banner)
        return;
    // The text box is inset 50 from the top and 20 from the bottom. On a 400x200 texture it runs
    // from y 50 to 180, with the title at its top and the hint at its bottom.
    const QRect box = QRect(QPoint(0, 0), m_banner->imageSize()).adjusted(0, 50, 0, -20);
    QVideoPainter painter(m_banner.get());
    QPainter& p = painter.painter();
    p.setPen(QColor(255, 255, 255, 255));
    p.setFont(QFont(QStringLiteral("Arial"), 32));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, title(m_context));
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, hint(m_context));
    painter.end();
    m_fade->setValue(kFadeStart);
    m_fade->animateTo(0.0);
}

void QVideoLayerContextInfo::paint()
{
    if (!m_enabled || !m_banner || !m_renderer)
        return;
    // Values above 1 are capped, so the banner stays fully opaque until the fade falls below 1.
    const double v = qMin(m_fade->value(), 1.0);
    if (v <= 0.0)
        return;
    const QSize size = m_display->size();
    const QSize banner = m_banner->imageSize();
    // The banner is not drawn when the display is not taller than it.
    if (banner.height() >= size.height())
        return;
    // On a 1280x720 display the band starts at y = (720 - 200) / 2 = 260, and the banner starts at
    // x = (1280 - 400) / 2 = 440.
    const int y = (size.height() - banner.height()) / 2;
    m_renderer->fillRect(QRect(0, y, size.width(), banner.height()), QColor(0, 0, 0, int(v * 196)));
    m_banner->draw(QRect((size.width() - banner.width()) / 2, y, banner.width(), banner.height()), v);
}

void QVideoLayerContextInfo::clear()
{
    m_bannerTask.reset();
    m_banner.reset();
}
