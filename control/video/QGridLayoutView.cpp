#include "QGridLayoutView.h"

#include "AdminManagerInterface.h"
#include "GlobalSettingsInterface.h"
#include "IconManagerInterface.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminManager.h"
#include "QCoreCallback.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutToolBar.h"
#include "QGridLayoutViewProxy.h"
#include "QItemContextMenu.h"
#include "QKov.h"
#include "QKovTaskScheduler.h"
#include "QVideoDisplay.h"
#include "QVideoRedraw.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "RetiredViews.h"
#include "VideoDisplayFactoryInterface.h"
#include "VideoDisplayInterfaceEx.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

const QString LayoutViewGroupPrefix = QStringLiteral("layoutGroup");
const QString VideoPrefix = QStringLiteral("video.");
const QString PlainText = QStringLiteral("text/plain");
const QString EmptyLayout = QStringLiteral("empty");
const QString MainViewType = QStringLiteral("WindowMainView");
// The display comes a moment after each show, once the window settled.
const int DisplayDelayMsecs = 50;
const int MinimumEntryMsecs = 1000;
// Where the pointer brings up the previous and next buttons while cycling.
const QRect CyclingButtonsArea(0, 20, 80, 28);
const QRect PreviousButtonRect(0, 20, 35, 28);
const QRect NextButtonRect(35, 20, 35, 28);
const QPoint ToolBarOffset(5, 5);

bool isLayoutId(const QString& id)
{
    return id.startsWith(QLatin1String("layout.")) || id.startsWith(QLatin1String("layoutGroup."));
}

} // namespace

QGridLayoutView::QGridLayoutView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QGLWidget(parent), m_kov(kov), m_context(context),
      m_callbacks(std::make_unique<QCoreCallback>(guiTaskQueue(kov))), m_current(name)
{
    setObjectName(QStringLiteral("GridLayoutView"));
    setAcceptDrops(true);
    setAutoBufferSwap(false);
    setMouseTracking(true);
    m_cyclingTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early: each layout stays its full time.
    m_cyclingTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_cyclingTimer, &QTimer::timeout, this, &QGridLayoutView::nextLayout);
    if (local)
        local->setParent(this);
    if (global)
        global->setParent(this);
    if (QAdminManager* admin = kov ? kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QGridLayoutView::setEditMode);
    if (QWindowManager* windows = kov ? kov->windows() : nullptr) {
        if (QWindowState* state = windows->windowState(m_context.window())) {
            connect(state, &QWindowState::currentViewChanged, this, &QGridLayoutView::setGridLayoutSettings,
                    Qt::QueuedConnection);
            setGridLayoutSettings(state->view());
        }
    }
    setEditMode(isLoggedIn());

    IconManagerInterface* icons = kov ? kov->iconManager() : nullptr;
    const auto makeButton = [&](const QString& icon, const QString& toolTip) {
        auto* button = new QPushButton(this);
        // Its own window, so that it lies above the pictures the display
        // draws into this one.
        button->setAttribute(Qt::WA_NativeWindow);
        if (icons)
            button->setIcon(icons->icon(icon, 0));
        button->setToolTip(toolTip);
        button->raise();
        button->hide();
        return button;
    };
    m_previousButton = makeButton(QStringLiteral("left"), tr("Previous layout"));
    m_nextButton = makeButton(QStringLiteral("right"), tr("Next layout"));
    connect(m_previousButton, &QPushButton::pressed, this, &QGridLayoutView::previousLayout);
    connect(m_nextButton, &QPushButton::pressed, this, &QGridLayoutView::nextLayout);

    m_toolBar = new QGridLayoutToolBar(kov, this, m_context.toHash());
    m_toolBar->show();
    m_toolBar->hide();
}

QGridLayoutView::~QGridLayoutView()
{
    destroyDisplay();
}

QGridLayoutViewProxy* QGridLayoutView::proxy(int area) const
{
    return area >= 0 && area < m_proxies.size() ? m_proxies.at(area) : nullptr;
}

int QGridLayoutView::areaAt(const QPoint& pos) const
{
    for (int i = 0; i < m_areaRects.size(); ++i)
        if (m_areaRects.at(i).contains(pos))
            return i;
    return -1;
}

