/*
 * Turns mouse and drag events on the video display into layout edits. A left press by the
 * administrator on a cell that shows a camera is only remembered; once the mouse moves beyond the
 * start distance, the press becomes a modal drag that carries dragData. A drag over a cell is
 * accepted when an administrator is logged in and its text names a video. While it hovers, the
 * display dims and the indicator moves to the target cell. Each paint follows the dragged text, so
 * the live preview starts while a drag hovers and stops once a drop or a leave clears that text.
 * Press state and drag text are read and changed under the display's mutex.
 */
#include "QVideoLayerChannelEditor.h"

#include "AdminManagerInterface.h"
#include "GridLayoutSettingsInterface.h"
#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "KovInterface.h"
#include "IfTaskScheduler.h"
#include "LoopGuard.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "QVideoRectAnimator.h"
#include "QVideoRedraw.h"
#include "QVideoUtils.h"
#include "QVideoValueAnimator.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"
#include "VideoRendererTextureRGBInterface.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

namespace {

// This is the format setText fills, so the check in dropTarget only asks that the drag carries
// text.
const QString kChannelEditorTextFormat = QStringLiteral("text/plain");
const QString kAreaFormat = QStringLiteral("application/x-area");
const QString kLayoutFormat = QStringLiteral("application/x-layout");
const QString kVideoPrefix = QStringLiteral("video.");
// The opacity of the black fill over the whole display during a drag; paint turns 0.3 into alpha
// int(0.3 * 255) = 76.
constexpr double kDimming = 0.3;
constexpr double kChannelEditorOpacitySpeed = 0.03;
// The number of ticks the indicator takes to glide from one cell to the next once it is already
// shown.
constexpr int kChannelEditorGlideTicks = 3;
// A zoom rectangle over the whole picture in 1/10000 units, so the preview shows the uncropped
// frame.
const QRect kWholePicture(0, 0, 10000, 10000);

} // namespace

// Without a display there is no renderer, and without an app the frame allocator passed to the
// utilities is null.
QVideoLayerChannelEditor::QVideoLayerChannelEditor(KovInterface* kov, QWidget* widget,
                                                   VideoDisplayInterfaceEx* display)
    : m_kov(kov)
    , m_widget(widget)
    , m_display(display)
    , m_renderer(display ? display->renderer() : nullptr)
    , m_indicator(std::make_unique<QVideoRectAnimator>())
    , m_opacity(std::make_unique<QVideoValueAnimator>())
{
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    m_utils = std::make_unique<QVideoUtils>(app ? app->frameAllocator() : nullptr);
}

QVideoLayerChannelEditor::~QVideoLayerChannelEditor()
{
    stopPreview();
}

// The preview texture exists only when there is a renderer; onPreviewFrame and paint skip their
// work while it is null.
void QVideoLayerChannelEditor::initialize(IfTaskScheduler* scheduler)
{
    m_callbacks = std::make_unique<QCoreCallback>(scheduler);
    if (m_renderer)
        m_preview.reset(m_renderer->createTextureRGB(PreviewSize, PreviewSize));
    m_indicator->setClock(m_display->animationClock());
    m_opacity->setClock(m_display->animationClock());
    m_opacity->setSpeed(kChannelEditorOpacitySpeed);
}

// Mouse presses and moves return false, so the layers below still handle them.
bool QVideoLayerChannelEditor::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return acceptDrag(static_cast<QDropEvent*>(event));
    case QEvent::DragLeave:
        leaveDrag();
        return false;
    case QEvent::Drop:
        return drop(static_cast<QDropEvent*>(event));
    default:
        // The name is also QObject's: the object's own events go there.
        return QObject::event(event);
    }
}

bool QVideoLayerChannelEditor::mousePress(QMouseEvent* event)
{
    QMutexLocker lock(m_display->mutex());
    if (!m_display->isAdminMode() || event->button() != Qt::LeftButton)
        return false;
    const int item = m_display->indexAt(event->pos());
    if (item >= 0 && m_display->hasItemChannel(item)) {
        m_pressed = true;
        m_pressPoint = event->pos();
        m_pressedItem = item;
        if (m_widget)
            m_widget->setCursor(Qt::SizeAllCursor);
    }
    // The layers below still see the press.
    return false;
}

