#pragma once

#include "QViewWidget.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QVariantHash>

#include <array>

class IfApp;
class IfVideoChannel;
class QAction;
class QCallback;
class QPainter;
class QVideoChannelViewProcess;

// One video channel drawn into a plain widget, without OpenGL: the pictures
// come finished from a frame sink that scales and converts them in core's
// delivering thread. The context menu chooses among the channel's streams
// ("stream", kept per view in the per-server settings, default 2); a click
// makes the channel the application's current one, and every view of the
// current channel draws a red frame. With showInfo set, a line with codec,
// size, bitrate and frame rate is drawn in a strip of its own below the
// picture, so the picture's own rows (a camera's caption, say) stay whole.
//
// A name that is no video channel shows black: no sink runs, no stream is
// offered and nothing is subscribed.
class QVideoChannelView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QVideoChannelView)
    Q_PROPERTY(bool showInfo READ showInfo WRITE setShowInfo)

public:
    QVideoChannelView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                      GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QVideoChannelView() override;

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

    bool showInfo() const { return m_showInfo; }
    // The picture shrinks by the information strip (or grows back); the
    // sink delivers the new size from its next frame.
    void setShowInfo(bool show);

    int stream() const { return m_stream; }
    // The last picture taken from the sink; null before the first.
    const QImage& picture() const { return m_image; }
    // Where the picture is drawn: the whole widget, less the information
    // strip at its bottom while showInfo is set.
    QRect pictureRect() const;
    static QString codecName(int codec);
    // The information line for the given stream figures (bitrate in bytes
    // per second, shown in megabits).
    static QString infoText(int width, int height, int codec, int fps, qint64 bitrate);

public slots:
    // Switches to stream 0..2: restarts the sink and marks the settings
    // changed.
    void setStream(int stream);
    void onCurrentVideoChanged();

private slots:
    void onVideoConnected();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSize evenSize() const;
    void startSink();
    int infoHeight() const;
    void drawInfo(QPainter& painter);
    void checkStreamAction(int stream);

    bool m_isCurrent = false;
    QString m_channelName;
    // One reference.
    QVideoChannelViewProcess* m_sink = nullptr;
    QImage m_image;
    QPixmap m_pixmap;
    IfApp* m_app = nullptr;
    // One reference; null when the name is no video channel.
    IfVideoChannel* m_channel = nullptr;
    QCallback* m_callback = nullptr;
    bool m_poolCreated = false;
    int m_stream = 2;
    bool m_showInfo = false;
    std::array<QAction*, 3> m_streamActions{};
};
