/*
 * Lays out embedded views and action buttons over a background picture inside an MDI area, one
 * sub-window per item, with each item's type, uuid, rectangle and button style kept in m_items
 * under its sub-window. Rectangles are stored relative to the background label's position, so
 * toImageRect and fromImageRect convert on every store and restore. The administrator's login
 * switches every item between a movable tool frame and a frameless fixed one through setUnlocked.
 * save and load move the items as four parallel lists in the global settings, while the scroll
 * position lives in local settings and waits until the area's range can hold it.
 */
#include "QEmapView.h"

#include "ActionManagerInterface.h"
#include "AdminManagerInterface.h"
#include "AppLogInterface.h"
#include "ApplicationFolder.h"
#include "BoundedRect.h"
#include "GlobalSettingsInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "ObjectIdPrefix.h"
#include "QActionToolButton.h"
#include "QAdminManager.h"
#include "QViewManager.h"
#include "QWidgetActionShell.h"
#include "RetiredViews.h"
#include "SettingsList.h"
#include "ToolButtonStyles.h"
#include "UuidName.h"

#include <QAction>
#include <QActionGroup>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Keys of the global settings values; the four window keys hold parallel lists, one entry per item
// in the same order.
const QString BackgroundKey = QStringLiteral("background");
const QString EmapTypesKey = QStringLiteral("windowTypes");
const QString EmapUuidsKey = QStringLiteral("windowUuids");
const QString EmapRectsKey = QStringLiteral("windowRects");
const QString FlagsKey = QStringLiteral("windowFlags");
// Scroll position keys, kept in the local settings rather than the global ones.
const QString HorizontalKey = QStringLiteral("hval");
const QString VerticalKey = QStringLiteral("vval");
// Only drops carrying this format are looked at; their text is the type name of the view or action
// to place.
const QString EmapTextFormat = QStringLiteral("text/plain");
// Prefix of an e-map's own type: createItemWidget and isDroppable refuse it.
const QString OwnType = QStringLiteral("EmapView");
const QString LogSource = QStringLiteral("EmapView");

// An unlocked item gets a titled tool frame it can be moved and resized by; a locked one is
// frameless, which is what isLocked tests.
const Qt::WindowFlags UnlockedFlags = Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
const Qt::WindowFlags LockedFlags = Qt::SubWindow | Qt::FramelessWindowHint;
// Milliseconds between checks of which items lie inside the view.
constexpr int VisibilityInterval = 1000;
// Smallest width and height, in pixels, of an item's widget and of its sub-window.
constexpr int MinimumItemSide = 16;

// Locked state is read from the frame flag alone, so it follows whatever setUnlocked last gave the
// sub-window.
bool isLocked(const QMdiSubWindow* subWindow)
{
    return subWindow->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The index of a style's entry in an action button's system menu.
int styleEntry(int style)
{
    // The order matches the entries table in createSubWindow; any other value gives -1, and no
    // check mark changes.
    switch (style) {
    case Qt::ToolButtonIconOnly:
        return 0;
    case Qt::ToolButtonTextOnly:
        return 1;
    case Qt::ToolButtonTextUnderIcon:
        return 2;
    case Qt::ToolButtonTextBesideIcon:
        return 3;
    default:
        return -1;
    }
}

} // namespace

QEmapView::QEmapView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                     GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setAcceptDrops(true);
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setBackground(Qt::NoBrush);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A child of the viewport, so it scrolls with the items; its position is the origin of the
    // image coordinates.
    m_backgroundLabel = new QLabel(m_mdiArea->viewport());
    // Shown at once: the area takes its scroll range from the viewport's
    // shown children, and a background set before the view itself shows
    // would otherwise give no scroll bars.
    m_backgroundLabel->show();

    m_backgroundAction = new QAction(tr("Load a new background image..."), this);
    addAction(m_backgroundAction);
    // The background entry of the context menu shows only to a logged-in administrator and then
    // follows loginChanged.
    m_backgroundAction->setVisible(isLoggedIn());
    connect(m_backgroundAction, &QAction::triggered, this, &QEmapView::setBackground);
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr) {
        connect(admin, &QAdminManager::loginChanged, m_backgroundAction, &QAction::setVisible);
        connect(admin, &QAdminManager::loginChanged, this, QOverload<bool>::of(&QEmapView::setUnlocked));
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // No item exists yet, so this only repaints; createItem sets the lock state of each item it
    // makes.
    setUnlocked(isLoggedIn());
    loadSettings();
    restoreScrollPosition();
    m_visibilityTimer = startTimer(VisibilityInterval);
}

