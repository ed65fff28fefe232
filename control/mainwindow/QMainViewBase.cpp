/*
 * Lays out a central grid view from the view manager and three QMainViewPanel children along the
 * left, right and bottom edges, recomputing every geometry on resize and whenever a panel docks or
 * changes size. Pointer moves and presses reported by the QKov root drive the undocked panels. A
 * move near an edge slides the matching panel in when auto-show is on. A move outside a shown
 * panel schedules a delayed check that slides it out if the pointer is still away, and a press in
 * the grid outside every panel sends all three out at once. With auto-show off, edge buttons
 * replace the edge zones and narrow the grid by their width.
 */
#include "QMainViewBase.h"

#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QAdminManager.h"
#include "QKov.h"
#include "QMainViewPanel.h"
#include "QViewManager.h"

#include <QCursor>
#include <QDialog>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// How long the pointer may stay away from a shown panel before it goes.
const int HideDelay = 500;
// How far around a panel or beyond an edge the pointer still counts.
const int Slack = 3;

// The widget or one of its ancestors is a T.
template <class T>
bool withinA(QWidget* widget)
{
    // Walks up the parent chain to the top-level widget; a null widget yields false.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<T*>(w))
            return true;
    return false;
}

// The header of the tabbed main view has its own hover logic.
bool withinHeader(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->inherits("QMainViewHeader"))
            return true;
    return false;
}

// Nine tenths of the view's extent, truncated, caps the panel's limit.
int cappedExtent(int limit, int viewExtent)
{
    // Example: a panel limit of 700 in a view 500 wide gives min(700, 500*9/10) = 450; a negative
    // extent counts as 0, so the result is 0.
    return qMin(limit, qMax(0, viewExtent) * 9 / 10);
}

} // namespace

QMainViewBase::QMainViewBase(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                             GlobalSettingsInterface* global, const QVariantHash& context, int archiveMode,
                             QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    // Set before the grid and panels are created, because each of them takes a copy of
    // m_context.toHash() at construction.
    m_context.setArchiveMode(archiveMode);

    // Without a view manager m_central stays null; the grid geometry and the press handler then
    // skip the grid.
    if (QViewManager* views = m_kov ? m_kov->views() : nullptr) {
        m_central = views->createView(this, QStringLiteral("WindowMainView"),
                                      m_localSettings ? m_localSettings->child(QStringLiteral("central")) : nullptr,
                                      m_globalSettings ? m_globalSettings->child(QStringLiteral("central")) : nullptr,
                                      m_context.toHash());
    }

    // The buttons start hidden because auto-show is on by default; only setAutoShowPanels(false)
    // shows them.
    m_leftButton = makeEdgeButton("LeftPanelButton", Qt::RightArrow);
    m_rightButton = makeEdgeButton("RightPanelButton", Qt::LeftArrow);
    m_bottomButton = makeEdgeButton("BottomPanelButton", Qt::UpArrow);
    connect(m_leftButton, &QToolButton::released, this, &QMainViewBase::showLeftPanel);
    connect(m_rightButton, &QToolButton::released, this, &QMainViewBase::showRightPanel);
    connect(m_bottomButton, &QToolButton::released, this, &QMainViewBase::showBottomPanel);

    // Created after the buttons, the panels lie above them in the sibling stacking order.
    m_leftPanel = makePanel("left", "leftPanel");
    m_rightPanel = makePanel("right", "rightPanel");
    m_bottomPanel = makePanel("bottom", "bottomPanel");

    // Only a QKov root delivers pointer moves and presses; with any other KovInterface the panels
    // move only through their buttons.
    if (auto* root = dynamic_cast<QKov*>(m_kov)) {
        connect(root, &QKov::mouseMoved, this, &QMainViewBase::onMouseMoved);
        connect(root, &QKov::mousePressed, this, &QMainViewBase::onMousePressed);
        connect(root, &QKov::mouseDragMoved, this, &QMainViewBase::onMouseDragMoved);
    }
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QMainViewBase::onAdminloginChanged);

    // Places everything once for the starting size; resizes and panel signals repeat this later.
    updateWidgetsGeometry();
}

QMainViewBase::~QMainViewBase() = default;

QToolButton* QMainViewBase::makeEdgeButton(const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setAutoFillBackground(true);
    button->setArrowType(arrow);
    button->hide();
    return button;
}

