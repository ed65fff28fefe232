#include "QConfigurationView.h"

#include "AdminManagerInterface.h"
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "ItemXml.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "NotifyData.h"
#include "QAdminLoginDialog.h"
#include "QAdminManager.h"
#include "QCoreCallback.h"
#include "QIconManager.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "QViewManager.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "RetiredViews.h"
#include "TextWidthCap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

const QString ConfigurationOwnDevice = QStringLiteral("kov");
const QString LockedPage = QStringLiteral("LockedLabel");
// Device-manager change flags that alter the list of devices, and the one
// that renames a channel of a device.
constexpr qint64 ConfigurationDeviceListChanges = 16 | 8 | 4 | 1;
constexpr qint64 ConfigurationChannelNameChange = 32;
// Configuration items of both kinds of channel tree.
constexpr int ConfigurationKinds = 3;
// The most often the device list is rebuilt while notices keep coming.
constexpr int ConfigurationDeviceListRefreshMs = 200;

} // namespace

QConfigurationView::QConfigurationView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                                       GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, name, local, global, context, parent)
    , m_callbacks(std::make_unique<QCoreCallback>(guiTaskQueue(kov)))
    , m_retiredPages(new RetiredViews(this))
{
    buildForm();
    fillDevices();
    m_deviceListRefresh = new QTimer(this);
    m_deviceListRefresh->setSingleShot(true);
    m_deviceListRefresh->setInterval(ConfigurationDeviceListRefreshMs);
    connect(m_deviceListRefresh, &QTimer::timeout, this,
            [this] { refreshDevices(nullptr, ConfigurationDeviceListChanges); });

    AdminManagerInterface* admin = kov ? kov->adminManager() : nullptr;
    setUnlockedState(admin && admin->isLoggedIn());

    IfDeviceManager* devices = coreDeviceManager(kov);
    // Only a queued subscription is safe: the notifications come from core's
    // threads.
    if (devices && m_callbacks->queue())
        m_callbacks->connect(devices->changeNotify(), this, &QConfigurationView::onDevicesChanged);

    connect(m_configTreeWidget, &QXmlTreeWidget::currentItemChanged, this,
            &QConfigurationView::setConfigurationWidget);
    connect(m_devicesComboBox, &QXmlComboBox::currentItemChanged, this, &QConfigurationView::setConfigTreeWidget);
    if (QAdminManager* lock = kov ? kov->admin() : nullptr)
        connect(lock, &QAdminManager::loginChanged, this, &QConfigurationView::setUnlockedState);
    connect(m_applyButton, &QPushButton::clicked, this, &QConfigurationView::apply);

    m_devicesComboBox->setSelectedObject(ConfigurationOwnDevice);
}

QConfigurationView::~QConfigurationView()
{
    // No notification may reach a view being taken apart.
    m_callbacks->disconnectAll();
}

void QConfigurationView::buildForm()
{
    setObjectName(QStringLiteral("QConfigurationViewClass"));
    resize(1062, 642);
    setWindowTitle(QStringLiteral("QConfigurationView"));
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;

    m_horizontalLayout = new QHBoxLayout(this);
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(0);
    m_horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_verticalLayout = new QVBoxLayout();
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(5);
    m_verticalLayout->setContentsMargins(5, 5, 5, 5);

    m_devicesComboBox = new QXmlComboBox(this, icons);
    m_devicesComboBox->setObjectName(QStringLiteral("devicesComboBox"));
    m_devicesComboBox->setMinimumSize(0, 68);
    m_devicesComboBox->setIconSize(QSize(24, 24));
    m_verticalLayout->addWidget(m_devicesComboBox);

    m_configTreeWidget = new QXmlTreeWidget(this, icons);
    m_configTreeWidget->setObjectName(QStringLiteral("configTreeWidget"));
    m_configTreeWidget->headerItem()->setText(0, tr("Configuration"));
    m_configTreeWidget->setHeaderHidden(true);
    m_configTreeWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QFont treeFont = m_configTreeWidget->font();
    treeFont.setPointSize(12);
    m_configTreeWidget->setFont(treeFont);
    m_verticalLayout->addWidget(m_configTreeWidget);
    m_horizontalLayout->addLayout(m_verticalLayout);

    m_verticalLayout2 = new QVBoxLayout();
    m_verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    m_verticalLayout2->setSpacing(0);
    const QMargins defaults = m_verticalLayout2->contentsMargins();
    m_verticalLayout2->setContentsMargins(defaults.left(), 5, defaults.right(), 0);

    m_configurationTitle = new QLabel(QStringLiteral("TextLabel"), this);
    m_configurationTitle->setObjectName(QStringLiteral("configurationTitle"));
    QFont titleFont(QStringLiteral("Segoe UI Light"), 27);
    titleFont.setWeight(75);
    m_configurationTitle->setFont(titleFont);
    m_configurationTitle->setMargin(10);
    m_configurationTitle->setIndent(20);
    m_verticalLayout2->addWidget(m_configurationTitle);

    m_configurationWidget = new QScrollArea(this);
    m_configurationWidget->setObjectName(QStringLiteral("configurationWidget"));
    m_configurationWidget->setFrameShape(QFrame::NoFrame);
    m_configurationWidget->setFrameShadow(QFrame::Plain);
    m_configurationWidget->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 794, 498);
    m_configurationWidget->setWidget(contents);
    m_verticalLayout2->addWidget(m_configurationWidget);

    m_applyWidget = new QWidget(this);
    m_applyWidget->setObjectName(QStringLiteral("applyWidget"));
    m_applyWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_applyWidget->setMinimumSize(0, 50);
    m_applyWidget->setBaseSize(0, 50);
    auto* applyLayout = new QHBoxLayout(m_applyWidget);
    applyLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    applyLayout->setSpacing(0);
    applyLayout->setContentsMargins(30, 15, 30, 15);
    applyLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    m_applyButton = new QPushButton(QIcon(QStringLiteral(":/icons/apply.png")), tr(" Apply"), m_applyWidget);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_applyButton->setIconSize(QSize(26, 26));
    m_applyButton->setMinimumSize(100, 40);
    applyLayout->addWidget(m_applyButton);
    m_verticalLayout2->addWidget(m_applyWidget);
    m_horizontalLayout->addLayout(m_verticalLayout2);
}