QEmapView::~QEmapView()
{
    // Settings are written before anything is taken apart, while every sub-window still has its
    // frame.
    saveSettings();
    saveScrollPosition();
    // The sub-windows go while the view is whole, and with no item left
    // nothing they report as they go is looked at.
    m_items.clear();
    // With m_items empty, the destroyed handlers of the closing sub-windows and the event filter
    // find no item.
    delete m_mdiArea;
    m_mdiArea = nullptr;
    m_backgroundLabel = nullptr;
}

bool QEmapView::save(GlobalSettingsInterface* settings)
{
    // Nothing is written unless the settings lock; the result is that of unlock.
    if (!settings || !settings->lock())
        return false;
    QVariantHash values;
    values.insert(BackgroundKey, m_backgroundPath);
    QStringList types;
    QStringList uuids;
    QVariantList rects;
    QVariantList flags;
    // Creation order keeps the four lists aligned, and load recreates the items in that same
    // order.
    for (QMdiSubWindow* subWindow : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!m_items.contains(subWindow))
            continue;
        // storeItemRect refreshes only an unlocked item; a locked one keeps the rectangle it had
        // when last unlocked.
        storeItemRect(subWindow);
        const EmapItem& item = m_items[subWindow];
        types.append(item.type);
        uuids.append(item.uuid);
        rects.append(item.rect);
        flags.append(item.style);
    }
    values.insert(EmapTypesKey, types);
    values.insert(EmapUuidsKey, uuids);
    values.insert(EmapRectsKey, rects);
    values.insert(FlagsKey, flags);
    settings->setValues(values);
    return settings->unlock();
}

void QEmapView::load(GlobalSettingsInterface* settings)
{
    // Items are forgotten before their sub-windows close, so nothing they do while closing is
    // taken for an item.
    const QList<QMdiSubWindow*> old = m_items.keys();
    m_items.clear();
    for (QMdiSubWindow* subWindow : old)
        subWindow->close();
    // Null settings leave the map empty and the background as it was.
    if (!settings)
        return;

    const QVariantHash values = settings->values();
    setBackgroundImage(values.value(BackgroundKey).toString());
    const QVariantList types = settingsList(values.value(EmapTypesKey));
    const QVariantList uuids = settingsList(values.value(EmapUuidsKey));
    const QVariantList rects = settingsList(values.value(EmapRectsKey));
    const QVariantList flags = settingsList(values.value(FlagsKey));
    const int count = types.size();
    // Lists of unequal length, such as 3 types and 2 rects, load no item at all, though the
    // background still loads.
    if (count > 0 && uuids.size() == count && rects.size() == count && flags.size() == count) {
        for (int i = 0; i < count; ++i)
            // A stored rectangle may hold any number; moved by the
            // picture's offset it must stay in int.
            createItem(types.at(i).toString(), uuids.at(i).toString(),
                       boundedRect(rects.at(i).toRect(), QWIDGETSIZE_MAX), flags.at(i).toInt());
    }
    settings->validate();
    update();
}

void QEmapView::setBackground()
{
    // The file dialog runs its own loop; only a view still alive after it takes the chosen path.
    const LoopGuard loop(this);
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Image"), applicationFolder(),
                                                      tr("Image Files (*.png *.jpg *.bmp)"));
    if (path.isEmpty() || !loop.ownerAlive())
        return;
    setBackgroundImage(path);
    setModified();
}

