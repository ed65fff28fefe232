#pragma once

#include "QArchMapRange.h"
#include "QCoreCallback.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class ArchiveInterface;
class ArchivePlayerInterface;
class IfDeviceManager;
class IfObjectManager;
class IfUnknownObject;
class KovInterface;
class QArchMapBar;
class QTimer;

// The archive timeline of one player: a bar per archive channel shown on the
// player's number, under a header per device, each painting the channel's
// archive map over the player's map range, with the player's position as a
// white marker. A click makes the channel current and seeks, a drag sets a
// new range, the wheel moves it. Lives in the GUI thread.
class QArchMapBarWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QArchMapBarWidget)

public:
    static constexpr int kHorizontal = 1;
    static constexpr int kVertical = 2;

    QArchMapBarWidget(KovInterface* kov, QWidget* parent = nullptr);
    ~QArchMapBarWidget() override;

    void setDeviceManager(IfDeviceManager* deviceManager);
    void setArchive(ArchiveInterface* archive) { m_archive = archive; }
    void setObjectManager(IfObjectManager* objectManager) { m_objectManager = objectManager; }
    // Binds player `number`; none when out of range.
    void setPlayer(int number);
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }

    qint64 timeToX(qint64 time) const;
    qint64 xToTime(int x) const;
    const QList<QArchMapBar*>& bars() const { return m_bars; }
    QString message() const { return m_message; }
    qint64 position() const { return m_position; }
    QRect logicalRect() const { return m_logicalRect; }

signals:
    void showMessage(const QString& message);
    void ensureVisibleSelectedBarAt(const QPoint& pos);

public slots:
    void setMapRange(qint64 time1, qint64 time2);

private slots:
    void onMapRangeChanged(qint64 newRange1, qint64 newRange2);
    void onCurrentVideoChannelChanged();
    void onCurrentViewChanged();
    void onSyncingChanged();
    void onDeviceChanged();
    void onStateChanged();
    void doLayout();

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The container runs the first device scan at set-up.
    friend class QArchMapFullWidget;

    void onDevicesChanged(IfUnknownObject* object, void* data, int value);
    void rebuildBars(int flags);
    void clearBars();
    void updateTransform();
    void setPosition(qint64 position);
    void updateMessage();
    QString errorLine() const;
    bool atRecordingEnd(ArchivePlayerInterface* player) const;
    void requestDefaultRange();
    ArchivePlayerInterface* playerInterface() const;
    QArchMapBar* barAt(const QPoint& point) const;
    QPoint logical(const QPoint& widgetPoint) const;
    QString toolTipText(const QString& label, qint64 time1, qint64 time2) const;

    KovInterface* m_kov;
    QFont m_font;
    QPointer<QObject> m_player;
    ArchiveInterface* m_archive = nullptr;
    QList<QArchMapBar*> m_bars;
    QTransform m_transform;
    int m_orientation = kHorizontal;
    QArchMapRange m_range{this};
    IfDeviceManager* m_deviceManager = nullptr;
    IfObjectManager* m_objectManager = nullptr;
    QCoreCallback m_callbacks;
    int m_timerId = 0;
    // Core tells every server's change on its own: the bars are rebuilt at
    // most once per interval, however many come.
    QTimer* m_barsRebuild = nullptr;
    int m_playerNumber = -1;
    // The number asked for, whose channels the bars list even without a player.
    int m_channelNumber = -1;
    int m_dragStartX = 0;
    int m_dragX = 0;
    bool m_dragging = false;
    qint64 m_position = 0;
    QRect m_logicalRect;
    QString m_message;
};