// The cursor is reset on every left release, but the release is consumed only when an armed press
// never became a drag.
bool QVideoLayerChannelEditor::mouseRelease(QMouseEvent* event)
{
    QMutexLocker lock(m_display->mutex());
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_widget)
        m_widget->unsetCursor();
    if (!m_pressed)
        return false;
    m_pressed = false;
    return true;
}

// The mutex is released before startDrag, because exec runs a modal loop. Clearing m_pressed makes
// one press start at most one drag. With a start distance of 10, a move of (6, 5) has a Manhattan
// length of 11 and starts the drag.
bool QVideoLayerChannelEditor::mouseMove(QMouseEvent* event)
{
    int item = -1;
    {
        QMutexLocker lock(m_display->mutex());
        if (!m_pressed || (event->pos() - m_pressPoint).manhattanLength() <= QApplication::startDragDistance())
            return false;
        m_pressed = false;
        item = m_pressedItem;
    }
    startDrag(item);
    return false;
}

QMimeData* QVideoLayerChannelEditor::dragData(int item)
{
    QMutexLocker lock(m_display->mutex());
    if (!m_display->hasItemChannel(item))
        return nullptr;
    auto* data = new QMimeData;
    data->setText(m_display->itemView(item));
    // The index is sent as decimal text, so item 3 travels as "3" and drop reads it back with
    // toInt.
    data->setData(kAreaFormat, QByteArray::number(item));
    GridLayoutSettingsInterface* layout = m_display->layoutSettings();
    // Without layout settings the id is empty, and drop then treats the drag as coming from
    // another layout.
    data->setData(kLayoutFormat, layout ? layout->id().toLatin1() : QByteArray());
    return data;
}

// When the data cannot be handed to a QDrag, it is deleted here, because the caller of dragData
// owns it.
void QVideoLayerChannelEditor::startDrag(int item)
{
    QMimeData* data = dragData(item);
    if (!data || !m_widget) {
        delete data;
        return;
    }
    // Modal: the display mutex is not held while it runs. Its loop may see
    // the widget go (the connection ends): the drag belongs to the
    // application meanwhile.
    QPointer<QDrag> drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data);
    // The widget's window waits for the drag, and cancels it when it goes.
    const LoopGuard loop(m_widget, drag);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    // The QPointer is null when the drag was destroyed during exec; otherwise it is deleted later,
    // outside its own call.
    if (drag)
        drag->deleteLater();
}

// Both callers hold the display mutex. The result is indexAt's, so a point outside every cell also
// refuses the drag.
int QVideoLayerChannelEditor::dropTarget(QDropEvent* event)
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    const QMimeData* data = event->mimeData();
    if (!admin || !admin->isLoggedIn() || !data || !data->hasFormat(kChannelEditorTextFormat)
        || !data->text().startsWith(kVideoPrefix))
        return -1;
    return m_display->indexAt(event->pos());
}

bool QVideoLayerChannelEditor::acceptDrag(QDropEvent* event)
{
    QMutexLocker lock(m_display->mutex());
    const int item = dropTarget(event);
    if (item < 0)
        return false;
    event->acceptProposedAction();
    const QRectF rect(m_display->itemRect(item));
    // The indicator's rectangle is null after a reset. The first accepted move places it at once
    // and starts the dimming; later moves only glide it.
    if (m_indicator->value().isNull()) {
        m_indicator->setRect(rect);
        m_opacity->animateTo(kDimming);
    } else {
        m_indicator->animateTo(rect, kChannelEditorGlideTicks);
    }
    m_dragText = event->mimeData()->text();
    return true;
}

void QVideoLayerChannelEditor::leaveDrag()
{
    QMutexLocker lock(m_display->mutex());
    m_indicator->reset();
    m_opacity->animateTo(0.0);
    m_dragText.clear();
}

// A channel that is returned carries a reference for the caller: drop adopts it into a QIfPtr, and
// stopPreview releases it with decRef.
IfVideoChannel* QVideoLayerChannelEditor::queryChannel(const QString& name)
{
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    void* out = nullptr;
    if (!objects || !objects->queryObject(name, IfVideoChannel::IID, &out))
        return nullptr;
    return static_cast<IfVideoChannel*>(out);
}

