/*
 * Shows the grid layout manager's tree of groups and layouts and lets the administrator add,
 * rename, time, re-icon, move and delete them. When the context names a window, selecting an item
 * sets that window's view, and the window's view changes select the item in turn. m_reloading
 * keeps the selection changes caused by refilling the tree from reaching the window. Each change
 * from the manager refills the tree, keeping which branches are open and the current item. The
 * open branches are also kept in the local settings between runs. Each menu or dialog runs under a
 * LoopGuard and acts afterwards only if the view still exists.
 */
#include "QGridLayoutManagerView.h"

#include "ConfirmQuestion.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminManager.h"
#include "QGetIconDialog.h"
#include "QGridLayoutManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QXmlAction.h"
#include "QXmlDocumentReader.h"
#include "QXmlMenu.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "ShownText.h"
#include "UuidName.h"

#include <QCursor>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace {

// Local-settings key of a hash from element object to whether its branch is open.
const QString ExpandedItemsKey = QStringLiteral("expandedItems");
// Context key naming the window whose view this tree drives.
const QString LayoutManagerViewWindowKey = QStringLiteral("window");
// A new layout stays this many seconds when its group cycles.
constexpr int NewLayoutTime = 5;

// A null item, such as the parent of a top-level item, also gives an empty object.
QString itemObject(const QTreeWidgetItem* item)
{
    const auto* xmlItem = dynamic_cast<const QXmlTreeWidgetItem*>(item);
    return xmlItem ? xmlItem->object() : QString();
}

} // namespace

QGridLayoutManagerView::QGridLayoutManagerView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                               GlobalSettingsInterface* global, const QVariantHash& context,
                                               QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    buildWidgets();
    connect(m_addPushButton, &QPushButton::clicked, this, &QGridLayoutManagerView::addNewElement);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &QGridLayoutManagerView::updateButtons);

    QWindowManager* windows = m_kov ? m_kov->windows() : nullptr;
    const QString window = m_context.value(LayoutManagerViewWindowKey).toString();
    // Without a window name, selection drives nothing and the tree only browses.
    if (!window.isEmpty()) {
        m_windowName = window;
        if (windows) {
            connect(windows->windowState(m_windowName), &QWindowState::currentViewChanged, this,
                    &QGridLayoutManagerView::setCurrentLayout);
        }
        connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &QGridLayoutManagerView::changeCurrentViewForWindow);
    }

    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QGridLayoutManagerView::onLoginChanged);
    if (QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr) {
        connect(layouts, &QGridLayoutManager::layoutChanged, this, &QGridLayoutManagerView::refresh);
        // A drop of one item on another goes straight to the manager, which moves the elements.
        connect(m_tree, &QXmlTreeWidget::itemDroppedOnAnother, layouts, &QGridLayoutManager::relocateElements);
    }
    connect(m_tree, &QXmlTreeWidget::itemTextEdited, this, &QGridLayoutManagerView::onItemTextEdited);
    connect(m_tree, &QXmlTreeWidget::itemRightClicked, this, &QGridLayoutManagerView::contextMenuForItem);
    connect(m_tree, &QXmlTreeWidget::toolButtonClicked, this, &QGridLayoutManagerView::showLayoutOnMonitor);

    // The tree must be filled before the expansion state can be laid on its items.
    fillTree();
    // With no local settings the invalid variant gives an empty hash, so every branch opens.
    const QVariant expanded = m_localSettings ? m_localSettings->value(ExpandedItemsKey, QVariantHash()) : QVariant();
    applyExpandedItems(expanded.toHash());
    if (windows && !m_windowName.isEmpty())
        setCurrentLayout(windows->windowState(m_windowName)->view());
    m_addPushButton->setVisible(isLoggedIn());
}

// Written on destruction only, so a crash loses the expansion changes of the session.
QGridLayoutManagerView::~QGridLayoutManagerView()
{
    if (m_localSettings)
        m_localSettings->setValue(ExpandedItemsKey, collectExpandedItems());
}

