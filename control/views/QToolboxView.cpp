/*
 * Builds a palette of four icon-only tabs (layouts, devices, views, actions) whose trees and
 * device box are filled from core managers as item XML and redrawn whole on each refresh. The
 * constructor builds the widgets, restores the floating geometry, embeds a grid layout manager
 * view and fills every list; then it subscribes to device-manager notices through a queued
 * callback, so they run in the GUI thread. List-changing notices are merged by a single-shot timer
 * into one rebuild of the device box, while a channel rename redraws only the tree of the device
 * being shown. Administrator login switches dragging, the tab bar and the server buttons together.
 * Every modal menu, dialog and message box runs under a LoopGuard, and the code touches its
 * members afterwards only while the guard says the toolbox is still alive.
 */
#include "QToolboxView.h"

#include "ActionManagerInterface.h"
#include "GlobalSettingsInterface.h"
#include "IconManagerInterface.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "ItemXml.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "NotifyData.h"
#include "OvraServerList.h"
#include "PluginManagerInterface.h"
#include "QAdminManager.h"
#include "QCoreCallback.h"
#include "QGetIconDialog.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutManagerView.h"
#include "QIfPtr.h"
#include "QTabWidgetEx.h"
#include "QToolboxAddServerDialog.h"
#include "QViewManager.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"

#include <QCursor>
#include <QDomDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// The control's own device id: it is tried first when nothing is chosen, and its item is taken out
// of the device box.
const QString OwnDevice = QStringLiteral("kov");
const QString GeometryKey = QStringLiteral("geometry");
const QString LayoutManagerName = QStringLiteral("GridLayoutManager");
// The plug-in is looked up by this name; when it is missing, the actions list is filled only once,
// at construction.
const char* const ScriptPlugin = "pluginScriptCore";
// Device-manager notices that change the list of devices, and the one that
// renames a channel of a device.
constexpr qint64 DeviceListChanges = 1 | 4 | 8 | 16;
// Only looked at when none of the list-change bits is set.
constexpr qint64 ChannelNameChange = 32;
// The most often the device list is rebuilt while notices keep coming.
constexpr int ToolboxDeviceListRefreshMs = 200;
// Both kinds of channel items of the devices tree.
constexpr int ChannelKinds = 3;
// Views that may be placed in a layout cell or on an e-map.
constexpr int PlaceableFlags = 2;
// Tab indices follow the order of the makePage calls in buildWidgets: layouts 0, devices 1, views
// 2, actions 3.
constexpr int LayoutsPage = 0;
constexpr int DevicesPage = 1;
// How far down the device list a first device is looked for.
constexpr int ToolboxMaxListedDevices = 50;

// The header gets a text but stays hidden, so each tree shows only its items.
QXmlTreeWidget* makeTree(QWidget* parent, const char* name)
{
    auto* tree = new QXmlTreeWidget(parent, nullptr);
    tree->setObjectName(QLatin1String(name));
    tree->headerItem()->setText(0, QStringLiteral("1"));
    tree->setHeaderHidden(true);
    return tree;
}

// The tab shows only the icon; its tool tip is set on the index that addTab returns, so it lands
// on this page.
QWidget* makePage(QTabWidgetEx* tabs, const char* name, const char* icon, const QString& toolTip)
{
    auto* page = new QWidget();
    page->setObjectName(QLatin1String(name));
    const int index = tabs->addTab(page, QIcon(QLatin1String(icon)), QString());
    tabs->setTabToolTip(index, toolTip);
    return page;
}

} // namespace