void QEmapView::setUnlocked(bool unlocked)
{
    // Re-adding each sub-window to the area can move the scroll bars, so their values are read
    // before and put back after.
    QScrollBar* horizontal = m_mdiArea->horizontalScrollBar();
    QScrollBar* vertical = m_mdiArea->verticalScrollBar();
    const int h = horizontal->value();
    const int v = vertical->value();
    for (QMdiSubWindow* subWindow : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (m_items.contains(subWindow))
            setUnlocked(subWindow, unlocked);
    }
    horizontal->setValue(h);
    vertical->setValue(v);
    // The hint shows to the administrator only.
    update();
}

void QEmapView::setUnlocked(QMdiSubWindow* subWindow, bool unlocked)
{
    if (!subWindow)
        return;
    // m_applyingLock keeps the event filter from taking the moves made here for a user's change;
    // restoring the old value lets calls nest.
    const bool wasApplying = m_applyingLock;
    m_applyingLock = true;
    // The frame's rectangle is kept before the flags change, but only while the item is still
    // unlocked.
    storeItemRect(subWindow);

    QWidget* widget = subWindow->widget();
    if (subWindow->layout())
        subWindow->layout()->activate();
    // The contents' rectangle in image coordinates: a locked item takes exactly the area its
    // contents had, so dropping the frame does not shift them.
    const QRect inner = widget ? toImageRect(QRect(widget->mapTo(m_mdiArea->viewport(), QPoint(0, 0)), widget->size()))
                               : toImageRect(subWindow->geometry());

    // A locked item's fixed size is lifted first, or the new geometry would be clamped to it.
    subWindow->setMinimumSize(1, 1);
    subWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The new window flags take effect by taking the sub-window out of the area and adding it
    // back.
    m_mdiArea->removeSubWindow(subWindow);
    subWindow->setWindowFlags(unlocked ? UnlockedFlags : LockedFlags);
    m_mdiArea->addSubWindow(subWindow);

    // Unlocking restores the stored frame rectangle; locking fixes the size, so a frameless item
    // cannot be resized.
    if (!isLocked(subWindow)) {
        restoreItemRect(subWindow);
    } else {
        subWindow->setGeometry(fromImageRect(inner));
        subWindow->setFixedSize(subWindow->geometry().size());
    }
    subWindow->show();
    m_applyingLock = wasApplying;
}

void QEmapView::closeSubWindow()
{
    QMdiSubWindow* subWindow = m_mdiArea->currentSubWindow();
    if (!subWindow || !m_items.contains(subWindow))
        return;
    QMessageBox question(QMessageBox::Question, tr("KOV"), tr("Are you sure you want to remove this item?"),
                         QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // While the question runs its loop, the sub-window or the view may go; the pointer guard,
    // ownerAlive and a fresh lookup in m_items each check that before anything is removed.
    QPointer<QMdiSubWindow> guard(subWindow);
    const LoopGuard loop(this, &question);
    if (question.exec() != QMessageBox::Ok || !loop.ownerAlive() || !guard || !m_items.contains(subWindow))
        return;
    // Taking the item out first means the destroyed handler and the event filter find nothing for
    // the closing frame.
    const QString uuid = m_items.take(subWindow).uuid;
    // The embedded view goes at once, unless a loop of its own still runs:
    // what it writes into its settings as it goes must not come back after
    // its groups are removed (which take nothing more from a view that waits).
    if (QWidget* embedded = subWindow->widget()) {
        subWindow->setWidget(nullptr);
        RetiredViews::release(embedded);
    }
    subWindow->close();
    // The item's settings groups are named by its uuid and are removed from both stores.
    if (m_localSettings)
        m_localSettings->removeChild(uuid);
    if (m_globalSettings)
        m_globalSettings->removeChild(uuid);
    setModified();
    update();
}

void QEmapView::setToolButtonTextBesideIcon()
{
    setItemToolButtonStyle(m_mdiArea->currentSubWindow(), Qt::ToolButtonTextBesideIcon);
}

void QEmapView::setToolButtonTextUnderIcon()
{
    setItemToolButtonStyle(m_mdiArea->currentSubWindow(), Qt::ToolButtonTextUnderIcon);
}

void QEmapView::setToolButtonTextOnly()
{
    setItemToolButtonStyle(m_mdiArea->currentSubWindow(), Qt::ToolButtonTextOnly);
}

void QEmapView::setToolButtonIconOnly()
{
    setItemToolButtonStyle(m_mdiArea->currentSubWindow(), Qt::ToolButtonIconOnly);
}

void QEmapView::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    // The MDI area is sized by hand to fill the view; no layout holds it.
    m_mdiArea->setGeometry(rect());
    updateScrollRange();
    applyPendingScroll();
}

