/*
 * Builds a side panel whose QMainViewPanelItem widgets sit in a splitter; the side comes from the
 * last dot section of the view name. The bottom side gets a horizontal splitter and the other
 * sides keep the default orientation. The docked flag, the large or small size, the item names and
 * the splitter sizes go to the global settings under lock on every change. load() reads them back
 * and replaces the shown items, showing at most MaxShownItems and keeping the other stored names
 * to write back unchanged. The owning view moves the panel through slideIn and slideOut, while
 * m_busy holds it in place while an add or remove dialog runs. Add buttons and splitter handles
 * follow the administrator's login.
 */
#include "QMainViewPanel.h"

#include "AppLogInterface.h"
#include "ConfirmQuestion.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminManager.h"
#include "QIconManager.h"
#include "QMainViewPanelItem.h"
#include "RetiredViews.h"
#include "ShowRefusal.h"
#include "UuidName.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const MainViewPanelContext = "QMainViewPanel";
const int SmallSize = 250;
const int LargeSize = 700;
const int SlideMilliseconds = 300;
const int MainViewPanelArchiveMode = 1;

const QString HasSettingsKey = QStringLiteral("hasSettings");
const QString DockedKey = QStringLiteral("panelDocked");
const QString SizeKey = QStringLiteral("panelSize");
const QString UuidListKey = QStringLiteral("viewUuidList");
const QString SizesKey = QStringLiteral("viewSizes");

QString mainViewPanelText(const char* source)
{
    return QCoreApplication::translate(MainViewPanelContext, source);
}