QToolboxView::QToolboxView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                           GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
    , m_callbacks(std::make_unique<QCoreCallback>(guiTaskQueue(kov)))
{
    // Qt::Tool carries the Qt::Window bit, which isFloating tests; the window flags must be set
    // before restoreWindowGeometry reads them.
    if (!parent)
        setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    buildWidgets();

    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    m_viewsWidget->setIconManager(icons);
    m_actionsWidget->setIconManager(icons);
    m_devicesWidget->setIconManager(icons);
    m_devicesBox->setIconManager(icons);

    // Comes after the resize in buildWidgets, so stored geometry overrides the default size.
    restoreWindowGeometry();
    initLayouts();
    refreshActionList();

    // The script plug-in, when one is loaded, announces new script actions.
    PluginManagerInterface* plugins = m_kov ? m_kov->pluginManager() : nullptr;
    QObject* scripts = plugins ? plugins->object(QLatin1String(ScriptPlugin)) : nullptr;
    // The signal is looked up first, so a plug-in object without it is simply not connected.
    if (scripts && scripts->metaObject()->indexOfSignal("scriptListChanged()") >= 0)
        connect(scripts, SIGNAL(scriptListChanged()), this, SLOT(refreshActionList()));

    refreshViewList();
    refreshDeviceList();
    // The timer must exist before the notice subscription below, because onDevicesChanged starts
    // it without a null check.
    m_deviceListRefresh = new QTimer(this);
    m_deviceListRefresh->setObjectName(QStringLiteral("deviceListRefresh"));
    m_deviceListRefresh->setSingleShot(true);
    m_deviceListRefresh->setInterval(ToolboxDeviceListRefreshMs);
    connect(m_deviceListRefresh, &QTimer::timeout, this, &QToolboxView::refreshDeviceList);

    connect(m_devicesBox, &QXmlComboBox::currentItemChanged, this, &QToolboxView::setDeviceInfo);
    // The device chosen while the list was filled, before the connection.
    setDeviceInfo(m_devicesBox->currentObject());
    connect(m_devicesWidget, &QXmlTreeWidget::itemRightClicked, this, &QToolboxView::contextMenuForItem);
    connect(m_addServer, &QToolButton::clicked, this, &QToolboxView::addServer);
    connect(m_delServer, &QToolButton::clicked, this, &QToolboxView::delServer);

    // Notices come from core's threads: only a queued subscription, which
    // runs them in the GUI thread, may touch the widgets.
    IfDeviceManager* devices = coreDeviceManager(m_kov);
    // Without a queue, no notice is subscribed and the device list changes only on explicit
    // refreshes.
    if (devices && m_callbacks->queue())
        m_callbacks->connect(devices->changeNotify(), this, &QToolboxView::deviceNotice);

    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    if (admin)
        connect(admin, &QAdminManager::loginChanged, this, &QToolboxView::onLoginChanged);
    // Runs even without an administrator manager: false then turns dragging off, hides the tab bar
    // and the server buttons, and shows the layouts page.
    onLoginChanged(admin && admin->isLoggedIn());
}

QToolboxView::~QToolboxView()
{
    // Geometry is stored only for a floating window, matching restoreWindowGeometry.
    if (m_localSettings && isFloating())
        m_localSettings->setValue(GeometryKey, saveGeometry());
    // No notice may reach a toolbox being taken apart.
    m_callbacks->disconnectAll();
}

void QToolboxView::buildWidgets()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QToolboxView"));
    // A default size that a stored geometry replaces later.
    resize(281, 467);
    setWindowTitle(tr("User Interface Toolbox"));

    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(2, 2, 2, 2);
    m_tabWidget = new QTabWidgetEx(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setTabPosition(QTabWidget::West);
    horizontalLayout->addWidget(m_tabWidget);

    QWidget* layoutsTab = makePage(m_tabWidget, "layoutsTab", ":/icons/layout.png",
                                   tr("Define camera layouts, drag layouts on toolbar. Right click to change layout "
                                      "properties."));
    auto* verticalLayout5 = new QVBoxLayout(layoutsTab);
    verticalLayout5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout5->setSpacing(6);
    verticalLayout5->setContentsMargins(2, 2, 2, 2);
    m_layoutsLayout = new QVBoxLayout();
    m_layoutsLayout->setObjectName(QStringLiteral("layoutsLayout"));
    m_layoutsLayout->setSpacing(6);
    verticalLayout5->addLayout(m_layoutsLayout);

    QWidget* devicesTab = makePage(m_tabWidget, "devicesTab", ":/icons/ovra.png",
                                   tr("Drag cameras on layout, drag inputs and outputs on toolbar. Right click to "
                                      "change item icon."));
    auto* verticalLayout = new QVBoxLayout(devicesTab);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(2, 2, 2, 2);
    m_devicesBox = new QXmlComboBox(devicesTab, nullptr);
    m_devicesBox->setObjectName(QStringLiteral("devicesBox"));
    verticalLayout->addWidget(m_devicesBox);
    m_devicesWidget = makeTree(devicesTab, "devicesWidget");
    verticalLayout->addWidget(m_devicesWidget);
    auto* serverRow = new QHBoxLayout();
    serverRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    serverRow->setSpacing(6);
    serverRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_addServer = new QToolButton(devicesTab);
    m_addServer->setObjectName(QStringLiteral("addServer"));
    m_addServer->setIcon(QIcon(QStringLiteral(":/icons/add.png")));
    m_addServer->setText(tr("Add server ..."));
    m_addServer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addServer->setAutoRaise(true);
    serverRow->addWidget(m_addServer);
    m_delServer = new QToolButton(devicesTab);
    m_delServer->setObjectName(QStringLiteral("delServer"));
    m_delServer->setIcon(QIcon(QStringLiteral(":/icons/delete.png")));
    m_delServer->setAutoRaise(true);
    serverRow->addWidget(m_delServer);
    verticalLayout->addLayout(serverRow);

    QWidget* viewsTab = makePage(m_tabWidget, "viewsTab", ":/icons/view.png", tr("Drag views on layout or emap."));
    auto* gridLayout = new QGridLayout(viewsTab);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(2, 2, 2, 2);
    m_viewsWidget = makeTree(viewsTab, "viewsWidget");
    gridLayout->addWidget(m_viewsWidget, 0, 0);

    QWidget* actionsTab =
        makePage(m_tabWidget, "actionsTab", ":/icons/favorites.png", tr("Drag actions on toolbars or emap."));
    auto* verticalLayout2 = new QVBoxLayout(actionsTab);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(2);
    verticalLayout2->setContentsMargins(2, 2, 2, 2);
    m_actionsWidget = makeTree(actionsTab, "actionsWidget");
    verticalLayout2->addWidget(m_actionsWidget);

    // Only the initial page: onLoginChanged at the end of construction switches to the layouts
    // page anyway.
    m_tabWidget->setCurrentIndex(DevicesPage);
}