void QEmapView::showEvent(QShowEvent* event)
{
    QViewWidget::showEvent(event);
    updateScrollRange();
    applyPendingScroll();
    // The area computes its scroll range as it shows; what is not yet in
    // range now is given up once that has run.
    QTimer::singleShot(0, this, [this] {
        applyPendingScroll();
        m_scrollPending = false;
    });
}

void QEmapView::paintEvent(QPaintEvent* event)
{
    QViewWidget::paintEvent(event);
    // The hint is painted only for a logged-in administrator on an e-map with no items and no
    // background picture.
    if (!isLoggedIn() || !m_items.isEmpty() || !m_backgroundLabel->pixmap(Qt::ReturnByValue).isNull())
        return;
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 150));
    // In a small cell the lines break at word boundaries instead of being
    // cut at both edges; a few pixels keep them off the cell's frame.
    const int margin = fontMetrics().averageCharWidth();
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap,
                     tr("Drag actions and views here. \r\nClick a right mouse button to change a background image ..."));
}

void QEmapView::dragEnterEvent(QDragEnterEvent* event)
{
    // Ignored unless the administrator is logged in and the text names a type that may be placed.
    event->ignore();
    const QMimeData* data = event->mimeData();
    if (!isLoggedIn() || !data || !data->hasFormat(EmapTextFormat) || !isDroppable(data->text()))
        return;
    event->acceptProposedAction();
    // m_dragFlag stops mouseMoveEvent from panning while something is being dragged in.
    m_dragFlag = true;
}

void QEmapView::dragMoveEvent(QDragMoveEvent* event)
{
    Q_UNUSED(event)
}

void QEmapView::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event)
    m_dragFlag = false;
}

void QEmapView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    QMdiSubWindow* subWindow = nullptr;
    if (isLoggedIn() && data && data->hasFormat(EmapTextFormat))
        subWindow = createItem(data->text(), QString(), QRect(), 0);
    if (subWindow) {
        // The drop point is mapped into viewport coordinates, where the sub-windows live.
        subWindow->move(m_mdiArea->viewport()->mapFrom(this, event->pos()));
        subWindow->show();
        setModified();
        update();
        event->acceptProposedAction();
    } else {
        // A source that moves its object keeps it.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    m_dragFlag = false;
}

void QEmapView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the left button pans the map: the bars move against the mouse, so a move of 10
    // pixels to the right lowers the horizontal value by 10.
    if (m_dragFlag || !(event->buttons() & Qt::LeftButton))
        return;
    // A null last position marks the first move of a drag, which only records the start; release
    // clears it again.
    if (!m_lastMousePosition.isNull()) {
        const QPoint moved = event->pos() - m_lastMousePosition;
        QScrollBar* horizontal = m_mdiArea->horizontalScrollBar();
        QScrollBar* vertical = m_mdiArea->verticalScrollBar();
        horizontal->setValue(horizontal->value() - moved.x());
        vertical->setValue(vertical->value() - moved.y());
    }
    m_lastMousePosition = event->pos();
}

void QEmapView::mouseReleaseEvent(QMouseEvent* event)
{
    QViewWidget::mouseReleaseEvent(event);
    m_lastMousePosition = QPoint();
}

