/*
 * Builds the start screen: a top band with branding and an exit button, a bottom band with a
 * clock, and a central area that holds the profile list. updateLayout positions these parts on
 * every resize and on every change in the list's content. A profile chosen in the list arrives at
 * connectAddress. A complete address is queued at once, while an incomplete one first passes
 * through a modal editor. The real connect runs later from a zero-delay timer in queuedConnect,
 * which reads m_pendingAddress. A one-second timer refreshes the clock. exit asks for an admin
 * login and then a confirmation before closing the application.
 */
#include "QConnectionView.h"

#include "AdminManagerInterface.h"
#include "DealerDataInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QConnectionEditWidget.h"
#include "QConnectionListWidget.h"
#include "QConnectionManager.h"
#include "QDealerData.h"
#include "QKov.h"
#include "RetiredViews.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Height of both the top and the bottom band.
constexpr int kBandHeight = 120;
// Below this size in either dimension, both bands are hidden and the list area takes the whole
// view.
constexpr int kSmallestWithBands = 700;
// Size of one profile tile. updateLayout uses it to size the list for a square grid of tiles.
constexpr int kTileWidth = 310;
constexpr int kTileHeight = 160;

QFont lightFont(int points)
{
    QFont font;
    font.setFamily(QStringLiteral("Segoe UI Light"));
    font.setPointSize(points);
    return font;
}

QFont pointFont(int points)
{
    QFont font;
    font.setPointSize(points);
    return font;
}

} // namespace

QConnectionView::QConnectionView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("connectView"));
    buildForm();
    // buildForm creates m_list, so it has to run before init.
    m_list->init(kov);

    if (DealerDataInterface* dealers = kov ? kov->dealers() : nullptr) {
        m_connectCompany->setText(dealers->name());
        m_connectApplication->setText(dealers->longName());
        m_logo->setPixmap(dealers->logo());
    }
    // Decided once: a window that goes full screen later keeps it hidden.
    m_connectExitButton->setVisible(window()->isFullScreen());

    connect(m_connectExitButton, &QToolButton::clicked, this, &QConnectionView::exit);
    connect(m_list, &QConnectionListWidget::connectAddress, this, &QConnectionView::connectAddress);
    connect(m_list, &QConnectionListWidget::addressAdded, this, &QConnectionView::addressAdded);
    connect(m_list, &QConnectionListWidget::contentChanged, this, &QConnectionView::updateLayout);

    // The timer id is not stored, and timerEvent treats every timer as a clock tick. The direct
    // call fills the labels at once instead of after the first second.
    startTimer(1000);
    updateClock();
}

void QConnectionView::buildForm()
{
    // The fixed geometries below are only starting values. updateLayout later overwrites the
    // bands, the exit button, the background and the list.
    resize(1090, 742);

    m_connectTop = new QWidget(this);
    m_connectTop->setObjectName(QStringLiteral("connectTop"));
    m_connectTop->setGeometry(9, 9, 961, 121);
    m_connectTop->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_connectTop->setMinimumHeight(50);
    m_connectTop->setMaximumHeight(200);

    m_connectApplication = new QLabel(m_connectTop);
    m_connectApplication->setObjectName(QStringLiteral("connectApplication"));
    m_connectApplication->setGeometry(140, 80, 561, 21);
    m_connectApplication->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_connectApplication->setFont(pointFont(12));
    m_connectApplication->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    m_connectCompany = new QLabel(m_connectTop);
    m_connectCompany->setObjectName(QStringLiteral("connectCompany"));
    m_connectCompany->setGeometry(140, 20, 871, 71);
    m_connectCompany->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_connectCompany->setFont(pointFont(48));
    m_connectCompany->setTextFormat(Qt::AutoText);
    m_connectCompany->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    m_connectExitButton = new QToolButton(m_connectTop);
    m_connectExitButton->setObjectName(QStringLiteral("connectExitButton"));
    m_connectExitButton->setGeometry(860, 10, 101, 101);
    m_connectExitButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_connectExitButton->setFont(lightFont(12));
    m_connectExitButton->setIcon(QIcon(QStringLiteral(":/icons/power_off_light.png")));
    m_connectExitButton->setIconSize(QSize(64, 64));
    m_connectExitButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_connectExitButton->setAutoRaise(true);

    m_logo = new QLabel(m_connectTop);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setGeometry(30, 20, 81, 81);
    m_logo->setFrameShape(QFrame::Box);
    m_logo->setScaledContents(true);

    m_connectBottom = new QWidget(this);
    m_connectBottom->setObjectName(QStringLiteral("connectBottom"));
    m_connectBottom->setGeometry(9, 613, 1072, 120);
    m_connectBottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The bottom band's height is fixed to the band constant, and updateLayout measures the list
    // area against it.
    m_connectBottom->setFixedHeight(kBandHeight);
    auto* horizontalLayout = new QHBoxLayout(m_connectBottom);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addItem(new QSpacerItem(386, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* clock = new QWidget(m_connectBottom);
    clock->setObjectName(QStringLiteral("connectClock"));
    clock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    clock->setMinimumWidth(350);
    auto* clockLayout = new QVBoxLayout(clock);
    clockLayout->setSpacing(5);
    clockLayout->setContentsMargins(-1, 20, -1, 10);
    m_connectTime = new QLabel(clock);
    m_connectTime->setObjectName(QStringLiteral("connectTime"));
    m_connectTime->setFont(lightFont(48));
    m_connectTime->setAlignment(Qt::AlignCenter);
    m_connectDate = new QLabel(clock);
    m_connectDate->setObjectName(QStringLiteral("connectDate"));
    m_connectDate->setFont(lightFont(18));
    m_connectDate->setAlignment(Qt::AlignCenter);
    clockLayout->addWidget(m_connectTime);
    clockLayout->addWidget(m_connectDate);
    horizontalLayout->addWidget(clock);
    horizontalLayout->addItem(new QSpacerItem(385, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_connectBackground = new QWidget(this);
    m_connectBackground->setObjectName(QStringLiteral("connectBackground"));
    m_connectBackground->setGeometry(110, 160, 821, 401);
    m_list = new QConnectionListWidget(m_connectBackground);
    m_list->setGeometry(90, 90, 256, 192);
}

// When RetiredViews::holdDeferredDelete claims the event, it is swallowed here and QViewWidget
// never sees it. All other events take the normal path.
bool QConnectionView::event(QEvent* event)
{
    if (RetiredViews::holdDeferredDelete(this, event))
        return true;
    return QViewWidget::event(event);
}

void QConnectionView::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event)
    updateClock();
}

void QConnectionView::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_connectDate->setText(now.date().toString(QStringLiteral("dddd, d MMMM yyyy")));
    m_connectTime->setText(now.time().toString(Qt::TextDate));
}

void QConnectionView::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    updateLayout();
}