bool QVideoLayerChannelEditor::drop(QDropEvent* event)
{
    QMutexLocker lock(m_display->mutex());
    const int item = dropTarget(event);
    if (item < 0)
        return false;
    const QMimeData* data = event->mimeData();
    const QString text = data->text();
    int stream = 0;
    {
        QIfPtr<IfVideoChannel> channel;
        channel.adopt(queryChannel(text));
        if (channel)
            stream = qMax(channel->streamCount() - 1, 0);
    }
    // A drag without an area falls back to area 0.
    const int sourceArea = data->hasFormat(kAreaFormat) ? data->data(kAreaFormat).toInt() : 0;
    const QString sourceLayout = QString::fromLatin1(data->data(kLayoutFormat));
    if (GridLayoutSettingsInterface* layout = m_display->layoutSettings()) {
        // A drag from this same layout swaps the two areas. Any other drag writes the dropped view
        // and its stream into the target area.
        if (!sourceLayout.isEmpty() && sourceLayout == layout->id()) {
            layout->swap(sourceArea, item);
        } else {
            layout->setView(item, text);
            layout->setStream(item, stream);
        }
    }
    event->acceptProposedAction();
    // This clears the same state as leaveDrag, so the next paint stops the preview and the dimming
    // fades out.
    m_indicator->reset();
    m_opacity->animateTo(0.0);
    m_dragText.clear();
    return true;
}

void QVideoLayerChannelEditor::paint()
{
    // This runs on every paint and returns at once while the dragged name is unchanged.
    updatePreview(m_dragText);
    if (!m_renderer)
        return;
    const double opacity = m_opacity->value();
    if (opacity != 0.0)
        m_renderer->fillRect(QRect(QPoint(0, 0), m_display->size()), QColor(0, 0, 0, int(opacity * 255)));
    const QRectF indicator = m_indicator->value();
    if (!indicator.isEmpty() && m_preview)
        m_preview->draw(indicator, 1.0);
}

void QVideoLayerChannelEditor::updatePreview(const QString& name)
{
    if (name == m_previewName)
        return;
    stopPreview();
    m_previewName = name;
    if (name.isEmpty())
        return;
    m_previewChannel = queryChannel(name);
    if (!m_previewChannel)
        return;
    // A channel with one stream previews stream 0; one with 3 streams previews stream 2.
    m_previewStream = m_previewChannel->streamCount() < 2 ? 0 : 2;
    IfVideoStream* stream = m_previewChannel->stream(m_previewStream);
    if (!stream)
        return;
    // The frame callback is connected before subscribing, and the last frame is drawn at once, so
    // the preview does not stay blank until a new frame comes. lastFrame hands over a reference
    // that decRef releases.
    if (m_callbacks)
        m_callbacks->connect(stream->frameNotify(), this, &QVideoLayerChannelEditor::onPreviewFrame, m_previewStream);
    stream->subscribeLive(this, PreviewSize, PreviewSize);
    IfFrame* last = nullptr;
    if (stream->lastFrame(&last) && last) {
        onPreviewFrame(last, m_previewStream);
        last->decRef();
    }
}

void QVideoLayerChannelEditor::onPreviewFrame(IfFrame* frame, int)
{
    if (!m_preview || !frame)
        return;
    // The whole frame is scaled into the preview texture, and a redraw is then requested on the
    // display's animation clock.
    m_utils->uploadRgb(frame, kWholePicture, m_preview.get());
    QVideoRedraw::requestFor(m_display->animationClock());
}

void QVideoLayerChannelEditor::stopPreview()
{
    // The stream is unsubscribed and disconnected before the channel's reference is released.
    if (m_previewChannel) {
        if (IfVideoStream* stream = m_previewChannel->stream(m_previewStream)) {
            stream->unsubscribeLive(this);
            if (m_callbacks)
                m_callbacks->disconnect(stream->frameNotify());
        }
        m_previewChannel->decRef();
        m_previewChannel = nullptr;
    }
    // Clearing the name lets the next updatePreview with the same text subscribe again, which is
    // what rebuild relies on.
    m_previewName.clear();
    m_previewStream = 0;
}

void QVideoLayerChannelEditor::rebuild()
{
    stopPreview();
}

void QVideoLayerChannelEditor::clear()
{
    // The preview stops first, because stopping uses m_callbacks to disconnect; only then are the
    // callbacks and the texture dropped.
    stopPreview();
    m_preview.reset();
    m_callbacks.reset();
}
