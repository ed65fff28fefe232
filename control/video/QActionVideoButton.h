#pragma once

#include "QNotify.h"
#include "QVideoButtonObserver.h"

#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QStaticText>
#include <QString>

#include <memory>

class IfTaskQueue;
class KovInterface;
class QAction;
class QCoreCallback;
class QEvent;
class QVideoButton;
class VideoRendererInterface;

// An application action on a button drawn into the video picture: its
// icon, its text or both, painted into the button's texture in the display
// thread; a press triggers the action, and a checkable action is checked
// only while the button is held. An id the action manager cannot make keeps
// the button inactive and undrawn.
class QActionVideoButton : public QObject, public QVideoButtonObserver
{
    Q_OBJECT
    Q_DISABLE_COPY(QActionVideoButton)

public:
    enum Style { IconOnly = 0, TextOnly = 1, IconAndText = 2 };

    QActionVideoButton(KovInterface* kov, const QString& actionId, QObject* parent = nullptr);
    ~QActionVideoButton() override;

    // Display thread: makes the texture, paints it, and repaints on that
    // queue from then on.
    void bind(IfTaskQueue* queue, const qint64* clock, VideoRendererInterface* renderer);
    void unbind();
    bool isBound() const { return m_bound; }

    int style();
    void setStyle(int style);
    // At pos, style + 1 units wide.
    void setGeometry(const QPoint& pos, const QSize& unitSize);
    // Mouse events go to the button; the object's own events (the name is
    // also QObject's) to QObject.
    bool event(QEvent* event) override;
    // Fades the button in or out; a button without its action stays out.
    void setShown(bool shown);
    // Display thread, every tick.
    void paint();

    QString actionId() const { return m_actionId; }
    QAction* action() const { return m_action; }
    QIcon icon() const { return m_icon; }
    QVideoButton* button() const { return m_button.get(); }

    void buttonPressed(QVideoButton* button) override;
    void buttonReleased(QVideoButton* button) override;

private slots:
    void onChanged();

private:
    void renderIcon();
    void repaint();

    KovInterface* m_kov;
    QMutex m_mutex;
    VideoRendererInterface* m_renderer = nullptr;
    const qint64* m_clock = nullptr;
    std::unique_ptr<QVideoButton> m_button;
    QAction* m_action = nullptr;
    QString m_actionId;
    QStaticText m_text;
    QImage m_iconImage;
    QIcon m_icon;
    int m_style = IconOnly;
    QSize m_baseSize;
    QNotify m_changed;
    std::unique_ptr<QCoreCallback> m_callbacks;
    bool m_bound = false;
    bool m_relayoutNeeded = false;
};