// Top and bottom bands span the full width, and the exit button becomes a square at the right end
// of the top band, its side about the band's height. Band geometry is set even when the bands end
// up hidden.
void QConnectionView::updateLayout()
{
    QRect r = rect();
    QRect top = r;
    top.setBottom(r.top() + kBandHeight);
    QRect bottom = r;
    bottom.setTop(r.bottom() - kBandHeight);
    m_connectTop->setGeometry(top);
    m_connectBottom->setGeometry(bottom);
    QRect exitRect = m_connectTop->rect();
    exitRect.setLeft(exitRect.right() - exitRect.height());
    m_connectExitButton->setGeometry(exitRect);

    // Both dimensions must reach the threshold. At 1000 by 650 the bands are hidden and the
    // background fills the whole view.
    const bool bands = width() >= kSmallestWithBands && height() >= kSmallestWithBands;
    m_connectTop->setVisible(bands);
    m_connectBottom->setVisible(bands);
    if (bands) {
        r.setTop(r.top() + m_connectTop->height());
        r.setBottom(r.bottom() - m_connectBottom->height());
    }
    m_connectBackground->setGeometry(r);

    // n is the side of a square grid that can hold every profile. With 5 profiles, sqrt(5) is
    // 2.24, which rounds up to 3, giving a list of 3*310+20 = 950 by 3*160+40 = 520. With 0
    // profiles, qMax raises n to 1.
    const int n = qMax(1, int(std::ceil(std::sqrt(double(m_list->count())))));
    QRect listRect(0, 0, n * kTileWidth + 20, n * kTileHeight + 40);
    const QRect area(0, 0, r.width(), r.height());
    // The list is centred in the background's own coordinates and clipped to it, so on a small
    // window it never spills out.
    listRect.moveCenter(area.center());
    m_list->setGeometry(listRect.intersected(area));
}

// A valid address goes straight to the queue. An invalid one opens the editor in its non-edit mode
// with the address pre-filled.
void QConnectionView::connectAddress(const QConnectionAddress& address)
{
    if (address.isValid()) {
        queueConnect(address);
        return;
    }
    // The completed profile serves this connection only: the book keeps the
    // profile as it was, and the typed password is never stored.
    QConnectionEditWidget editor(this);
    editor.setEditMode(false);
    editor.setAddress(address);
    const LoopGuard loop(this, &editor);
    // ownerAlive checks that the view survived the editor's nested loop. Only then is the edited
    // address queued.
    if (editor.exec() == QDialog::Accepted && loop.ownerAlive())
        queueConnect(editor.address());
}

// The single-shot timer uses this view as its context, so it is dropped if the view is deleted
// before the event loop runs it. The address is read when the timer fires, not when it is queued.
void QConnectionView::queueConnect(const QConnectionAddress& address)
{
    m_pendingAddress = address;
    QTimer::singleShot(0, this, &QConnectionView::queuedConnect);
}

void QConnectionView::addressAdded(const QConnectionAddress& address)
{
    // The profile is marked as new before connectAddress is called, so the flag is already set
    // when the queued connect runs.
    if (QConnectionManager* connection = m_kov ? m_kov->connection() : nullptr)
        connection->markNewProfile();
    connectAddress(address);
}

// A default, invalid pending address connects nothing. Calling the slot before any queueConnect
// therefore has no effect.
void QConnectionView::queuedConnect()
{
    QConnectionManager* connection = m_kov ? m_kov->connection() : nullptr;
    if (connection && m_pendingAddress.isValid())
        connection->connectAddress(m_pendingAddress);
}

void QConnectionView::exit()
{
    // A missing admin manager or a refused login ends the request silently.
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    if (!admin || !admin->requestLogin(this))
        return;
    // isClosing and closeApplication are only available on the concrete QKov. A root of any other
    // type, or one that is already closing, gets no question.
    auto* root = dynamic_cast<QKov*>(m_kov);
    if (!root || root->isClosing())
        return;
    // The box has no parent and carries a stay-on-top flag, so it shows above a full-screen
    // window.
    QMessageBox box(QMessageBox::Question, tr("KOV"), tr("Close the application?"),
                    QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::WindowStaysOnTopHint);
    const LoopGuard loop(this, &box);
    // The application is closed only after an Ok answer, and only if the view still exists once
    // the box's loop has returned.
    if (box.exec() == QMessageBox::Ok && loop.ownerAlive())
        root->closeApplication();
}