void QEmapView::timerEvent(QTimerEvent* event)
{
    // Only the view's own visibility timer is handled here; any other timer goes to the base
    // class.
    if (event->timerId() == m_visibilityTimer)
        updateItemVisibility();
    else
        QViewWidget::timerEvent(event);
}

bool QEmapView::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves and resizes of an unlocked item count as a change, and only when its image
    // rectangle differs from the stored one.
    if (event->type() != QEvent::Move && event->type() != QEvent::Resize)
        return QViewWidget::eventFilter(watched, event);
    auto* subWindow = qobject_cast<QMdiSubWindow*>(watched);
    const auto it = subWindow ? m_items.constFind(subWindow) : m_items.constEnd();
    if (!m_applyingLock && it != m_items.constEnd() && !isLocked(subWindow) &&
        toImageRect(subWindow->geometry()) != it->rect)
        setModified();
    return QViewWidget::eventFilter(watched, event);
}

QMdiSubWindow* QEmapView::createItem(const QString& type, const QString& uuid, const QRect& rect, int style)
{
    // A new item gets a fresh name; a loaded one keeps its uuid, which also names its settings
    // groups.
    const QString id = uuid.isEmpty() ? makeUuidName(QStringLiteral("emapitem")) : uuid;
    QWidget* widget = createItemWidget(type, id, style);
    if (!widget)
        return nullptr;
    QMdiSubWindow* subWindow = createSubWindow(widget);
    // If the area gives no sub-window, the widget made for it is deleted here.
    if (!subWindow) {
        delete widget;
        return nullptr;
    }
    EmapItem item;
    item.type = type;
    item.uuid = id;
    item.style = style;
    // An empty rect takes the sub-window's own geometry; a stored one is moved from image into
    // viewport coordinates.
    if (rect.isEmpty()) {
        item.rect = toImageRect(subWindow->geometry());
    } else {
        item.rect = rect;
        subWindow->setGeometry(fromImageRect(rect));
    }
    m_items.insert(subWindow, item);
    // Whatever ends the sub-window ends its item.
    connect(subWindow, &QObject::destroyed, this, [this, subWindow] { m_items.remove(subWindow); });
    subWindow->show();
    // Every item starts unlocked and is locked here at once unless the administrator is logged in.
    setUnlocked(subWindow, isLoggedIn());
    return subWindow;
}

QWidget* QEmapView::createItemWidget(const QString& type, const QString& uuid, int style)
{
    // An e-map is never placed in an e-map, under any name that would make one.
    if (objectIdPrefix(type) == OwnType)
        return nullptr;
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr;
    QWidget* widget = nullptr;
    // Types with these prefixes become action buttons even when a view of that name is registered.
    const bool isButtonType = type.startsWith(QLatin1String("video.")) || type.startsWith(QLatin1String("layout.")) ||
                              type.startsWith(QLatin1String("layoutGroup."));
    if (views && views->isRegistered(type) && !isButtonType) {
        // Each embedded view gets settings groups named by the item's uuid, so its state is kept
        // with the e-map's settings.
        LocalSettingsInterface* local = m_localSettings ? m_localSettings->child(uuid) : nullptr;
        GlobalSettingsInterface* global = m_globalSettings ? m_globalSettings->child(uuid) : nullptr;
        widget = views->createView(this, type, local, global, m_context.toHash());
    } else if (actions && actions->isRegistered(type)) {
        if (QAction* action = actions->createAction(this, type, m_context.toHash()))
            widget = createActionButton(action, style);
    }
    if (!widget)
        return nullptr;
    // The same size limits as the sub-window, so the contents can follow any frame size down to
    // the minimum.
    widget->setMinimumSize(MinimumItemSide, MinimumItemSide);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return widget;
}

