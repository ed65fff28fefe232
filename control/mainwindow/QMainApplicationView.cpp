/*
 * A framed window that registers itself by name with the window manager and hosts one view chosen
 * by the connection state. When connected it hosts the main view; while connecting or
 * disconnecting it hosts a matching status view. Each connection change rebuilds the hosted view
 * from the window's context and its local and global settings. The old view is handed to
 * RetiredViews rather than deleted. Activation of this window and changes of the manager's current
 * window are kept in step both ways.
 */
#include "QMainApplicationView.h"

#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QConnectionManager.h"
#include "QMainViewWidget.h"
#include "QSettingsLoadScope.h"
#include "QViewManager.h"
#include "QWindowManager.h"
#include "RetiredViews.h"
#include "SettingsManagerInterface.h"

#include <QEvent>
#include <QRegion>
#include <QResizeEvent>

QMainApplicationView::QMainApplicationView(QWidget* parent, KovInterface* kov, int windowNumber, const QString& name)
    : QFrame(parent)
    , m_kov(kov)
    , m_name(name)
    , m_retired(new RetiredViews(this))
{
    setObjectName(QStringLiteral("MainApplicationWindow"));
    // Remembered so that it can be applied again to the main view made after each reconnect.
    m_autoShowPanels = true;
    // The settings group is "window" followed by the window name; it is shared by the local
    // settings and the per-connection global settings.
    m_settingsGroup = QStringLiteral("window") + name;

    if (SettingsManagerInterface* settings = kov ? kov->settingsManager() : nullptr) {
        m_localSettings = settings->localSettings(m_settingsGroup);
        // Reparenting makes the frame own the local settings, so they are deleted along with it.
        if (m_localSettings)
            m_localSettings->setParent(this);
    }

    m_context.setWindow(name);
    m_context.setWindowNumber(windowNumber);
    // A window's own context is live with player 0; its hash is what the window manager registers
    // and what every hosted view receives.
    m_context.setArchiveMode(0);
    m_context.setArchiveNumber(0);

    if (WindowManagerInterface* windows = kov ? kov->windowManager() : nullptr)
        windows->addWindow(name, m_context.toHash(), this);

    if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
        connect(connection, QOverload<ConnectionState>::of(&QConnectionManager::connectionStateChanged), this,
                &QMainApplicationView::onConnectionStateChanged);
    if (QWindowManager* windows = kov ? kov->windows() : nullptr)
        connect(windows, &QWindowManager::currentWindowChanged, this, &QMainApplicationView::activateCurrentWindow);
}

QMainApplicationView::~QMainApplicationView()
{
    // The window leaves the manager's list before its view is torn down.
    if (WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr)
        windows->removeWindow(m_name);
    // The hosted view saves into the settings objects as it goes: it goes
    // before them.
    delete m_view;
    m_view = nullptr;
}

QMainViewWidget* QMainApplicationView::mainView() const
{
    return qobject_cast<QMainViewWidget*>(m_view);
}

QStringList QMainApplicationView::tabList()
{
    QMainViewWidget* view = mainView();
    return view ? view->tabTitles() : QStringList();
}

void QMainApplicationView::setCurrTab(int tab)
{
    if (QMainViewWidget* view = mainView())
        view->setCurrentTab(tab);
}

int QMainApplicationView::currTab()
{
    QMainViewWidget* view = mainView();
    return view ? view->currentTab() : -1;
}

void QMainApplicationView::setAutoShowPanels(bool enable)
{
    m_autoShowPanels = enable;
    if (QMainViewWidget* view = mainView())
        view->setAutoShowPanels(enable);
}

void QMainApplicationView::onConnectionStateChanged()
{
    updateView();
    QConnectionManager* connection = m_kov ? m_kov->connection() : nullptr;
    if (connection && connection->isConnected())
        setAutoShowPanels(m_autoShowPanels);
}

void QMainApplicationView::updateView()
{
    // The old view is hidden now but kept, so that it can be retired after the new one is shown.
    QWidget* old = m_view;
    if (old)
        old->hide();
    m_view = nullptr;
    // Global settings exist only while connected; they are dropped on every rebuild and fetched
    // anew below.
    delete m_globalSettings;
    m_globalSettings = nullptr;

    QConnectionManager* connection = m_kov ? m_kov->connection() : nullptr;
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    SettingsManagerInterface* settings = m_kov ? m_kov->settingsManager() : nullptr;
    if (connection && views) {
        const QVariantHash context = m_context.toHash();
        if (connection->isConnected()) {
            if (settings) {
                m_globalSettings = settings->globalSettings(m_settingsGroup);
                if (m_globalSettings)
                    m_globalSettings->setParent(this);
            }
            const QString name = QStringLiteral("MainView");
            // The window and all it holds are made from their stored state:
            // their files are written once, when all of it stands.
            const QSettingsLoadScope loading;
            m_view = views->createView(this, name, m_localSettings ? m_localSettings->child(name) : nullptr,
                                       m_globalSettings ? m_globalSettings->child(name) : nullptr, context);
        } else {
            QString name;
            // Any state other than Connecting or Disconnecting leaves the frame without a hosted
            // view.
            switch (static_cast<ConnectionState>(connection->state())) {
            case ConnectionState::Connecting:
                name = QStringLiteral("ConnectionBeginView");
                break;
            case ConnectionState::Disconnecting:
                name = QStringLiteral("ConnectionEndView");
                break;
            default:
                break;
            }
            if (!name.isEmpty())
                m_view = views->createView(this, name, m_localSettings ? m_localSettings->child(name) : nullptr,
                                           nullptr, context);
        }
    }
    if (m_view) {
        // The view fills the area inside the frame; resizeEvent keeps it that way.
        m_view->setGeometry(contentsRect());
        m_view->show();
        m_view->repaint();
    }
    // The old view may be running a menu, a drag or a dialog of its own
    // further up the stack (the connection can end from inside one).
    m_retired->retire(old);
}

bool QMainApplicationView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
        // Whichever of these events leaves the window active, the frame becomes the manager's
        // current window, but only when it is not already current.
        if (isActiveWindow()) {
            WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
            if (windows && windows->current() != m_name)
                windows->setCurrent(m_name);
        }
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void QMainApplicationView::activateCurrentWindow(const QString& windowName)
{
    // Only the named window raises itself, and only when it is not already active.
    if (!isActiveWindow() && windowName == m_name)
        activateWindow();
    // Repaints just the band between frameRect and contentsRect, leaving the hosted view that
    // covers the contents untouched.
    update(QRegion(frameRect()).subtracted(QRegion(contentsRect())));
}

void QMainApplicationView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(contentsRect());
}