void QGridLayoutManagerView::buildWidgets()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QGridLayoutManagerViewClass"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("QGridLayoutManagerView"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(2, 2, 2, 2);

    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    m_tree = new QXmlTreeWidget(this, icons);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->headerItem()->setText(0, tr("Layouts"));
    m_tree->header()->setVisible(false);
    verticalLayout->addWidget(m_tree);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* upDownVerticalLayout = new QVBoxLayout();
    upDownVerticalLayout->setObjectName(QStringLiteral("upDownVerticalLayout"));
    upDownVerticalLayout->setSpacing(6);
    horizontalLayout->addLayout(upDownVerticalLayout);
    m_addPushButton = new QPushButton(QIcon(QStringLiteral(":/icons/add.png")), tr("Add layout "), this);
    m_addPushButton->setObjectName(QStringLiteral("addPushButton"));
    m_addPushButton->setFlat(true);
    m_addPushButton->setMinimumWidth(40);
    horizontalLayout->addWidget(m_addPushButton);
    verticalLayout->addLayout(horizontalLayout);
}

// Adds the tree's tool button, whose clicks open the window menu, only when more than one startup
// window exists. The login-dependent state is applied once the content is in place.
void QGridLayoutManagerView::fillTree()
{
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    m_tree->setIconManager(icons);
    loadTree();
    if (manyStartupWindows()) {
        auto* button = new QToolButton();
        button->setObjectName(QStringLiteral("transparentButton"));
        button->setAutoRaise(true);
        if (icons)
            button->setIcon(icons->icon(QStringLiteral("disconnect"), 0));
        m_tree->setToolButton(button);
    }
    onLoginChanged();
}

// Held true while the content is replaced, so selection signals from the refill do not change the
// window's view. Without a manager the tree is just emptied.
void QGridLayoutManagerView::loadTree()
{
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    m_reloading = true;
    if (layouts)
        m_tree->setContent(layouts->layouts(), true);
    else
        m_tree->clear();
    m_reloading = false;
}

void QGridLayoutManagerView::onLoginChanged()
{
    const bool loggedIn = isLoggedIn();
    setAcceptingDrops(loggedIn);
    m_tree->setItemsTextEditable(loggedIn);
    // Dragging stays possible while logged out when there are several startup windows.
    m_tree->setDragEnabled(loggedIn || manyStartupWindows());
    m_addPushButton->setVisible(loggedIn);
}

void QGridLayoutManagerView::updateButtons()
{
    m_addPushButton->setVisible(isLoggedIn());
}

// Unlike onLoginChanged, this toggles dragging, editing and drops together, without regard to
// startup windows.
void QGridLayoutManagerView::setDragEnabled(bool enable)
{
    m_tree->setDragEnabled(enable);
    m_tree->setItemsTextEditable(enable);
    setAcceptingDrops(enable);
}

void QGridLayoutManagerView::setAcceptingDrops(bool accept)
{
    // Drops reach the tree's handlers through its viewport as well, so both
    // must refuse them.
    m_tree->setAcceptDrops(accept);
    m_tree->viewport()->setAcceptDrops(accept);
}

void QGridLayoutManagerView::changeCurrentViewForWindow()
{
    if (m_reloading)
        return;
    setWindowView(m_tree->currentObject());
}

void QGridLayoutManagerView::setCurrentLayout(const QString& newLayout)
{
    m_tree->setCurrentObject(newLayout);
}

// Both arguments are ignored: any change refills the whole tree. The current item is put back with
// m_reloading set, so the window is not told to switch.
void QGridLayoutManagerView::refresh(const QString& /*object*/, int /*reason*/)
{
    const QVariantHash expanded = collectExpandedItems();
    const QString current = m_tree->currentObject();
    loadTree();
    applyExpandedItems(expanded);
    m_reloading = true;
    m_tree->setCurrentObject(current);
    m_reloading = false;
}