QWidget* QEmapView::createActionButton(QAction* action, int style)
{
    // A widget action is wrapped in a shell; any other action becomes an auto-raised tool button
    // with 32-pixel icons, and being reparented to it, goes when the button does.
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
        return new QWidgetActionShell(widgetAction, m_mdiArea);
    auto* button = new QActionToolButton(m_mdiArea);
    // A stored style is applied only when it is a valid tool button style; otherwise the button
    // keeps its default.
    if (isToolButtonStyle(style))
        button->setToolButtonStyle(Qt::ToolButtonStyle(style));
    button->setDefaultAction(action);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    action->setParent(button);
    return button;
}

QMdiSubWindow* QEmapView::createSubWindow(QWidget* widget)
{
    // Every sub-window is made with the unlocked frame; createItem then applies the current lock
    // state.
    QMdiSubWindow* subWindow = m_mdiArea->addSubWindow(widget, UnlockedFlags);
    if (!subWindow)
        return nullptr;
    auto* menu = new QMenu(subWindow);
    // Only a tool button item gets the four exclusive style entries and a separator, so on its
    // menu they sit at indexes 0 to 3, which setItemToolButtonStyle relies on; every item gets the
    // remove entry.
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        const struct
        {
            const char* text;
            void (QEmapView::*slot)();
            int style;
        } entries[] = {
            {QT_TR_NOOP("Icon only"), &QEmapView::setToolButtonIconOnly, Qt::ToolButtonIconOnly},
            {QT_TR_NOOP("Text only"), &QEmapView::setToolButtonTextOnly, Qt::ToolButtonTextOnly},
            {QT_TR_NOOP("Text under icon"), &QEmapView::setToolButtonTextUnderIcon, Qt::ToolButtonTextUnderIcon},
            {QT_TR_NOOP("Text beside icon"), &QEmapView::setToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon},
        };
        for (const auto& entry : entries) {
            QAction* action = menu->addAction(tr(entry.text));
            action->setCheckable(true);
            group->addAction(action);
            action->setChecked(button->toolButtonStyle() == entry.style);
            connect(action, &QAction::triggered, this, entry.slot);
        }
        menu->addSeparator();
    }
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    QAction* remove =
        menu->addAction(icons ? icons->icon(QStringLiteral("close"), 0) : QIcon(), tr("Remove this item"));
    connect(remove, &QAction::triggered, this, &QEmapView::closeSubWindow);

    subWindow->setSystemMenu(menu);
    subWindow->setWindowTitle(QString());
    // Closing deletes the sub-window, which fires destroyed and drops its item from m_items.
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setMinimumSize(MinimumItemSide, MinimumItemSide);
    subWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The filter lets eventFilter notice the user moving or resizing the item.
    subWindow->installEventFilter(this);
    return subWindow;
}

void QEmapView::setBackgroundImage(const QString& path)
{
    QPixmap pixmap;
    if (!path.isEmpty()) {
        // The path comes with the server's settings: only a regular file is
        // opened, since reading a device or a pipe could block the window.
        if (!QFileInfo(path).isFile() || !pixmap.load(path)) {
            // A failed load leaves an empty picture, so the label shrinks to nothing, while the
            // path is still kept and saved.
            pixmap = QPixmap();
            if (m_kov && m_kov->appLog())
                m_kov->appLog()->write(QStringLiteral("E-map background is no readable image file: %1").arg(path),
                                       LogSource);
        }
    }
    // The label's fixed size is the picture's size, which the area takes as its scroll range
    // through updateScrollRange.
    m_backgroundLabel->setFixedSize(pixmap.size());
    m_backgroundLabel->setPixmap(pixmap);
    updateScrollRange();
    m_backgroundPath = path;
}

void QEmapView::updateScrollRange()
{
    // The area computes its scroll range from the viewport's children only
    // when a sub-window moves or resizes or a child of the viewport goes; a
    // resize of an area without sub-windows leaves it alone. A passing child
    // gives it the cue, so that the background alone scrolls too.
    delete new QObject(m_mdiArea->viewport());
}

void QEmapView::storeItemRect(QMdiSubWindow* subWindow)
{
    auto it = m_items.find(subWindow);
    if (it != m_items.end() && !isLocked(subWindow))
        it->rect = toImageRect(subWindow->geometry());
}