void QGridLayoutView::setGridLayoutSettings(const QString& fullType)
{
    m_previous = m_current;
    m_current = fullType.isEmpty() ? EmptyLayout : fullType;
    QGridLayoutManager* manager = m_kov ? m_kov->layouts() : nullptr;
    if (m_current.startsWith(LayoutViewGroupPrefix)) {
        m_cyclingList = manager ? manager->groupLayouts(m_current) : QList<QPair<QString, int>>();
        m_entryIndex = 0;
        if (m_editMode || m_cyclingList.isEmpty())
            return;
        m_cyclingTimer.stop();
        // The group starts at its first layout, as it is listed.
        showEntry();
        return;
    }
    m_cyclingList.clear();
    m_cyclingTimer.stop();
    m_layoutSettings = manager ? manager->layout(m_current) : nullptr;
    recreateDisplay();
}

void QGridLayoutView::showEntry()
{
    if (m_entryIndex < 0 || m_entryIndex >= m_cyclingList.size())
        return;
    const QPair<QString, int> entry = m_cyclingList.at(m_entryIndex);
    QGridLayoutManager* manager = m_kov ? m_kov->layouts() : nullptr;
    setLayoutSettings(manager ? manager->layout(entry.first) : nullptr);
    const qint64 msecs = qint64(entry.second) * 1000;
    m_cyclingTimer.start(int(qBound(qint64(MinimumEntryMsecs), msecs, qint64(INT_MAX))));
}

void QGridLayoutView::setLayoutSettings(QGridLayoutSettings* settings)
{
    m_layoutSettings = settings;
    recreateDisplay();
}

void QGridLayoutView::recreateDisplay()
{
    if (!m_display)
        return;
    destroyDisplay();
    createDisplay();
}

void QGridLayoutView::nextLayout()
{
    if (m_editMode || m_cyclingList.isEmpty())
        return;
    m_cyclingTimer.stop();
    m_entryIndex = (m_entryIndex + 1) % m_cyclingList.size();
    showEntry();
}

void QGridLayoutView::previousLayout()
{
    if (m_editMode || m_cyclingList.isEmpty())
        return;
    m_cyclingTimer.stop();
    m_entryIndex = (m_entryIndex + m_cyclingList.size() - 1) % m_cyclingList.size();
    showEntry();
}

VideoDisplayFactoryInterface* QGridLayoutView::displayFactory()
{
    auto* root = dynamic_cast<QKov*>(m_kov);
    return root ? root->video() : nullptr;
}

void QGridLayoutView::createDisplay()
{
    if (m_display || !isVisible())
        return;
    VideoDisplayFactoryInterface* factory = displayFactory();
    if (!factory)
        return;
    // The display thread takes the context over.
    doneCurrent();
    m_display = factory->createDisplay(m_kov, 0, m_layoutSettings, this, m_context.toHash());
    if (!m_display)
        return;
    // Both notifications come from the display thread: without the GUI
    // thread's queue they are not taken at all.
    if (m_callbacks->queue()) {
        m_callbacks->connect(m_display->rebuiltNotify(), this, &QGridLayoutView::updateGrid);
        m_callbacks->connect(m_display->geometryNotify(), this, &QGridLayoutView::areaUpdate);
    }
    m_display->setSize(size());
    m_display->start();
}

void QGridLayoutView::destroyDisplay()
{
    m_callbacks->disconnectAll();
    VideoDisplayInterfaceEx* display = m_display;
    m_display = nullptr;
    // A layer of our display may be running a drag of this view further up
    // the stack (a layout switch can come from a queued call meanwhile):
    // the display then outlives the drag.
    if (auto* video = dynamic_cast<QVideoDisplay*>(display))
        video->dispose();
    else
        delete display;
}

void QGridLayoutView::areaUpdate()
{
    if (!m_display)
        return;
    m_areaRects = m_display->areaRects();
    placeProxies();
}

void QGridLayoutView::updateGrid()
{
    deleteProxies();
    if (!m_display)
        return;
    m_areaRects = m_display->areaRects();
    m_proxies = QVector<QGridLayoutViewProxy*>(m_areaRects.size(), nullptr);
    for (int i = 0; i < m_areaRects.size(); ++i) {
        const QString view = m_layoutSettings ? m_layoutSettings->view(i) : QString();
        if (!view.isEmpty() && !view.startsWith(VideoPrefix))
            createProxy(i, view);
    }
    showDeleteButtons(m_editMode);
}

