/*
 * Drives one archive player from a panel. The constructor builds the timeline and the control row,
 * picks the player by number from the archive interface, and wires each transport button to a slot
 * that forwards the press to that player. The player is held as a QObject through a QPointer and
 * reached through playerInterface, so every slot does nothing once the player is gone or when
 * there never was one. A state change redraws the transport icons with the current state's button
 * lit. The range buttons work out a new timeline range and pass it to the player's setMapRange,
 * and resizing turns the panel between horizontal and vertical.
 */
#include "QKovArchivePlayerView.h"

#include "ArchiveInterface.h"
#include "ArchivePlayerInterface.h"
#include "IconManagerInterface.h"
#include "IfApp.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "MSecsTime.h"
#include "QArchMapBarWidget.h"
#include "QArchMapFullWidget.h"
#include "QArchiveCalendarDialog.h"
#include "QCoreTime.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Milliseconds in one day (24 × 60 × 60 × 1000), the step showAllDay rounds down to and then adds.
constexpr qint64 kDayMs = 86400000;

} // namespace

QKovArchivePlayerView::QKovArchivePlayerView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                                             GlobalSettingsInterface* global, const QVariantHash& context,
                                             QWidget* parent)
    : QViewWidget(kov, name, local, global, context, parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QKovArchivePlayerView"));
    resize(873, 278);
    setWindowTitle(tr("Archive Player"));
    // The widgets must exist before the map widget is initialised and before the button
    // connections below are made.
    buildTree();

    ArchiveInterface* archiveInterface = kov ? kov->archiveInterface() : nullptr;
    const int count = archiveInterface ? archiveInterface->playerCount() : 0;
    // Example: with three players, an archnum of 5 or -1 falls back to 0; with no players it stays
    // 0 and the player looked up below is null.
    m_playerNumber = m_context.archiveNumber();
    if (m_playerNumber < 0 || m_playerNumber >= count)
        m_playerNumber = 0;
    IfApp* app = kov ? kov->app() : nullptr;
    // The map widget gets the player number even when the archive or the application is missing,
    // and receives nulls for whatever is absent.
    m_mapWidget->init(kov, app ? app->deviceManager() : nullptr, app ? app->objectManager() : nullptr,
                      archiveInterface, m_playerNumber);
    m_player = archiveInterface ? archiveInterface->playerObject(m_playerNumber) : nullptr;

    connect(m_mapWidget, &QArchMapFullWidget::showMessage, this, &QKovArchivePlayerView::showMessage);
    if (m_player) {
        // These are string-based connections because m_player is only known as a QObject. They are
        // made only when a player exists, so a view without one never relights its icons.
        connect(m_player, SIGNAL(stateChanged()), this, SLOT(playerStateChanged()));
        connect(m_player, SIGNAL(syncingChanged()), this, SLOT(onSyncingChanged()));
    }
    connect(m_stepBackButton, &QToolButton::clicked, this, &QKovArchivePlayerView::stepBack);
    connect(m_stepForwButton, &QToolButton::clicked, this, &QKovArchivePlayerView::stepForw);
    connect(m_playBackButton, &QToolButton::clicked, this, &QKovArchivePlayerView::playBack);
    connect(m_stopButton, &QToolButton::clicked, this, &QKovArchivePlayerView::stop);
    connect(m_playX1Button, &QToolButton::clicked, this, &QKovArchivePlayerView::playX1);
    connect(m_playX2Button, &QToolButton::clicked, this, &QKovArchivePlayerView::playX2);
    connect(m_playMaxButton, &QToolButton::clicked, this, &QKovArchivePlayerView::playMax);
    connect(m_showAllDayButton, &QToolButton::clicked, this, &QKovArchivePlayerView::showAllDay);
    connect(m_calendarButton, &QToolButton::clicked, this, &QKovArchivePlayerView::showCalendar);
    connect(m_extendButton, &QToolButton::clicked, this, &QKovArchivePlayerView::extendMapRangeButton);
}

// Builds one control-row button, parented to the controls widget, and appends it to the given
// layout. A non-null icon name loads ':/icons/<name>.png' as the starting icon; large buttons get
// 32×32 icons. Example: "stop" with large set gives ':/icons/stop.png' at 32×32.
QToolButton* QKovArchivePlayerView::addButton(QHBoxLayout* layout, const char* name, const char* icon, bool large,
                                              const QString& toolTip, const QString& text)
{
    auto* button = new QToolButton(m_controls);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    if (icon)
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(icon))));
    if (large)
        button->setIconSize(QSize(32, 32));
    button->setToolTip(toolTip);
    button->setText(text);
    layout->addWidget(button);
    return button;
}