// The first top item itself is never recorded, since applyExpandedItems always opens it. Example:
// top A holds B (closed) holding C, then top D: the hash gets B false and D, but not C.
QVariantHash QGridLayoutManagerView::collectExpandedItems() const
{
    // The items in on-screen order below the top item: those inside a
    // collapsed branch are not seen. The walk goes by the items themselves,
    // as asking the view for the item below each one costs a walk of its own.
    QVariantHash expanded;
    QTreeWidgetItem* first = m_tree->topLevelItem(0);
    if (first && first->isExpanded())
        collectChildren(first, &expanded);
    for (int i = 1; i < m_tree->topLevelItemCount(); ++i)
        collectExpanded(m_tree->topLevelItem(i), &expanded);
    return expanded;
}

// A hidden item and everything under it is skipped. An item with no object is stored under the
// empty key, which applying ignores.
void QGridLayoutManagerView::collectExpanded(const QTreeWidgetItem* item, QVariantHash* expanded)
{
    if (item->isHidden())
        return;
    expanded->insert(itemObject(item), item->isExpanded());
    if (item->isExpanded())
        collectChildren(item, expanded);
}

void QGridLayoutManagerView::collectChildren(const QTreeWidgetItem* parent, QVariantHash* expanded)
{
    for (int i = 0; i < parent->childCount(); ++i)
        collectExpanded(parent->child(i), expanded);
}

void QGridLayoutManagerView::applyExpandedItems(const QVariantHash& expanded)
{
    // Nothing to do on an empty tree.
    QTreeWidgetItem* first = m_tree->topLevelItem(0);
    if (!first)
        return;
    first->setExpanded(true);
    applyChildren(first, expanded);
    for (int i = 1; i < m_tree->topLevelItemCount(); ++i)
        applyExpanded(m_tree->topLevelItem(i), expanded);
}

void QGridLayoutManagerView::applyExpanded(QTreeWidgetItem* item, const QVariantHash& expanded)
{
    if (item->isHidden())
        return;
    const QString object = itemObject(item);
    // Unknown items, such as one added since the state was saved, open by default. The same holds
    // for items without an object.
    const bool known = !object.isEmpty() && expanded.contains(object);
    item->setExpanded(known ? expanded.value(object).toBool() : true);
    // Children are seen only when their parent ends up expanded, as a walk
    // down the screen would see them.
    if (item->isExpanded())
        applyChildren(item, expanded);
}

void QGridLayoutManagerView::applyChildren(QTreeWidgetItem* parent, const QVariantHash& expanded)
{
    for (int i = 0; i < parent->childCount(); ++i)
        applyExpanded(parent->child(i), expanded);
}