bool QToolboxView::isFloating() const
{
    return windowFlags().testFlag(Qt::Window);
}

void QToolboxView::restoreWindowGeometry()
{
    if (!m_localSettings || !isFloating())
        return;
    // An empty or unreadable value makes restoreGeometry fail, and the window keeps the size set
    // in buildWidgets.
    restoreGeometry(m_localSettings->value(GeometryKey, QByteArray()).toByteArray());
}

void QToolboxView::initLayouts()
{
    // Each settings store is handed to the embedded view as its child of this name; a missing
    // parent store gives a null child.
    LocalSettingsInterface* local = m_localSettings ? m_localSettings->child(LayoutManagerName) : nullptr;
    GlobalSettingsInterface* global = m_globalSettings ? m_globalSettings->child(LayoutManagerName) : nullptr;
    // Parented to the toolbox, so it is deleted with it.
    auto* layouts = new QGridLayoutManagerView(m_kov, LayoutManagerName, local, global, m_context.toHash(), this);
    m_layoutsLayout->addWidget(layouts);
}

void QToolboxView::refreshViewList()
{
    QDomDocument document;
    QDomElement root = newItemRoot(&document);
    if (QViewManager* views = m_kov ? m_kov->views() : nullptr)
        views->fillItems(root, QString(), PlaceableFlags);
    m_viewsWidget->setContent(root, false);
    m_viewsWidget->expandAll();
}

void QToolboxView::refreshActionList()
{
    QDomDocument document;
    QDomElement root = newItemRoot(&document);
    // A QDomNode copy refers to the same node as root, so what fillItems adds through it is in
    // root.
    QDomNode node = root;
    if (ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr)
        actions->fillItems(node, QString(), PlaceableFlags);
    m_actionsWidget->setContent(root, false);
    m_actionsWidget->expandAll();
}

void QToolboxView::refreshDeviceList()
{
    // Remembered before the box is refilled, so the choice survives a rebuild while that device is
    // still listed.
    QString device = m_devicesBox->currentObject();
    if (device.isEmpty())
        device = OwnDevice;
    QDomDocument document;
    QDomElement root = newItemRoot(&document);
    QDomNode node = root;
    if (IfDeviceManager* devices = coreDeviceManager(m_kov))
        devices->deviceItems(QString(), node);
    // The control's own device is never offered.
    const QDomElement own = findXmlItem(root, OwnDevice, true);
    if (!own.isNull())
        own.parentNode().removeChild(own);
    m_devicesBox->setContent(root, true);
    m_devicesBox->setSelectedObject(device);
    // Nothing chosen yet, or the chosen device went: the first device listed
    // is shown rather than an empty box.
    for (int n = 0; m_devicesBox->currentObject().isEmpty() && n < ToolboxMaxListedDevices; ++n) {
        const QString listed = m_devicesBox->objectAt(n);
        if (!listed.isEmpty())
            m_devicesBox->setSelectedObject(listed);
    }
}