// Puts the timeline above the control row; the timeline takes the spare height and the row keeps
// its minimum height. From left to right the row holds the 150-pixel status label, a spacer, the
// step pair, the five transport buttons, another spacer, and the range buttons split by a vertical
// line. The row layout is kept in a member because resizeEvent turns its direction.
void QKovArchivePlayerView::buildTree()
{
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_mapWidget = new QArchMapFullWidget(this);
    m_mapWidget->setObjectName(QStringLiteral("mapWidget"));
    m_mapWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_verticalLayout->addWidget(m_mapWidget);
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("archiveControlsWidget"));
    m_controls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_verticalLayout->addWidget(m_controls);

    m_controlsLayout = new QHBoxLayout(m_controls);
    m_controlsLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_controlsLayout->setSpacing(5);
    m_controlsLayout->setContentsMargins(5, 3, 5, 3);
    m_messageLabel = new QLabel(m_controls);
    m_messageLabel->setObjectName(QStringLiteral("archiveMessageLabel"));
    m_messageLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_messageLabel->setMinimumWidth(150);
    m_messageLabel->setMaximumWidth(150);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An error and its reason take two lines.
    m_messageLabel->setWordWrap(true);
    m_controlsLayout->addWidget(m_messageLabel);
    m_controlsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* steps = new QHBoxLayout();
    steps->setObjectName(QStringLiteral("horizontalLayout_2"));
    steps->setSpacing(3);
    steps->setContentsMargins(3, 0, 3, 0);
    m_stepBackButton = addButton(steps, "stepBackButton", "step_back", false, tr("Step Back"), tr("Step back"));
    m_stepForwButton =
        addButton(steps, "stepForwButton", "step_forward", false, tr("Step Forward"), tr("Step Forward"));
    m_controlsLayout->addLayout(steps);

    auto* transport = new QHBoxLayout();
    transport->setObjectName(QStringLiteral("horizontalLayout"));
    transport->setSpacing(3);
    m_playBackButton = addButton(transport, "playBackButton", "play_back", true, tr("Play Back"), tr("Play Back"));
    m_stopButton = addButton(transport, "stopButton", "stop", true, tr("Stop"), tr("Stop"));
    m_playX1Button = addButton(transport, "playX1Button", "play", true, tr("Play X1"), tr("Play X1"));
    m_playX2Button = addButton(transport, "playX2Button", "play_x2", true, tr("Play X2"), tr("Play X2"));
    m_playMaxButton = addButton(transport, "playMaxButton", "play_max", true, tr("Play Max"), tr("Play Max"));
    m_controlsLayout->addLayout(transport);
    m_controlsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* ranges = new QHBoxLayout();
    ranges->setObjectName(QStringLiteral("horizontalLayout_4"));
    ranges->setSpacing(10);
    ranges->setContentsMargins(10, 0, 10, 0);
    m_showAllDayButton =
        addButton(ranges, "showAllDayButton", nullptr, false, tr("Show all day"), tr("Show all day"));
    m_calendarButton = addButton(ranges, "calendarButton", "calendar", false, tr("Show calendar"), QString());
    auto* separator = new QFrame(m_controls);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setLineWidth(2);
    ranges->addWidget(separator);
    m_extendButton =
        addButton(ranges, "extendMapRangeButton", "extend", false, tr("Extend map range"), QString());
    m_controlsLayout->addLayout(ranges);
}

// Null when the QPointer has cleared because the player was destroyed, or when the object does not
// implement ArchivePlayerInterface.
ArchivePlayerInterface* QKovArchivePlayerView::playerInterface() const
{
    return m_player ? qobject_cast<ArchivePlayerInterface*>(m_player.data()) : nullptr;
}

void QKovArchivePlayerView::stepForw()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->stepForw();
}

void QKovArchivePlayerView::stepBack()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->stepBack();
}

void QKovArchivePlayerView::playX1()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->playX1();
}

void QKovArchivePlayerView::playX2()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->playX2();
}

void QKovArchivePlayerView::playMax()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->playMax();
}

void QKovArchivePlayerView::playBack()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->playBack();
}

void QKovArchivePlayerView::stop()
{
    if (ArchivePlayerInterface* player = playerInterface())
        player->stop();
}

void QKovArchivePlayerView::playerStateChanged()
{
    updateButtonIcons();
}

