#pragma once

#include "InputContext.h"
#include "VideoLayerInterface.h"

#include <QObject>

#include <memory>

class KovInterface;
class QCoreTask;
class QVideoValueAnimator;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// A banner across the middle of a video display naming the input mode the
// operator just chose, held briefly and faded out; choosing PTZ mode also
// makes a PTZ camera of the layout the current camera. The option
// "showInputContexInfo" (default on) switches all of it.
class QVideoLayerContextInfo : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerContextInfo)

public:
    QVideoLayerContextInfo(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerContextInfo() override;

    // Takes no input; the name is also QObject's, whose events go there.
    bool event(QEvent* event) override { return QObject::event(event); }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int, IfFrame*) override {}
    void paint() override;
    void geometryChanged() override {}
    void rebuild() override {}
    void clear() override;

    bool isEnabled() const { return m_enabled; }
    // The banner's title and hint for a mode; empty for unknown ones.
    static QString title(int context);
    static QString hint(int context);

public slots:
    void inputContextChanged(InputContext context);

private:
    void paintBanner();
    void choosePtzCamera();

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    bool m_enabled = true;
    int m_context = InputContextDefault;
    std::unique_ptr<QCoreTask> m_bannerTask;
    std::unique_ptr<VideoRendererTextureRGBInterface> m_banner;
    std::unique_ptr<QVideoValueAnimator> m_fade;
};