// A new element goes into the current item if that is a group, else into the current item's parent
// if that is a group, else into the root group. For example, with a layout inside group G
// selected, it goes into G.
void QGridLayoutManagerView::addNewElement()
{
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    if (!layouts)
        return;
    QString parentGroup = layouts->rootGroup();
    if (QTreeWidgetItem* current = m_tree->currentItem()) {
        const QString object = itemObject(current);
        const QString parentObject = itemObject(current->parent());
        if (!object.isEmpty() && layouts->isGroup(object))
            parentGroup = object;
        else if (!parentObject.isEmpty() && layouts->isGroup(parentObject))
            parentGroup = parentObject;
    }

    // The types element is deep-copied into a local document, so the inserted "New group" entry
    // leaves the manager's own element unchanged.
    QDomDocument doc;
    QDomElement menuRoot = doc.importNode(layouts->types(), true).toElement();
    doc.appendChild(menuRoot);
    QDomElement newGroup = doc.createElement(QStringLiteral("item"));
    newGroup.setAttribute(QStringLiteral("text"), tr("New group"));
    newGroup.setAttribute(QStringLiteral("icon"), QStringLiteral("folder"));
    menuRoot.insertBefore(newGroup, menuRoot.firstChildElement());

    QXmlMenu menu(m_kov, this);
    menu.setContent(menuRoot);
    const LoopGuard loop(this, &menu);
    auto* chosen = qobject_cast<QXmlAction*>(menu.exec(QCursor::pos()));
    if (!chosen || !loop.ownerAlive())
        return;
    const QString id = makeUuidName(QStringLiteral("id"));
    const QString text = chosen->text();
    // An action with no object makes a group. Otherwise a layout of that type is added, shown for
    // NewLayoutTime seconds when its group cycles.
    const QString result = chosen->object().isEmpty()
                               ? layouts->addGroup(id, text, parentGroup)
                               : layouts->addLayout(id, chosen->object(), text, NewLayoutTime, parentGroup);
    // An empty result means the manager refused; its last refusal, if any, is shown as the reason.
    if (result.isEmpty()) {
        const QString reason = managerRefusal();
        tellRefusal(tr("New element"), reason.isEmpty() ? tr("The new element could not be added.")
                                                        : tr("The new element could not be added: %1.").arg(reason));
        return;
    }
    // If the tree has no item for the new element, it is neither shown nor opened for naming.
    QXmlTreeWidgetItem* item = m_tree->itemByObject(result);
    if (!item)
        return;
    // The new element is shown on the window, brought into sight and opened for naming at once.
    setWindowView(result);
    m_tree->scrollToItem(item);
    m_tree->editItem(item, 0);
}

void QGridLayoutManagerView::onItemTextEdited(const QString& object, const QString& text)
{
    if (object.isEmpty())
        return;
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    if (!layouts)
        return;
    // The change refills the tree, which deletes the very item whose edit is
    // being reported: it is stored, or refused, once the tree has finished
    // with the item. An element deleted meanwhile has left the tree already.
    QMetaObject::invokeMethod(
        this,
        [this, layouts, object, text] {
            // The queued call has this view as its context, so it is dropped if the view is
            // destroyed first. A failed rename is reported only while the element still exists.
            if (!layouts->setElementText(object, text) && layouts->isRegistered(object))
                refuseName(text);
        },
        Qt::QueuedConnection);
}

// The reasons are tried in order: an empty name, then a character the reader cannot read back,
// then a failure without a reason, then the manager's reason.
void QGridLayoutManagerView::refuseName(const QString& text)
{
    // The item shows its former name again before the operator is told.
    // The box has no parent, like the view's question, so that a view that
    // goes while it is open takes nothing of it along; nothing of the view
    // is touched once it is closed.
    refresh(QString(), 0);
    QChar found;
    QString why;
    if (text.isEmpty()) {
        why = tr("An element needs a name. The element keeps its name.");
    } else if (!QXmlDocumentReader::readsBack(text, &found)) {
        why = tr("The name holds the character %1, which the layout tree cannot store. The element keeps its name.")
                  .arg(QXmlDocumentReader::characterName(found));
    } else if (managerRefusal().isEmpty()) {
        why = tr("The layout tree could not be stored with the name. The element keeps its name.");
    } else {
        why = tr("The layout tree could not be stored with the name: %1. The element keeps its name.")
                  .arg(managerRefusal());
    }
    tellRefusal(tr("Rename"), why);
}

// Empty when there is no manager or it gave no reason.
QString QGridLayoutManagerView::managerRefusal() const
{
    const QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr;
    return layouts ? layouts->lastRefusal() : QString();
}

