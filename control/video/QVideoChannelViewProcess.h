#pragma once

#include "IfCallback.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

class IfApp;
class IfFrame;
class IfFrameAllocator;
class IfVideoChannel;
class IfVideoStream;
class QFrameResizer;
class QObject;

// Feeds a single channel view with finished pictures, without OpenGL. It
// subscribes to one stream of a video channel at the size the view wants and,
// in the core thread that delivers the stream's frames, scales each frame to
// one of the images the view lent it, converts it to 24-bit RGB, moves the
// image to the ready list and posts an event of type kEventType to the view.
// Status texts of the stream are drawn centred, green on black. Frames that
// find no free image are dropped, so at most as many pictures are in flight
// as the view lent images.
//
// Counted: the count starts at 0 and the creator takes the first reference;
// the last release deletes it. The owner stops it before releasing it.
class QVideoChannelViewProcess final : public QCoreRefCounted<IfCallback>
{
    Q_DISABLE_COPY(QVideoChannelViewProcess)

public:
    // The type of the event posted to the view for each finished picture.
    static constexpr int kEventType = 65535;

    // Resolves the channel by name; an unknown name leaves the sink without
    // one, and then start does nothing.
    QVideoChannelViewProcess(QObject* view, IfApp* app, const QString& channelName);

    // The ids of IfUnknownObject and IfCallback, counted.
    bool query(const Uuid& id, void** out) override;
    // The stream's frame notification; only the object is used.
    void call(int cookie, IfUnknownObject* object, void* data, int value) override;

    // GUI thread. Subscribes at width x height and shows the stream's
    // current frame at once; ignored while started.
    void start(int streamIndex, int width, int height);
    void stop();
    // A new wanted size for the running subscription.
    void resize(int width, int height);
    void addFreeImage(const QImage& image);
    // The oldest finished picture; a null image when none waits.
    QImage takeReadyImage();
    // The stream information of the last converted picture (may be one
    // frame old); null pointers are skipped.
    void info(int* width, int* height, int* codec, int* fps, qint64* bitrate) const;

    bool hasChannel() const { return bool(m_channel); }
    bool isStarted() const { return m_started; }

private:
    ~QVideoChannelViewProcess() override;

    // With m_mutex held.
    void process(IfFrame* frame);
    void drawText(IfFrame* frame, QImage* image);
    void convert(IfFrame* frame, QImage* image);

    QMutex m_mutex;
    QList<QImage> m_readyImages;
    QList<QImage> m_freeImages;
    IfApp* m_app;
    IfFrameAllocator* m_frameAllocator = nullptr;
    QIfPtr<IfVideoChannel> m_channel;
    IfVideoStream* m_stream = nullptr;
    // Read and written under m_mutex and in the GUI thread that owns the view.
    std::atomic<QObject*> m_view;
    bool m_started = false;
    // Written in the delivering thread, read without the mutex.
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_codec{-1};
    std::atomic<int> m_fps{0};
    std::atomic<qint64> m_bitrate{0};
    std::unique_ptr<QFrameResizer> m_resizer;
};