bool QConfigurationView::applyButton() const
{
    return m_applyWidget->isVisibleTo(this);
}

void QConfigurationView::setApplyButton(bool show)
{
    m_applyWidget->setVisible(show);
}

void QConfigurationView::fillDevices()
{
    m_deviceListRoot = newItemRoot(&m_deviceList);
    if (IfDeviceManager* devices = coreDeviceManager(m_kov))
        devices->deviceItems(QString(), m_deviceListRoot);
    m_devicesComboBox->setContent(m_deviceListRoot, true);
}

void QConfigurationView::fillPageTree(const QString& device)
{
    m_pageTreeRoot = newItemRoot(&m_pageTree);
    IfDeviceManager* devices = coreDeviceManager(m_kov);
    // The manager makes a device for any name it is asked for: only a listed
    // one is asked.
    if (!devices || device.isEmpty() || !devices->deviceNames().contains(device))
        return;
    IfDeviceInfo* out = nullptr;
    devices->device(device, &out);
    QIfPtr<IfDeviceInfo> info;
    info.adopt(out);
    if (info)
        info->treeItems(QString(), m_pageTreeRoot, true, ConfigurationKinds);
}

void QConfigurationView::setConfigTreeWidget(const QString& device)
{
    fillPageTree(device);
    showPageTree();
    m_configTreeWidget->expandAll();
    choosePageInTree();
}

void QConfigurationView::choosePageInTree()
{
    // The page on show stays when the new tree holds it (a rebuilt list of
    // the same device): it is only marked, so edits in it survive.
    if (!m_currentPage.isEmpty() && m_configTreeWidget->itemByObject(m_currentPage)) {
        const QSignalBlocker quiet(m_configTreeWidget);
        m_configTreeWidget->setCurrentObject(m_currentPage);
        return;
    }
    // Otherwise the device's first page, rather than an empty area.
    QString first;
    for (QTreeWidgetItemIterator it(m_configTreeWidget); *it && first.isEmpty(); ++it) {
        if (const auto* item = dynamic_cast<const QXmlTreeWidgetItem*>(*it))
            first = item->object();
    }
    if (first.isEmpty())
        return;
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    if (admin && admin->isLoggedIn()) {
        m_configTreeWidget->setCurrentObject(first);
        return;
    }
    // Locked: the page is made when the view unlocks.
    const QSignalBlocker quiet(m_configTreeWidget);
    m_configTreeWidget->setCurrentObject(first);
    m_currentPage = first;
}

