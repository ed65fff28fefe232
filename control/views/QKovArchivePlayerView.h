#pragma once

#include "QViewWidget.h"

#include <QPointer>

#include <functional>

class QArchMapFullWidget;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ArchivePlayerInterface;

// The transport panel of archive playback: the archive timeline of one
// player, its transport buttons with the button of the player's state lit,
// three buttons that choose the range the timeline shows, and the
// timeline's status line. The player is the context's "archnum", player 0
// when that is missing or out of range. Stores nothing.
class QKovArchivePlayerView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QKovArchivePlayerView)

public:
    QKovArchivePlayerView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                          GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);

    // The bound player; null when the archive has none.
    QObject* player() const { return m_player; }
    int playerNumber() const { return m_playerNumber; }
    QArchMapFullWidget* mapWidget() const { return m_mapWidget; }
    bool isVertical() const { return m_vertical; }
    // The clock "Show all day" reads (ms since 1970 UTC).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private slots:
    void stepForw();
    void stepBack();
    void playX1();
    void playX2();
    void playMax();
    void playBack();
    void stop();
    void playerStateChanged();
    void updateButtonIcons();
    void onSyncingChanged();
    void showCalendar();
    void extendMapRangeButton();
    void showAllDay();
    void showMessage(const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTree();
    QToolButton* addButton(QHBoxLayout* layout, const char* name, const char* icon, bool large,
                           const QString& toolTip, const QString& text);
    ArchivePlayerInterface* playerInterface() const;

    int m_playerNumber = 0;
    QPointer<QObject> m_player;
    bool m_vertical = false;
    std::function<qint64()> m_clock;

    QVBoxLayout* m_verticalLayout = nullptr;
    QArchMapFullWidget* m_mapWidget = nullptr;
    QWidget* m_controls = nullptr;
    QHBoxLayout* m_controlsLayout = nullptr;
    QLabel* m_messageLabel = nullptr;
    QToolButton* m_stepBackButton = nullptr;
    QToolButton* m_stepForwButton = nullptr;
    QToolButton* m_playBackButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    QToolButton* m_playX1Button = nullptr;
    QToolButton* m_playX2Button = nullptr;
    QToolButton* m_playMaxButton = nullptr;
    QToolButton* m_showAllDayButton = nullptr;
    QToolButton* m_calendarButton = nullptr;
    QToolButton* m_extendButton = nullptr;
};
