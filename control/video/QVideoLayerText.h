#pragma once

#include "VideoLayerInterface.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class KovInterface;
class QCoreTask;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// The texts and marks over the camera cells of a video display: the
// channel's name at the top left, the last frame's time and date at the top
// right, a red dot while frames carry their flag, a ring or dot on archive
// cells, grey blocks while the stream waits, and a red outline flashing in
// around the current camera.
class QVideoLayerText : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerText)

public:
    QVideoLayerText(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerText() override;

    // Takes no input; the name is also QObject's, whose events go there.
    bool event(QEvent* event) override { return QObject::event(event); }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int item, IfFrame* frame) override;
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override;
    void clear() override;

    // Cells at most this wide or high show no texts.
    static constexpr int MinTextWidth = 192;
    static constexpr int MinTextHeight = 128;
    // Refreshes without a frame before an archive cell shows its ring.
    static constexpr int FrameCountdown = 60;

public slots:
    void onVideoChannelChanged();

private:
    struct Entry;
    enum class Clock { Time, Day };

    QString currentChannel() const;
    void paintName(int item);
    bool nameNeedsPainting(int item);
    // On its own timer in the display thread: a renamed channel is drawn
    // anew also while its picture stands still.
    void checkNames();
    void updateClockTexture(int item, qint64 time, Clock clock);
    void paintWaitingBlocks(const QRect& rect);
    void paintHighlight(const QRect& rect, double value);

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    int m_refreshCounter = 0;
    QString m_currentChannel;
    bool m_currentChanged = true;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_flagDot;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_ring;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_bigDot;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unique_ptr<QCoreTask> m_nameCheck;
};