QIcon pinIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/off_pin_up.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/on_pin_up.png"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QPropertyAnimation* panelSlideAnimation(QWidget* panel, QEasingCurve::Type curve)
{
    auto* animation = new QPropertyAnimation(panel, "pos", panel);
    animation->setDuration(SlideMilliseconds);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

QMainViewPanel::QMainViewPanel(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                               GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setupForm();
    setObjectName(QStringLiteral("MainViewPanel"));

    // Example: "MainViewPanel.left" gives "left"; any side other than bottom or left gets the
    // right side's icons.
    const QString side = viewName.section(QLatin1Char('.'), -1);
    QIconManager* icons = m_kov ? m_kov->icons() : nullptr;
    const auto icon = [icons](const char* name) {
        return icons ? icons->icon(QLatin1String(name), 0) : QIcon();
    };
    if (side == QLatin1String("bottom")) {
        m_orientation = Qt::Horizontal;
        m_shrinkIcon = icon("panel_resize_down");
        m_growIcon = icon("panel_resize_up");
    } else if (side == QLatin1String("left")) {
        m_shrinkIcon = icon("panel_resize_left");
        m_growIcon = icon("panel_resize_right");
    } else {
        m_shrinkIcon = icon("panel_resize_right");
        m_growIcon = icon("panel_resize_left");
    }

    m_splitter = new QSplitter(Qt::Orientation(m_orientation), this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // The static_cast relies on setupForm having installed the grid layout first. The splitter
    // sits at cell (1, 1), between the top header at (0, 1) and the side header at (1, 2).
    static_cast<QGridLayout*>(layout())->addWidget(m_splitter, 1, 1);

    // Defaults appear only when nothing was ever stored and no item was loaded; a stored panel
    // that was emptied stays empty.
    loadSettings();
    if (!m_hasSettings && isEmpty())
        createDefaultItems();
    applySize();

    // The bottom panel keeps the header on its right and the side panels keep the one on top; only
    // the kept header's dock button is connected.
    const bool bottom = m_orientation == Qt::Horizontal;
    (bottom ? m_horizontalHeader : m_verticalHeader)->hide();
    connect(bottom ? m_verticalDockButton : m_horizontalDockButton, &QToolButton::toggled, this,
            &QMainViewPanel::dockPanel);
    connect(sizeButton(), &QToolButton::released, this, &QMainViewPanel::changeSize);
    // Each splitter drag writes the sizes at once.
    connect(m_splitter, &QSplitter::splitterMoved, this, QOverload<>::of(&QMainViewPanel::save));

    m_showAnimation = panelSlideAnimation(this, QEasingCurve::OutCubic);
    connect(m_showAnimation, &QPropertyAnimation::finished, this, &QMainViewPanel::onShowFinished);
    m_hideAnimation = panelSlideAnimation(this, QEasingCurve::InCubic);
    connect(m_hideAnimation, &QPropertyAnimation::finished, this, &QMainViewPanel::onHideFinished);

    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QMainViewPanel::onAdminloginChanged);
    // Applies the current login once; later changes arrive through the signal.
    onAdminloginChanged(isLoggedIn());
}

QMainViewPanel::~QMainViewPanel() = default;

void QMainViewPanel::setupForm()
{
    setWindowTitle(mainViewPanelText("QMainViewPanel"));
    resize(379, 419);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    m_horizontalHeader = new QWidget(this);
    m_horizontalHeader->setObjectName(QStringLiteral("horizontalHeader"));
    auto* row = new QHBoxLayout(m_horizontalHeader);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(1);
    row->setContentsMargins(1, 3, 1, 3);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_horizontalAddButton = makeButton(m_horizontalHeader, "horizontalAddButton", "Add new panel ...", "Add panel ...");
    m_horizontalAddButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_horizontalDockButton = makeButton(m_horizontalHeader, "horizontalDockButton", "Dock panel", "Dock");
    m_horizontalSizeButton = makeButton(m_horizontalHeader, "horizontalSizeButton", "Set panel size", "resize");
    for (QToolButton* button : {m_horizontalAddButton, m_horizontalDockButton, m_horizontalSizeButton})
        row->addWidget(button);
    grid->addWidget(m_horizontalHeader, 0, 1);

    m_verticalHeader = new QWidget(this);
    m_verticalHeader->setObjectName(QStringLiteral("verticalHeader"));
    auto* column = new QVBoxLayout(m_verticalHeader);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(3, 1, 3, 1);
    m_verticalSizeButton = makeButton(m_verticalHeader, "verticalSizeButton", "Set panel size", "resize");
    m_verticalDockButton = makeButton(m_verticalHeader, "verticalDockButton", "Dock panel", "Dock");
    m_verticalAddButton = makeButton(m_verticalHeader, "verticalAddButton", "Add new panel", "Add");
    for (QToolButton* button : {m_verticalSizeButton, m_verticalDockButton, m_verticalAddButton})
        column->addWidget(button);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addWidget(m_verticalHeader, 1, 2);

    const QIcon add(QStringLiteral(":/icons/add.png"));
    const QIcon pin = pinIcon();
    for (QToolButton* button : {m_horizontalAddButton, m_verticalAddButton}) {
        button->setIcon(add);
        connect(button, &QToolButton::released, this, &QMainViewPanel::appendView);
    }
    for (QToolButton* button : {m_horizontalDockButton, m_verticalDockButton}) {
        button->setCheckable(true);
        button->setIcon(pin);
    }
}

QToolButton* QMainViewPanel::makeButton(QWidget* owner, const char* name, const char* toolTip, const char* text)
{
    auto* button = new QToolButton(owner);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setToolTip(mainViewPanelText(toolTip));
    button->setText(mainViewPanelText(text));
    return button;
}

QToolButton* QMainViewPanel::sizeButton() const
{
    // The bottom panel's size button is in the right-hand header, the side panels' in the top one.
    return m_orientation == Qt::Horizontal ? m_verticalSizeButton : m_horizontalSizeButton;
}

bool QMainViewPanel::isLoggedIn() const
{
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

bool QMainViewPanel::isEmpty() const
{
    return items().isEmpty();
}

QList<QMainViewPanelItem*> QMainViewPanel::items() const
{
    QList<QMainViewPanelItem*> found;
    // An item let go while a loop of its own still runs stays in the
    // splitter, hidden, until it has returned: it is no item any more.
    for (int i = 0; i < m_splitter->count(); ++i) {
        auto* item = qobject_cast<QMainViewPanelItem*>(m_splitter->widget(i));
        // Only splitter widgets that are panel items and not retired count.
        if (item && !RetiredViews::isRetired(item))
            found << item;
    }
    return found;
}

QMainViewPanelItem* QMainViewPanel::makeItem(const QString& name)
{
    return new QMainViewPanelItem(m_kov, name, m_localSettings ? m_localSettings->child(name) : nullptr,
                                  m_globalSettings ? m_globalSettings->child(name) : nullptr, m_context.toHash(),
                                  m_orientation, this);
}

void QMainViewPanel::addItem(QMainViewPanelItem* item)
{
    connect(item, &QMainViewPanelItem::removeRequested, this, &QMainViewPanel::removeView);
    m_splitter->addWidget(item);
    // A new handle starts disabled while no administrator is logged in.
    const bool logged = isLoggedIn();
    // Starts at 1 because QSplitter always hides the first handle.
    for (int i = 1; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setEnabled(logged);
}

void QMainViewPanel::createDefaultItems()
{
    struct Default
    {
        const char* type;
        const char* title;
    };
    QList<Default> defaults;
    const QString side = m_viewName.section(QLatin1Char('.'), -1);
    // The left side gets two defaults; the bottom side gets one only in archive mode 1; the right
    // side gets none.
    if (side == QLatin1String("left"))
        defaults = {{"ToolboxView", QT_TRANSLATE_NOOP("QMainViewPanel", "Layouts")},
                    {"ToolAreaView", QT_TRANSLATE_NOOP("QMainViewPanel", "Toolbar")}};
    else if (side == QLatin1String("bottom") && m_context.archiveMode() == MainViewPanelArchiveMode)
        defaults = {{"ArchPlayerView", QT_TRANSLATE_NOOP("QMainViewPanel", "Player")}};
    if (defaults.isEmpty())
        return;

    for (const Default& entry : defaults) {
        QMainViewPanelItem* item = makeItem(makeUuidName(QStringLiteral("panelItem")));
        const QString type = QLatin1String(entry.type);
        item->addView(type, mainViewPanelText(entry.title), makeUuidName(type), m_context.toHash());
        addItem(item);
    }
    // With two defaults a 4:1 stretch gives the first item about four fifths of the room.
    if (defaults.size() == 2) {
        m_splitter->setStretchFactor(0, 4);
        m_splitter->setStretchFactor(1, 1);
    }
    // Defaults open docked and small and are saved at once, which sets hasSettings so later starts
    // do not create them again.
    m_docked = true;
    m_slidOut = false;
    setDockButtons(true);
    m_large = false;
    applySize();
    save();
}

void QMainViewPanel::setDockButtons(bool on)
{
    for (QToolButton* button : {m_horizontalDockButton, m_verticalDockButton}) {
        // Blocked so that setting the check does not call dockPanel again.
        const QSignalBlocker quiet(button);
        button->setChecked(on);
    }
}

void QMainViewPanel::applySize()
{
    // Example: a large bottom panel gets a maximum height of 700, which the owning view caps
    // further at nine tenths of its own height.
    const int limit = m_large ? LargeSize : SmallSize;
    if (m_orientation == Qt::Horizontal)
        setMaximumHeight(limit);
    else
        setMaximumWidth(limit);
    // The icon shows the next change: shrink when large, grow when small.
    sizeButton()->setIcon(m_large ? m_shrinkIcon : m_growIcon);
}

void QMainViewPanel::changeSize()
{
    m_large = !m_large;
    applySize();
    emit sizeChanged();
    save();
}

void QMainViewPanel::dockPanel(bool docked)
{
    m_docked = docked;
    // Docked counts as shown, wherever a slide had left the panel; undocked
    // it stays where it stands until the pointer leaves it.
    if (docked) {
        m_showAnimation->stop();
        m_hideAnimation->stop();
        m_slidOut = false;
    }
    setDockButtons(docked);
    emit dockedChanged();
    save();
}

// A slide that arrives while the other one runs turns the panel round from
// where it stands: the pointer back at the edge during a hide brings the
// panel back, a click into the grid during a show sends it away.
void QMainViewPanel::slideIn(const QPoint& target)
{
    // An empty panel does not slide in while no administrator is logged in.
    if (isEmpty() && !isLoggedIn())
        return;
    const bool hiding = m_hideAnimation->state() == QAbstractAnimation::Running;
    // Goes on only when the panel is out or hiding; a panel shown or already showing stays as it
    // is.
    if (!m_slidOut && !hiding)
        return;
    m_hideAnimation->stop();
    if (m_showAnimation->state() == QAbstractAnimation::Running)
        return;
    // Already at the target, the flag is cleared without an animation.
    if (pos() == target) {
        m_slidOut = false;
        return;
    }
    m_showAnimation->setStartValue(pos());
    m_showAnimation->setEndValue(target);
    m_showAnimation->start();
}

void QMainViewPanel::slideOut(const QPoint& target, bool immediately)
{
    const bool showing = m_showAnimation->state() == QAbstractAnimation::Running;
    // A docked or busy panel never leaves; an out panel leaves only to turn round a running show.
    if (m_docked || m_busy || (m_slidOut && !showing))
        return;
    m_showAnimation->stop();
    // A jump rather than a slide: the position and the flag change at once.
    if (immediately) {
        m_hideAnimation->stop();
        move(target);
        m_slidOut = true;
        return;
    }
    if (m_hideAnimation->state() == QAbstractAnimation::Running)
        return;
    if (pos() == target) {
        m_slidOut = true;
        return;
    }
    m_hideAnimation->setStartValue(pos());
    m_hideAnimation->setEndValue(target);
    m_hideAnimation->start();
}

void QMainViewPanel::setPanelGeometry(int x, int y, int width, int height)
{
    setGeometry(x, y, width, height);
}

void QMainViewPanel::onShowFinished()
{
    m_slidOut = false;
}

void QMainViewPanel::onHideFinished()
{
    m_slidOut = true;
}

bool QMainViewPanel::isFull() const
{
    // A new item goes to the end of the stored list: past the bound, the
    // next start would not show it.
    return items().size() + m_keptItems.size() >= MaxShownItems;
}

void QMainViewPanel::refuseItem()
{
    showRefusal(this, mainViewPanelText("Add view"),
                mainViewPanelText("Can't add another panel: a side panel holds at most %1 panels!").arg(MaxShownItems));
}

void QMainViewPanel::appendView()
{
    if (isFull()) {
        refuseItem();
        return;
    }
    // Busy for the duration of the chooser, so the pointer leaving the panel does not send it
    // away.
    m_busy = true;
    QMainViewPanelItem* item = makeItem(makeUuidName(QStringLiteral("panelItem")));
    const bool chosen = item->addNewView();
    // The stored list may have been read again while the dialog ran.
    const bool refused = chosen && isFull();
    if (chosen && !refused) {
        addItem(item);
        save();
    } else {
        // A cancelled or refused item is deleted before it is ever added or saved.
        delete item;
    }
    m_busy = false;
    // Last: nothing is touched once the box has run.
    if (refused)
        refuseItem();
}

void QMainViewPanel::removeView(const QString& uuid)
{
    QMainViewPanelItem* found = nullptr;
    for (QMainViewPanelItem* item : items()) {
        if (item->viewName() == uuid) {
            found = item;
            break;
        }
    }
    if (!found)
        return;
    m_busy = true;
    const LoopGuard loop(this);
    const bool remove = confirmQuestion(this, mainViewPanelText("Remove view"),
                                        mainViewPanelText("Are you sure you want to remove this view?"));
    // A panel that went meanwhile is left as it is.
    if (!loop.ownerAlive())
        return;
    if (remove) {
        // The save runs once the item is destroyed, which happens only after deleteLater takes
        // effect.
        connect(found, &QObject::destroyed, this, QOverload<>::of(&QMainViewPanel::save));
        found->deleteLater();
    }
    // Reached only while the panel still exists.
    m_busy = false;
}

void QMainViewPanel::onAdminloginChanged(bool logged)
{
    // Handle 0 is included here, although QSplitter keeps it hidden.
    for (int i = 0; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setEnabled(logged);
    m_horizontalAddButton->setVisible(logged);
    m_verticalAddButton->setVisible(logged);
}

void QMainViewPanel::save()
{
    if (m_globalSettings)
        save(m_globalSettings);
}

bool QMainViewPanel::save(GlobalSettingsInterface* settings)
{
    // When the lock fails nothing is written, m_hasSettings stays as it was, and the call returns
    // false.
    if (!settings || !settings->lock())
        return false;
    m_hasSettings = true;
    QStringList names;
    for (QMainViewPanelItem* item : items())
        names << item->viewName();
    // Shown items come first and kept names follow, so the same items are shown after the next
    // load.
    names << m_keptItems;
    settings->setValues({{HasSettingsKey, true},
                         {DockedKey, m_docked},
                         {SizeKey, m_large},
                         {UuidListKey, names},
                         {SizesKey, m_splitter->saveState()}});
    return settings->unlock();
}

void QMainViewPanel::load(GlobalSettingsInterface* settings)
{
    if (!settings)
        return;
    const QVariantHash values = settings->values();
    m_hasSettings = values.value(HasSettingsKey).toBool();
    m_docked = values.value(DockedKey).toBool();
    setDockButtons(m_docked);
    // An undocked panel starts out of sight; docked it counts as shown.
    m_slidOut = !m_docked;
    m_large = values.value(SizeKey).toBool();
    applySize();

    // Loaded again after another handle let the group go: the stored items
    // replace the ones shown.
    for (QMainViewPanelItem* item : items())
        RetiredViews::release(item);
    m_keptItems.clear();
    const QStringList names = values.value(UuidListKey).toStringList();
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        // Example: with two stored names more than MaxShownItems, the first MaxShownItems become
        // items and two are kept; empty names are dropped and disappear at the next save.
        if (items().size() < MaxShownItems)
            addItem(makeItem(name));
        else
            m_keptItems << name;
    }
    if (!m_keptItems.isEmpty() && m_kov && m_kov->appLog())
        m_kov->appLog()->write(QStringLiteral("The stored item list of panel %1 holds %2 items; the first %3 are "
                                              "shown, the others are kept as stored.")
                                   .arg(m_viewName)
                                   .arg(names.size())
                                   .arg(MaxShownItems),
                               QStringLiteral("MainView"));
    // Restored after the items are added, so the stored sizes meet the splitter's widgets.
    m_splitter->restoreState(values.value(SizesKey).toByteArray());
    settings->validate();
}
