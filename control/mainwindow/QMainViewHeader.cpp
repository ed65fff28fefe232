/*
 * Builds the header row of logo, tab bar, tool area and toolbar in a horizontal layout, and slides
 * the whole frame vertically with two position animations between y 0 and minus its height. The
 * slid-out flag changes only when an animation finishes. Docking stops both animations and counts
 * the header as shown. Whether tabs can be moved follows the admin manager's login state.
 */
#include "QMainViewHeader.h"

#include "DealerDataInterface.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QAdminManager.h"
#include "QMainViewTabBar.h"
#include "QMainViewToolBar.h"
#include "QToolAreaView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

const int SlideDuration = 300;
// The logo leaves this much of the header's height free.
const int LogoInset = 6;

QPropertyAnimation* slideAnimation(QWidget* header)
{
    auto* animation = new QPropertyAnimation(header, "pos", header);
    animation->setDuration(SlideDuration);
    return animation;
}

} // namespace

QMainViewHeader::QMainViewHeader(KovInterface* kov, LocalSettingsInterface* local, GlobalSettingsInterface* global,
                                 const QVariantHash& context, QWidget* parent)
    : QFrame(parent)
    , m_kov(kov)
    , m_admin(kov ? kov->admin() : nullptr)
{
    setObjectName(QStringLiteral("MainViewHeader"));
    // Reparented so the header owns both settings objects and they go with it.
    if (local)
        local->setParent(this);
    if (global)
        global->setParent(this);

    // m_height (54) caps the header; with LogoInset the logo is 48 high.
    setMaximumHeight(m_height);
    setAutoFillBackground(true);

    m_showAnimation = slideAnimation(this);
    connect(m_showAnimation, &QPropertyAnimation::finished, this, &QMainViewHeader::onShowFinished);
    m_hideAnimation = slideAnimation(this);
    connect(m_hideAnimation, &QPropertyAnimation::finished, this, &QMainViewHeader::onHideFinished);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("MainViewLogo"));
    m_logo->setMargin(0);
    // Centred at its own height: the layout would otherwise stretch it to
    // the header's full height.
    m_logo->setFixedHeight(m_height - LogoInset);
    if (DealerDataInterface* dealer = kov ? kov->dealerData() : nullptr) {
        const QPixmap logo = dealer->logo();
        if (!logo.isNull())
            m_logo->setPixmap(logo.scaledToHeight(m_height - LogoInset, Qt::SmoothTransformation));
    }
    m_layout->addWidget(m_logo, 0, Qt::AlignVCenter);

    m_tabBar = new QMainViewTabBar(this);
    m_layout->addWidget(m_tabBar, 0);

    m_toolArea = new QToolAreaView(kov, QStringLiteral("ToolArea"),
                                   local ? local->child(QStringLiteral("UsrToolBar")) : nullptr,
                                   global ? global->child(QStringLiteral("UsrToolBar")) : nullptr, context, this);
    // One grid step high, with no minimum width until the first resize sets one.
    m_toolArea->setFixedHeight(m_toolArea->gridStep());
    m_toolArea->setMinimumWidth(0);
    m_toolArea->setObjectName(QStringLiteral("UsrToolBar"));
    m_layout->addWidget(m_toolArea, 1);

    m_toolBar = new QMainViewToolBar(kov, context, this);
    // The header's own controls keep their room: with more tabs than fit,
    // the tab bar gives way and scrolls, and the toolbar folds its controls
    // into its overflow only in a header too narrow for them.
    m_toolBar->setSizePolicy(QSizePolicy::Minimum, m_toolBar->sizePolicy().verticalPolicy());
    m_layout->addWidget(m_toolBar, 0);

    updateLoginState();
    if (m_admin)
        connect(m_admin, &QAdminManager::loginChanged, this, &QMainViewHeader::updateLoginState);
}

QMainViewHeader::~QMainViewHeader() = default;

void QMainViewHeader::updateLoginState()
{
    m_tabBar->setMovable(m_admin && m_admin->isLoggedIn());
}

void QMainViewHeader::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Each resize reserves at least four tenths of the width for the tool area; for example 1000
    // gives 400 and 999 gives 399.
    m_toolArea->setMinimumWidth(width() * 4 / 10);
}

void QMainViewHeader::setHeaderGeometry(int x, int y, int width, int height)
{
    setGeometry(x, y, width, height);
}

void QMainViewHeader::setDocked(bool dock)
{
    // The same state again changes nothing and emits no signal.
    if (dock == m_docked)
        return;
    m_docked = dock;
    if (dock) {
        m_hideAnimation->stop();
        m_showAnimation->stop();
        m_slidOut = false;
    }
    // The toolbar's pin icon is refreshed on docking and on undocking alike.
    m_toolBar->updatePinIcon();
    emit dockedChanged();
}

void QMainViewHeader::slideIn()
{
    // m_slidOut turns true only when a hide finishes, so a slide-in during a running hide does
    // nothing.
    if (m_docked || !m_slidOut)
        return;
    m_hideAnimation->stop();
    // A slide-in already running keeps going rather than restarting.
    if (m_showAnimation->state() == QAbstractAnimation::Running)
        return;
    m_showAnimation->setStartValue(pos());
    m_showAnimation->setEndValue(QPoint(x(), 0));
    m_showAnimation->start();
}

void QMainViewHeader::slideOut()
{
    if (m_docked || m_slidOut)
        return;
    // A slide-out during a running show stops it and starts the hide from the current position.
    m_showAnimation->stop();
    if (m_hideAnimation->state() == QAbstractAnimation::Running)
        return;
    m_hideAnimation->setStartValue(pos());
    // x stays the same, so the header ends just above its parent's top edge.
    m_hideAnimation->setEndValue(QPoint(x(), -m_height));
    m_hideAnimation->start();
}

void QMainViewHeader::onShowFinished()
{
    m_slidOut = false;
}

void QMainViewHeader::onHideFinished()
{
    m_slidOut = true;
}