bool QGridLayoutView::createProxy(int area, const QString& view)
{
    if (m_current.isEmpty() || m_current == MainViewType || area < 0 || area >= m_areaRects.size())
        return false;
    removeProxy(area);
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    if (view.isEmpty() || !views || !m_layoutSettings)
        return false;
    auto* proxy = new QGridLayoutViewProxy(m_kov, this, area, false);
    // Its own window, so that it lies above the pictures the display draws
    // into this one.
    proxy->setAttribute(Qt::WA_NativeWindow);
    QWidget* widget = views->createView(proxy, view, m_layoutSettings->areaLocalSettings(area),
                                        m_layoutSettings->areaGlobalSettings(area), m_context.toHash());
    if (!widget) {
        // Just made, and empty: nothing runs in it.
        delete proxy;
        return false;
    }
    proxy->setWidget(widget);
    proxy->setArea(m_areaRects.at(area));
    proxy->lower();
    proxy->show();
    if (m_proxies.size() < m_areaRects.size())
        m_proxies.resize(m_areaRects.size());
    m_proxies[area] = proxy;
    // Queued: the question must not run inside the button's own click,
    // since the rebuild it may cause deletes the proxy with its button.
    connect(proxy, &QGridLayoutViewProxy::closed, this, &QGridLayoutView::removeView, Qt::QueuedConnection);
    return true;
}

void QGridLayoutView::removeProxy(int area)
{
    if (!proxy(area))
        return;
    // Its view may be running a dialog, a question or a drag further up the
    // stack: it waits for that, hidden, and the groups removed below take
    // nothing more from it.
    RetiredViews::release(std::exchange(m_proxies[area], nullptr));
    if (m_layoutSettings) {
        m_layoutSettings->removeAreaLocalSettings(area);
        m_layoutSettings->removeAreaGlobalSettings(area);
    }
}

void QGridLayoutView::deleteProxies()
{
    // A rebuild comes from inside a view's own loop too (a layout group moves
    // on while an e-map's file dialog is open): that view waits for its
    // loop, hidden, while the grid shows the new layout's views at once.
    for (QGridLayoutViewProxy*& proxy : m_proxies)
        RetiredViews::release(std::exchange(proxy, nullptr));
}

void QGridLayoutView::placeProxies()
{
    for (int i = 0; i < m_proxies.size() && i < m_areaRects.size(); ++i)
        if (m_proxies.at(i))
            m_proxies.at(i)->setArea(m_areaRects.at(i));
}

void QGridLayoutView::showDeleteButtons(bool visible)
{
    for (QGridLayoutViewProxy* proxy : qAsConst(m_proxies))
        if (proxy)
            proxy->setDeleteButtonVisible(visible);
}

void QGridLayoutView::setEditMode(bool enabled)
{
    if (enabled == m_editMode)
        return;
    m_editMode = enabled;
    placeProxies();
    showDeleteButtons(enabled);
    if (!enabled)
        unsetCursor();
}

void QGridLayoutView::removeView(int item)
{
    // The manager may drop its layouts while the question is open.
    QPointer<QGridLayoutSettings> layout = m_layoutSettings;
    if (item < 0 || item >= m_proxies.size() || !layout || layout->view(item).isEmpty())
        return;
    QMessageBox question(QMessageBox::Question, tr("KOV"), tr("Are you sure you want to remove this item?"),
                         QMessageBox::Ok | QMessageBox::Cancel);
    question.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    const LoopGuard loop(this, &question);
    if (question.exec() != QMessageBox::Ok || !loop.ownerAlive())
        return;
    // The window may have switched to another layout meanwhile: the answer
    // was about this one.
    if (layout)
        layout->setView(item, QString());
}

bool QGridLayoutView::isLoggedIn() const
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    return admin && admin->isLoggedIn();
}

WindowStateInterface* QGridLayoutView::windowState() const
{
    QWindowManager* windows = m_kov ? m_kov->windows() : nullptr;
    return windows ? windows->windowState(m_context.window()) : nullptr;
}

bool QGridLayoutView::event(QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        mouseMoved(mouse->pos(), mouse->buttons());
    }
    // Only input goes to the display: its layers are objects of their own,
    // and a queued call or timer of this widget run there would run on them.
    if (m_display && QVideoDisplay::isInputEvent(event)) {
        // A layer may run a menu or a drag in which this view is let go.
        QPointer<QGridLayoutView> self(this);
        const bool taken = m_display->event(event);
        if (taken || !self) {
            event->accept();
            return true;
        }
    }
    return QGLWidget::event(event);
}