void QGridLayoutManagerView::tellRefusal(const QString& title, const QString& why)
{
    QMessageBox box(QMessageBox::Warning, title, why, QMessageBox::Ok, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Still the view's loop: a view retired meanwhile waits for it, and the
    // control's end closes it.
    const LoopGuard loop(this, &box);
    box.exec();
}

void QGridLayoutManagerView::contextMenuForItem(const QString& object)
{
    if (!isLoggedIn())
        return;
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    auto icon = [icons](const char* name) { return icons ? icons->icon(QLatin1String(name), 0) : QIcon(); };
    QMenu menu(this);
    QAction* displayTime = menu.addAction(icon("time"), tr("Display time..."));
    QAction* changeIcon = menu.addAction(icon("icon"), tr("Change icon..."));
    QAction* remove = nullptr;
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    // The root group holds the whole installation's tree: it is never
    // offered for deleting.
    if (layouts && object != layouts->rootGroup()) {
        menu.addSeparator();
        remove = menu.addAction(icon("delete"), tr("Delete"));
    }
    const LoopGuard loop(this, &menu);
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen || !loop.ownerAlive())
        return;
    if (chosen == displayTime)
        editDisplayTime(object);
    else if (chosen == changeIcon)
        changeElementIcon(object);
    else if (chosen == remove)
        removeCurrentElement();
}

// Accepts any whole number of seconds from 0 up to INT_MAX. The dialog starts from the element's
// current time.
void QGridLayoutManagerView::editDisplayTime(const QString& object)
{
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    if (!layouts)
        return;
    bool ok = false;
    const LoopGuard loop(this);
    const int value = QInputDialog::getInt(
        this, tr("Layout display time"), tr("Enter number of seconds this layout should be displayed when its group is active:"),
        layouts->elementTime(object), 0, INT_MAX, 1, &ok);
    if (ok && loop.ownerAlive())
        layouts->setElementTime(object, value);
}

void QGridLayoutManagerView::changeElementIcon(const QString& object)
{
    // An empty object leaves the dialog without a prefix, so every icon is offered. An empty
    // choice is passed on as the default icon.
    QGetIconDialog dialog(m_kov ? m_kov->iconManager() : nullptr, this, QString());
    const LoopGuard loop(this, &dialog);
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    if (QGridLayoutManager* layouts = m_kov ? m_kov->layouts() : nullptr)
        layouts->changeIcon(object, dialog.selectedIcon());
}

// Works on the tree's current item, not on a given object, and refuses the root group here as
// well.
void QGridLayoutManagerView::removeCurrentElement()
{
    GridLayoutManagerInterface* layouts = m_kov ? m_kov->gridLayoutManager() : nullptr;
    const QString current = m_tree->currentObject();
    if (!layouts || current.isEmpty() || current == layouts->rootGroup())
        return;
    if (!confirmQuestion(this, tr("Remove element"), tr("Do you really want to remove this element?")))
        return;
    layouts->deleteElement(current);
    // After the deletion the window is told to show no view.
    setWindowView(QString());
}

// Offers every window, with its icon and shortened title, and keeps the window name in the
// action's data. The chosen window is then switched to the layout.
void QGridLayoutManagerView::showLayoutOnMonitor(const QString& layout)
{
    QWindowManager* windows = m_kov ? m_kov->windows() : nullptr;
    if (!windows)
        return;
    IconManagerInterface* icons = m_kov->iconManager();
    QMenu menu(this);
    for (const QString& window : windows->windows()) {
        const QIcon icon = icons ? icons->icon(windows->icon(window), 0) : QIcon();
        menu.addAction(icon, ShownText::cut(windows->title(window)))->setData(window);
    }
    const LoopGuard loop(this, &menu);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen && loop.ownerAlive())
        windows->windowState(chosen->data().toString())->setView(layout);
}

void QGridLayoutManagerView::setWindowView(const QString& view)
{
    QWindowManager* windows = m_kov ? m_kov->windows() : nullptr;
    if (windows && !m_windowName.isEmpty())
        windows->windowState(m_windowName)->setView(view);
}

// False when there is no admin manager.
bool QGridLayoutManagerView::isLoggedIn() const
{
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

bool QGridLayoutManagerView::manyStartupWindows() const
{
    QWindowManager* windows = m_kov ? m_kov->windows() : nullptr;
    return windows && windows->startupWindowCount() > 1;
}