QMainViewPanel* QMainViewBase::makePanel(const char* side, const char* group)
{
    const QString name = QLatin1String(group);
    auto* panel = new QMainViewPanel(m_kov, QStringLiteral("MainViewPanel.") + QLatin1String(side),
                                     m_localSettings ? m_localSettings->child(name) : nullptr,
                                     m_globalSettings ? m_globalSettings->child(name) : nullptr, m_context.toHash(),
                                     this);
    connect(panel, &QMainViewPanel::dockedChanged, this, &QMainViewBase::updateWidgetsGeometry);
    connect(panel, &QMainViewPanel::sizeChanged, this, &QMainViewBase::updateWidgetsGeometry);
    return panel;
}

void QMainViewBase::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    updateWidgetsGeometry();
}

int QMainViewBase::leftPanelWidth()
{
    // The panel's own maximum (250 small, 700 large, set by the panel) is capped at nine tenths of
    // the view.
    return cappedExtent(m_leftPanel->maximumWidth(), width());
}

int QMainViewBase::rightPanelWidth()
{
    return cappedExtent(m_rightPanel->maximumWidth(), width());
}

int QMainViewBase::bottomPanelHeight()
{
    return cappedExtent(m_bottomPanel->maximumHeight(), height());
}

int QMainViewBase::dockedBottomHeight()
{
    return m_bottomPanel->isDocked() ? bottomPanelHeight() : 0;
}