void QGridLayoutView::mouseMoved(const QPoint& pos, Qt::MouseButtons buttons)
{
    if (m_cyclingTimer.isActive()) {
        const bool over = CyclingButtonsArea.contains(pos);
        if (over) {
            m_previousButton->setGeometry(PreviousButtonRect);
            m_nextButton->setGeometry(NextButtonRect);
        }
        m_previousButton->setVisible(over);
        m_nextButton->setVisible(over);
    }
    if (!m_display || buttons != Qt::NoButton)
        return;
    const int area = areaAt(pos);
    if (area < 0)
        return;
    const QRect popup(m_areaRects.at(area).topLeft() + ToolBarOffset, m_toolBar->size());
    if (popup.contains(pos))
        m_toolBar->popupAt(mapToGlobal(popup.topLeft()));
}

void QGridLayoutView::resizeEvent(QResizeEvent* event)
{
    // Only the display draws, in its own thread: the widget's own resize
    // would make the context current here.
    if (m_display)
        m_display->setSize(event->size());
    placeProxies();
}

void QGridLayoutView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(DisplayDelayMsecs, this, &QGridLayoutView::createDisplay);
}

void QGridLayoutView::hideEvent(QHideEvent* event)
{
    destroyDisplay();
    QWidget::hideEvent(event);
}

void QGridLayoutView::paintEvent(QPaintEvent*)
{
    // Exposed: the display draws its picture anew at its next tick (it
    // leaves the screen alone while nothing it shows changes).
    if (m_display)
        QVideoRedraw::requestFor(m_display->animationClock());
}

void QGridLayoutView::initializeGL()
{
}

void QGridLayoutView::resizeGL(int, int)
{
}

void QGridLayoutView::paintGL()
{
}

void QGridLayoutView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int area = areaAt(event->pos());
    if (area < 0 || !m_layoutSettings)
        return;
    const QString view = m_layoutSettings->view(area);
    WindowStateInterface* state = windowState();
    if (!view.startsWith(VideoPrefix) || !state)
        return;
    // A second double-click on the camera alone goes back to the layout.
    state->setView(m_current == view ? m_previous : view);
}

void QGridLayoutView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_display || !m_layoutSettings)
        return;
    const int area = areaAt(event->pos());
    // The menu runs its own event loop, in which the connection may end and
    // take this view with it: the menu belongs to this call, not to the view,
    // and it closes when the view, its display or its layout goes.
    QMenu menu;
    for (QAction* action : m_display->contextActions(event->pos(), area)) {
        action->setParent(&menu);
        menu.addAction(action);
    }
    menu.addSeparator();
    // The area's own properties, for the administrator only.
    auto* properties =
        new QItemContextMenu(m_layoutSettings->context(area), m_kov, m_layoutSettings->view(area), &menu);
    if (isLoggedIn() && !properties->isEmpty()) {
        menu.addSeparator();
        menu.addMenu(properties);
    }
    const QList<QAction*> entries = menu.actions();
    if (std::all_of(entries.begin(), entries.end(), [](QAction* action) { return action->isSeparator(); }))
        return;
    // The view may show another layout by the time the menu closes, and the
    // choices belong to this one.
    QPointer<QGridLayoutSettings> layout = m_layoutSettings;
    connect(this, &QObject::destroyed, &menu, &QMenu::close);
    if (layout)
        connect(layout, &QObject::destroyed, &menu, &QMenu::close);
    if (auto* display = dynamic_cast<QObject*>(m_display))
        connect(display, &QObject::destroyed, &menu, &QMenu::close);
    const LoopGuard loop(this, &menu);
    menu.exec(event->globalPos());
    if (loop.ownerAlive() && layout && layout == m_layoutSettings)
        layout->setContext(area, properties->contextValues());
}

void QGridLayoutView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(PlainText))
        return;
    const QString text = event->mimeData()->text();
    if (!isLayoutId(text) && !isLoggedIn())
        return;
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    if (views && views->isRegistered(text))
        event->acceptProposedAction();
}

void QGridLayoutView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(PlainText))
        return;
    const int area = areaAt(event->pos());
    if (area < 0)
        return;
    const QString text = event->mimeData()->text();
    if (isLayoutId(text)) {
        if (WindowStateInterface* state = windowState()) {
            state->setView(text);
            event->acceptProposedAction();
        }
        return;
    }
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    if (isLoggedIn() && views && views->isRegistered(text) && m_layoutSettings) {
        m_layoutSettings->setView(area, text);
        event->acceptProposedAction();
    }
}