void QConfigurationView::setConfigurationWidget(const QString& object)
{
    QWidget* old = m_configurationWidget->takeWidget();
    if (old) {
        old->hide();
        // A page on its way out never applies again, though it is deleted
        // only later; the scroll area lets go of it, so the view keeps it
        // until then, and a view that goes first takes it along (its timers
        // must not outlive the root).
        disconnect(this, nullptr, old, nullptr);
        old->setParent(this);
        old->hide();
    }
    m_applyWidget->hide();

    QWidget* page = nullptr;
    if (object.isEmpty()) {
        page = new QWidget(this);
    } else if (object == LockedPage) {
        auto* notice = new QLabel(
            tr("<h3><img src=\"icons:locked.png\" />Configuration screen locked. Enter <a href=\"login\">administrator "
               "mode</a> to make changes.</h3>"),
            this);
        notice->setAlignment(Qt::AlignCenter);
        connect(notice, &QLabel::linkActivated, this, &QConfigurationView::adminLogin);
        page = notice;
    } else {
        QViewManager* views = m_kov ? m_kov->views() : nullptr;
        page = views ? views->createView(this, object, nullptr, nullptr, m_context.toHash()) : nullptr;
        m_currentPage = object;
    }
    if (!page)
        page = new QWidget(this);
    m_page = page;
    m_configurationWidget->setWidget(page);

    // Folders carry no object: only a named page has a title.
    m_titleObject = object;
    m_configurationTitle->clear();
    showTitle(object);

    // A page may be running a dialog of its own when it is replaced (the
    // administrator is logged out as the connection ends): it goes once
    // that loop has returned.
    m_retiredPages->retire(old);
}

void QConfigurationView::setUnlockedState(bool unlocked)
{
    m_configTreeWidget->setEnabled(unlocked);
    m_configTreeWidget->setVisible(unlocked);
    m_devicesComboBox->setEnabled(unlocked);
    m_devicesComboBox->setVisible(unlocked);
    m_configurationTitle->setVisible(unlocked);
    if (unlocked) {
        setConfigurationWidget(m_currentPage);
    } else {
        m_applyWidget->hide();
        setConfigurationWidget(LockedPage);
    }
}

void QConfigurationView::onDevicesChanged(IfUnknownObject* object, void* data, int)
{
    const qint64 flags = NotifyData::toInt(data);
    if (!(flags & ConfigurationDeviceListChanges)) {
        refreshDevices(object, flags);
        return;
    }
    if (!m_deviceListRefresh->isActive())
        m_deviceListRefresh->start();
}

void QConfigurationView::refreshDevices(IfUnknownObject* object, qint64 flags)
{
    if (flags & ConfigurationDeviceListChanges) {
        QString device = m_devicesComboBox->currentObject();
        if (device.isEmpty())
            device = ConfigurationOwnDevice;
        fillDevices();
        m_devicesComboBox->setSelectedObject(device);
        return;
    }
    if (!(flags & ConfigurationChannelNameChange) || !object)
        return;
    QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::queryFrom(object);
    if (!info || info->name() != m_devicesComboBox->currentObject())
        return;
    m_pageTreeRoot = newItemRoot(&m_pageTree);
    info->treeItems(QString(), m_pageTreeRoot, true, ConfigurationKinds);
    showPageTree();
}

void QConfigurationView::showPageTree()
{
    m_configTreeWidget->setContent(m_pageTreeRoot, false);
    // A page opened before its server sent the names shows "(no name)" in
    // its title until the tree, rebuilt with them, names it.
    showTitle(m_titleObject);
}

void QConfigurationView::showTitle(const QString& object)
{
    // A camera's name comes from its server: a long one shows its "…".
    if (QXmlTreeWidgetItem* item = object.isEmpty() ? nullptr : m_configTreeWidget->itemByObject(object))
        m_configurationTitle->setText(TextWidthCap::elided(m_configurationTitle, item->text(0)));
}

void QConfigurationView::adminLogin()
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    if (!admin || admin->isLoggedIn())
        return;
    if (admin->isEnabled()) {
        // An accepted login unlocks the view through loginChanged.
        QAdminLoginDialog dialog(m_kov, nullptr);
        const LoopGuard loop(this, &dialog);
        dialog.exec();
        return;
    }
    admin->logIn(QString());
}

void QConfigurationView::showEvent(QShowEvent* event)
{
    QViewWidget::showEvent(event);
    if (event->spontaneous())
        return;
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    setUnlockedState(admin && admin->isLoggedIn());
}

void QConfigurationView::hideEvent(QHideEvent* event)
{
    QViewWidget::hideEvent(event);
    if (!event->spontaneous())
        dropPage();
}

void QConfigurationView::dropPage()
{
    // A hide also comes from the window's destructor, when no widget may be
    // made or moved under it any more (its focus chain is already taken
    // apart): the page is left where it is and deleted later, and the area
    // stays empty until the next show builds the page again.
    m_applyWidget->hide();
    m_titleObject.clear();
    m_configurationTitle->clear();
    if (QWidget* page = m_configurationWidget->widget())
        page->deleteLater();
    m_page = nullptr;
}