bool QMainViewBase::isLoggedIn() const
{
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

bool QMainViewBase::isButtonOffered(QMainViewPanel* panel) const
{
    return !panel->isEmpty() || isLoggedIn();
}

void QMainViewBase::showOfferedButtons()
{
    m_leftButton->setVisible(isButtonOffered(m_leftPanel));
    m_rightButton->setVisible(isButtonOffered(m_rightPanel));
    m_bottomButton->setVisible(isButtonOffered(m_bottomPanel));
}

QPoint QMainViewBase::hiddenLeft()
{
    // The panel's whole width lies left of x 0, so its right edge meets the view's left edge.
    return QPoint(-leftPanelWidth(), 0);
}

QPoint QMainViewBase::hiddenRight()
{
    // Just beyond the right edge, whatever the panel's width.
    return QPoint(width(), 0);
}

QPoint QMainViewBase::hiddenBottom()
{
    // Just below the bottom edge.
    return QPoint(0, height());
}

// The view's own corner is the origin: its panels and grid are its children,
// wherever the view itself stands in its parent.
void QMainViewBase::updateWidgetsGeometry()
{
    // Panels first, then buttons, then the grid, whose room depends on the panels' docked state.
    updatePanelsGeometry();
    updateButtonsGeometry();
    updateCentralWidgetGeometry();
}

void QMainViewBase::updatePanelsGeometry()
{
    const int lw = leftPanelWidth();
    const int rw = rightPanelWidth();
    const int bh = bottomPanelHeight();
    const int s = dockedBottomHeight();
    // Example: a 1000 x 600 view with a small docked bottom panel gives s = 250, so the left panel
    // is 250 x 350 at x 0 when shown or at x -250 when out, and the right panel stands at x 750 or
    // 1000. The bottom panel always spans the full width, at y 350 or 600.
    m_leftPanel->setPanelGeometry(m_leftPanel->isSlidOut() ? -lw : 0, 0, lw, height() - s);
    m_rightPanel->setPanelGeometry(m_rightPanel->isSlidOut() ? width() : width() - rw, 0, rw, height() - s);
    m_bottomPanel->setPanelGeometry(0, m_bottomPanel->isSlidOut() ? height() : height() - bh, width(), bh);
}

void QMainViewBase::updateButtonsGeometry()
{
    // The buttons span the full height or width and overlap each other at the bottom corners; they
    // are placed even while hidden.
    m_leftButton->setGeometry(0, 0, m_buttonSize, height());
    m_rightButton->setGeometry(width() - m_buttonSize, 0, m_buttonSize, height());
    m_bottomButton->setGeometry(0, height() - m_buttonSize, width(), m_buttonSize);
}

void QMainViewBase::updateCentralWidgetGeometry()
{
    if (!m_central)
        return;
    int left = 0;
    int w = width();
    int h = height();
    if (m_leftPanel->isDocked()) {
        left += leftPanelWidth();
        w -= leftPanelWidth();
    }
    if (m_rightPanel->isDocked())
        w -= rightPanelWidth();
    if (m_bottomPanel->isDocked())
        h -= bottomPanelHeight();
    // With auto-show off, each undocked panel whose button is offered reserves its button strip.
    // Example: width 1000, left panel docked at 250, right panel undocked and offered, button 16:
    // left = 250 and w = 1000 - 250 - 16 = 734.
    if (!m_autoShow) {
        if (!m_leftPanel->isDocked() && isButtonOffered(m_leftPanel)) {
            left += m_buttonSize;
            w -= m_buttonSize;
        }
        if (!m_rightPanel->isDocked() && isButtonOffered(m_rightPanel))
            w -= m_buttonSize;
        if (!m_bottomPanel->isDocked() && isButtonOffered(m_bottomPanel))
            h -= m_buttonSize;
    }
    m_central->setGeometry(left, 0, w, h);
}

void QMainViewBase::setAutoShowPanels(bool autoShow)
{
    // A repeated call changes nothing; switching to auto-show hides all three buttons and leaves
    // the edge zones to reveal the panels.
    if (autoShow == m_autoShow)
        return;
    m_autoShow = autoShow;
    if (autoShow) {
        m_leftButton->hide();
        m_rightButton->hide();
        m_bottomButton->hide();
    } else {
        showOfferedButtons();
    }
    updateWidgetsGeometry();
}

void QMainViewBase::onAdminloginChanged(bool logged)
{
    // In auto-show the buttons stay hidden, so a login change has nothing to redo here.
    if (m_autoShow)
        return;
    Q_UNUSED(logged)
    // Logged in every button is offered; logged out, those of panels with
    // items stay.
    showOfferedButtons();
    updateWidgetsGeometry();
}

void QMainViewBase::showLeftPanel()
{
    // The targets match the shown positions used by updatePanelsGeometry.
    m_leftPanel->slideIn(QPoint(0, 0));
}

void QMainViewBase::showRightPanel()
{
    m_rightPanel->slideIn(QPoint(width() - rightPanelWidth(), 0));
}

void QMainViewBase::showBottomPanel()
{
    m_bottomPanel->slideIn(QPoint(0, height() - bottomPanelHeight()));
}

void QMainViewBase::checkIfShowLeftPanel()
{
    // Only a panel that is fully out is considered. Example: a view at global (100, 50), 600 high,
    // with no docked bottom panel gives a zone at (97, 47) of 11 x 606, so pointer x from 97 to
    // 107 reveals the panel.
    if (!m_leftPanel->isSlidOut())
        return;
    const QRect zone(mapToGlobal(QPoint(-Slack, -Slack)),
                     QSize(m_edgeZone + Slack, height() - dockedBottomHeight() + 2 * Slack));
    if (zone.contains(QCursor::pos()))
        showLeftPanel();
}

void QMainViewBase::checkIfShowRightPanel()
{
    if (!m_rightPanel->isSlidOut())
        return;
    // The zone starts m_edgeZone inside the right edge and reaches Slack beyond it.
    const QRect zone(mapToGlobal(QPoint(width() - m_edgeZone, -Slack)),
                     QSize(m_edgeZone + Slack, height() - dockedBottomHeight() + 2 * Slack));
    if (zone.contains(QCursor::pos()))
        showRightPanel();
}

void QMainViewBase::checkIfShowBottomPanel()
{
    if (!m_bottomPanel->isSlidOut())
        return;
    // A full-width strip along the bottom edge, reaching Slack beyond each side and below.
    const QRect zone(mapToGlobal(QPoint(-Slack, height() - m_edgeZone)),
                     QSize(width() + 2 * Slack, m_edgeZone + Slack));
    if (zone.contains(QCursor::pos()))
        showBottomPanel();
}

void QMainViewBase::hideIfCursorLeft(QMainViewPanel* panel, const QRect& keep, const QPoint& target)
{
    // Docked panels and panels already out are left alone; a panel still in its hide animation is
    // not out yet and reaches slideOut, which then returns because that animation runs.
    if (panel->isSlidOut() || panel->isDocked())
        return;
    if (!keep.contains(QCursor::pos()))
        panel->slideOut(target, false);
}

void QMainViewBase::checkIfHideLeftPanel()
{
    // The kept area reaches Slack beyond the outer side and both flanks, but not past the inner
    // side that faces the grid; the pointer is read when the delayed check runs, not at the move.
    const QRect frame = m_leftPanel->frameGeometry();
    hideIfCursorLeft(m_leftPanel,
                     QRect(mapToGlobal(frame.topLeft()) + QPoint(-Slack, -Slack),
                           frame.size() + QSize(Slack, 2 * Slack)),
                     hiddenLeft());
}

void QMainViewBase::checkIfHideRightPanel()
{
    const QRect frame = m_rightPanel->frameGeometry();
    hideIfCursorLeft(m_rightPanel,
                     QRect(mapToGlobal(frame.topLeft()) + QPoint(0, -Slack), frame.size() + QSize(Slack, 2 * Slack)),
                     hiddenRight());
}

void QMainViewBase::checkIfHideBottomPanel()
{
    const QRect frame = m_bottomPanel->frameGeometry();
    hideIfCursorLeft(m_bottomPanel,
                     QRect(mapToGlobal(frame.topLeft()) + QPoint(-Slack, 0), frame.size() + QSize(2 * Slack, Slack)),
                     hiddenBottom());
}

void QMainViewBase::onMouseMoved(QWidget* widget, QMouseEvent* e)
{
    // Moves with a button held are ignored here; drags arrive through onMouseDragMoved.
    if (!isVisible() || e->buttons() != Qt::NoButton)
        return;
    // A pointer over a menu or dialog neither hides nor reveals panels, even when that popup lies
    // over one.
    if (withinA<QMenu>(widget) || withinA<QDialog>(widget))
        return;
    onMouseEvent(widget, e->pos());
}

void QMainViewBase::onMouseDragMoved(QWidget* widget, QDragMoveEvent* e)
{
    if (!isVisible() || withinA<QMenu>(widget) || withinA<QDialog>(widget))
        return;
    onMouseEvent(widget, e->pos());
}

void QMainViewBase::onMouseEvent(QWidget* widget, const QPoint& p)
{
    if (!widget)
        return;
    // Maps the point from the reporting widget's coordinates into this view's own.
    const QPoint q = mapFromGlobal(widget->mapToGlobal(p));
    // Each move outside a shown panel schedules another check, so several may be pending; all but
    // the first find the panel already sliding or out.
    if (!m_leftPanel->isSlidOut() && !m_leftPanel->frameGeometry().contains(q))
        QTimer::singleShot(HideDelay, this, &QMainViewBase::checkIfHideLeftPanel);
    if (!m_rightPanel->isSlidOut() && !m_rightPanel->frameGeometry().contains(q))
        QTimer::singleShot(HideDelay, this, &QMainViewBase::checkIfHideRightPanel);
    if (!m_bottomPanel->isSlidOut() && !m_bottomPanel->frameGeometry().contains(q))
        QTimer::singleShot(HideDelay, this, &QMainViewBase::checkIfHideBottomPanel);

    // Revealing is skipped over a panel, over the main view's header, in another top-level window,
    // or with auto-show off; the hide checks above still run.
    if (withinA<QMainViewPanel>(widget) || withinHeader(widget) || widget->window() != window() || !m_autoShow)
        return;
    checkIfShowLeftPanel();
    checkIfShowRightPanel();
    checkIfShowBottomPanel();
}

void QMainViewBase::onMousePressed(QWidget* widget, QMouseEvent* e)
{
    if (!isVisible() || !widget || !m_central)
        return;
    const QPoint q = mapFromGlobal(widget->mapToGlobal(e->pos()));
    // A press outside the grid, or on a panel lying over it, leaves every panel as it is.
    if (!m_central->frameGeometry().contains(q))
        return;
    for (QMainViewPanel* panel : {m_leftPanel, m_rightPanel, m_bottomPanel})
        if (panel->frameGeometry().contains(q))
            return;
    // Every undocked panel jumps out at once without animation; slideOut ignores docked ones.
    m_leftPanel->slideOut(hiddenLeft(), true);
    m_rightPanel->slideOut(hiddenRight(), true);
    m_bottomPanel->slideOut(hiddenBottom(), true);
}