// First sets all seven buttons to the icon manager's variant 0, then gives the button at the
// player's state variant 1. Without an icon manager nothing changes, and without a player every
// button stays unlit. Example: state 1 lights the X2 button with "play_x2" variant 1.
void QKovArchivePlayerView::updateButtonIcons()
{
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    if (!icons)
        return;
    const struct
    {
        const char* icon;
        QToolButton* button;
    } plain[] = {{"play_back", m_playBackButton}, {"play", m_playX1Button},         {"play_x2", m_playX2Button},
                 {"play_max", m_playMaxButton},   {"stop", m_stopButton},           {"step_back", m_stepBackButton},
                 {"step_forward", m_stepForwButton}};
    for (const auto& entry : plain)
        entry.button->setIcon(icons->icon(QLatin1String(entry.icon), 0));
    ArchivePlayerInterface* player = playerInterface();
    if (!player)
        return;
    // Indexed by state; Error lights nothing.
    const struct
    {
        const char* icon;
        QToolButton* button;
    } lit[] = {{"play", m_playX1Button},        {"play_x2", m_playX2Button},   {"play_max", m_playMaxButton},
               {"play_back", m_playBackButton}, {"step_forward", m_stepForwButton}, {"step_back", m_stepBackButton},
               {"stop", m_stopButton}};
    const int state = player->state();
    // A state below 0 or at 7 and above leaves every button unlit.
    if (state >= 0 && state < int(sizeof(lit) / sizeof(lit[0])))
        lit[state].button->setIcon(icons->icon(QLatin1String(lit[state].icon), 1));
}

void QKovArchivePlayerView::onSyncingChanged()
{
}

void QKovArchivePlayerView::showCalendar()
{
    ArchivePlayerInterface* player = playerInterface();
    if (!player)
        return;
    QArchiveCalendarDialog dialog;
    dialog.setModal(true);
    dialog.setRange(player->minTime(), player->maxTime());
    // The dialog runs its own event loop, and this view may be destroyed during it. The guard
    // reports whether the view survived, and nothing after exec runs when it did not.
    const LoopGuard loop(this, &dialog);
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    const qint64 begin = dialog.beginTime();
    const qint64 end = dialog.endTime();
    // The player may have gone while the dialog ran.
    player = playerInterface();
    // A zero begin or end counts as no range chosen and leaves the timeline as it was.
    if (begin != 0 && end != 0 && player)
        player->setMapRange(begin, end);
}

void QKovArchivePlayerView::extendMapRangeButton()
{
    ArchivePlayerInterface* player = playerInterface();
    if (!player)
        return;
    // Example: a range of 1,000 to 6,000 ms gives w = 1,000 and a new range of 0 to 7,000. A range
    // shorter than 5 ms gives w = 0 and stays unchanged.
    const qint64 begin = player->mapRangeBegin();
    const qint64 end = player->mapRangeEnd();
    // A fifth of the length on each side.
    const qint64 w = (end - begin) / 5;
    if (w != 0)
        player->setMapRange(begin - w, end + w);
}

void QKovArchivePlayerView::showAllDay()
{
    ArchivePlayerInterface* player = playerInterface();
    if (!player)
        return;
    // The current time is turned into local wall-clock milliseconds so that cutting it to whole
    // days finds local midnight rather than UTC midnight.
    const qint64 wall = QCoreTime::utcToLocalMsecs(m_clock());
    // Example: a wall time of 129,600,000 (a day and a half) cuts down to 86,400,000, and the
    // range then runs to 172,800,000.
    const qint64 day = (wall / kDayMs) * kDayMs;
    // Both ends go back through fromLocalWallClockMSecs before they reach the player.
    player->setMapRange(fromLocalWallClockMSecs(day), fromLocalWallClockMSecs(day + kDayMs));
}

void QKovArchivePlayerView::showMessage(const QString& message)
{
    m_messageLabel->setText(message);
}

void QKovArchivePlayerView::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    const QSize size = event->size();
    // Only a strictly taller or strictly wider size switches, and only away from the current
    // orientation, so a square keeps whichever layout is set. Example: 300 wide by 400 high turns
    // a horizontal panel vertical, while 400 by 400 leaves it as it is.
    if (!m_vertical && size.height() > size.width()) {
        m_mapWidget->setOrientation(QArchMapBarWidget::kVertical);
        // The control row turns into a column along with the timeline.
        m_controlsLayout->setDirection(QBoxLayout::TopToBottom);
        m_vertical = true;
    } else if (m_vertical && size.width() > size.height()) {
        m_mapWidget->setOrientation(QArchMapBarWidget::kHorizontal);
        m_controlsLayout->setDirection(QBoxLayout::LeftToRight);
        m_vertical = false;
    }
}