void QToolboxView::setDeviceInfo(const QString& device)
{
    // An empty choice leaves the tree with its last content.
    if (device.isEmpty())
        return;
    QDomDocument document;
    QDomElement root = newItemRoot(&document);
    QDomNode node = root;
    if (IfDeviceManager* devices = coreDeviceManager(m_kov))
        devices->deviceTree(device, QString(), node, false, ChannelKinds);
    m_devicesWidget->setContent(root, false);
    m_devicesWidget->expandAll();
}

void QToolboxView::deviceNotice(IfUnknownObject* device, void* data, int /*value*/)
{
    // Only the data carries the change flags; the int argument is ignored.
    onDevicesChanged(device, NotifyData::toInt(data));
}

void QToolboxView::onDevicesChanged(IfUnknownObject* device, qint64 flags)
{
    // Only the low 32 bits are tested; a value of 36 has bit 4 set, so it counts as a list change
    // and the rename bit 32 is not looked at.
    const quint32 bits = quint32(flags);
    if (bits & DeviceListChanges) {
        // A running timer is not restarted: the rebuild happens 200 ms after the first notice of a
        // burst, however many follow.
        if (!m_deviceListRefresh->isActive())
            m_deviceListRefresh->start();
        return;
    }
    if (!(bits & ChannelNameChange) || !device)
        return;
    QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::queryFrom(device);
    // The tree is redrawn only when the renamed channel's device is the one chosen in the box.
    if (info && info->name() == m_devicesBox->currentObject())
        setDeviceInfo(info->name());
}

void QToolboxView::contextMenuForItem(const QString& object)
{
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    // Icons can be changed only by a logged-in administrator; other users get no menu.
    if (!admin || !admin->isLoggedIn())
        return;
    IconManagerInterface* icons = m_kov->iconManager();
    QMenu menu(this);
    QAction* changeIcon =
        menu.addAction(icons ? icons->icon(QStringLiteral("icon"), 0) : QIcon(), tr("Change icon..."));
    const LoopGuard loop(this, &menu);
    // The menu's event loop may outlive the toolbox, so the choice is acted on only while it still
    // exists.
    if (menu.exec(QCursor::pos()) == changeIcon && loop.ownerAlive())
        changeItemIcon(object);
}

void QToolboxView::changeItemIcon(const QString& object)
{
    QGetIconDialog dialog(m_kov ? m_kov->iconManager() : nullptr, this, object);
    const LoopGuard loop(this, &dialog);
    const int result = dialog.exec();
    // Nothing is touched once the dialog's loop has outlived the toolbox.
    if (!loop.ownerAlive())
        return;
    if (result == QDialog::Accepted) {
        if (QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr)
            layouts->changeIcon(object, dialog.selectedIcon());
    }
    // Redrawn on cancel too, so the tree always shows the icons as they are now.
    setDeviceInfo(m_devicesBox->currentObject());
}

void QToolboxView::setDragEnabled(bool enable)
{
    m_actionsWidget->setDragEnabled(enable);
    m_devicesWidget->setDragEnabled(enable);
    m_viewsWidget->setDragEnabled(enable);
    // With the tab bar hidden only the current page is reachable, and the next line makes that the
    // layouts page.
    m_tabWidget->tabBar()->setVisible(enable);
    m_tabWidget->setCurrentIndex(LayoutsPage);
}

void QToolboxView::onLoginChanged(bool enabled)
{
    setDragEnabled(enabled);
    m_addServer->setVisible(enabled);
    m_delServer->setVisible(enabled);
}

void QToolboxView::addServer()
{
    QToolboxAddServerDialog dialog(m_kov, nullptr);
    // The dialog has no parent, yet it is the toolbox's: it is rejected when
    // the toolbox goes.
    const LoopGuard loop(this, &dialog);
    // A server is selected only if the dialog was accepted and the toolbox outlived it.
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    const QString id = dialog.serverId();
    // An empty id leaves the current choice as it is.
    if (!id.isEmpty())
        m_devicesBox->setSelectedObject(id);
}

void QToolboxView::delServer()
{
    const QString server = m_devicesBox->currentObject();
    if (server.isEmpty())
        return;
    // Guards only the owner: the message box's event loop may outlive the toolbox.
    const LoopGuard loop(this);
    if (QMessageBox::question(this, tr("Remove server"), tr("Are you sure you want to remove this server ?"),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton) != QMessageBox::Ok
        || !loop.ownerAlive())
        return;
    // -1 marks failure, and the error box is shown only while the toolbox is still alive.
    if (removeOvraServerById(m_kov, this, server) == -1 && loop.ownerAlive())
        QMessageBox::critical(this, tr("Error"), tr("Can't remove this server !"), QMessageBox::Ok);
}