void QEmapView::restoreItemRect(QMdiSubWindow* subWindow)
{
    const auto it = m_items.constFind(subWindow);
    if (it != m_items.constEnd())
        subWindow->setGeometry(fromImageRect(it->rect));
}

QRect QEmapView::toImageRect(const QRect& rect) const
{
    // Viewport coordinates less the label's position: with the label scrolled to (-40, -30), a
    // frame at (10, 20) is stored as (50, 50).
    return rect.translated(-m_backgroundLabel->pos());
}

QRect QEmapView::fromImageRect(const QRect& rect) const
{
    return rect.translated(m_backgroundLabel->pos());
}

void QEmapView::setItemToolButtonStyle(QMdiSubWindow* subWindow, int style)
{
    // Only an item whose widget is a tool button takes a style.
    auto it = subWindow ? m_items.find(subWindow) : m_items.end();
    auto* button = subWindow ? qobject_cast<QToolButton*>(subWindow->widget()) : nullptr;
    if (it == m_items.end() || !button)
        return;
    button->setToolButtonStyle(Qt::ToolButtonStyle(style));
    it->style = style;
    QMenu* menu = subWindow->systemMenu();
    const int entry = styleEntry(style);
    // Checking one action of the exclusive group unchecks the one checked before.
    if (menu && menu->actions().size() > 3 && entry >= 0)
        menu->actions().at(entry)->setChecked(true);
}

void QEmapView::restoreScrollPosition()
{
    if (!m_localSettings)
        return;
    m_pendingScroll = QPoint(m_localSettings->value(HorizontalKey, 0).toInt(),
                             m_localSettings->value(VerticalKey, 0).toInt());
    // The stored values often lie outside the range this early; they stay pending and are tried
    // again on resize and show.
    m_scrollPending = true;
    applyPendingScroll();
}

void QEmapView::applyPendingScroll()
{
    if (!m_scrollPending)
        return;
    QScrollBar* horizontal = m_mdiArea->horizontalScrollBar();
    QScrollBar* vertical = m_mdiArea->verticalScrollBar();
    horizontal->setValue(m_pendingScroll.x());
    vertical->setValue(m_pendingScroll.y());
    // A scroll bar clamps its value to its range: asking for 500 with a maximum of 300 reads back
    // 300, and the scroll stays pending.
    if (horizontal->value() == m_pendingScroll.x() && vertical->value() == m_pendingScroll.y())
        m_scrollPending = false;
}

void QEmapView::saveScrollPosition()
{
    if (!m_localSettings)
        return;
    // Never shown: the stored position stays as it was.
    const QPoint position = m_scrollPending ? m_pendingScroll
                                            : QPoint(m_mdiArea->horizontalScrollBar()->value(),
                                                     m_mdiArea->verticalScrollBar()->value());
    m_localSettings->setValue(HorizontalKey, position.x());
    m_localSettings->setValue(VerticalKey, position.y());
}

void QEmapView::updateItemVisibility()
{
    // Checked once a second: a hidden view leaves its items as they are.
    if (!isVisible())
        return;
    for (QMdiSubWindow* subWindow : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* widget = subWindow->widget();
        if (!widget)
            continue;
        const QRect frame = subWindow->geometry();
        const QRect placed(mapToParent(frame.topLeft()), mapToParent(frame.bottomRight()));
        // An item's widget is hidden while its placed frame misses the view's geometry, and shown
        // again once they meet.
        widget->setVisible(placed.intersects(geometry()));
    }
}

bool QEmapView::isDroppable(const QString& text) const
{
    // The same refusal as in createItemWidget; otherwise any type registered with either manager
    // may be dropped.
    if (objectIdPrefix(text) == OwnType)
        return false;
    ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr;
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    return (actions && actions->isRegistered(text)) || (views && views->isRegistered(text));
}

bool QEmapView::isLoggedIn() const
{
    // Without a core or an admin manager, the view counts as locked.
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    return admin && admin->isLoggedIn();
}
