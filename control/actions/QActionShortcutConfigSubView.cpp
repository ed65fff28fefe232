/*
 * Edits the keys of one input context: a combo lists the action registry's top-level categories,
 * and the tree shows the chosen category's actions with each one's key in the second column. init
 * wires the combo, the manager's shortcutsChanged, double clicks and the delete button, then fills
 * both. Every later change to any set arrives as shortcutsChanged and rebuilds the tree from
 * scratch. A double click in column 1 captures a key and binds it, after a warning when the key is
 * taken.
 */
#include "QActionShortcutConfigSubView.h"

#include "ActionManagerInterface.h"
#include "ActionShortcutsInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QActionShortcutDialog.h"
#include "QActionShortcutManager.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "ShortcutKeyText.h"
#include "TextWidthCap.h"

#include <QAction>
#include <QDomDocument>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Writes each item's key into its "additionalText", children before their
// item, siblings in order.
void markKeys(QDomElement element, ActionShortcutsInterface* shortcuts)
{
    // Depth first, so nested groups' actions get their keys too; with a null shortcuts pointer
    // every element with an object gets the text of key 0.
    for (QDomElement child = element.firstChildElement(QStringLiteral("item")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("item")))
        markKeys(child, shortcuts);
    // Elements without an object, such as the bare root built by refreshShortcutTree, get no key
    // text.
    const QString object = element.attribute(QStringLiteral("object"));
    if (!object.isEmpty())
        element.setAttribute(QStringLiteral("additionalText"),
                             shortcutKeyText(shortcuts ? shortcuts->shortcut(object) : 0));
}

} // namespace

QActionShortcutConfigSubView::QActionShortcutConfigSubView(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(tr("Edit shortcuts for:"), this))
    , m_categories(new QXmlComboBox(this, nullptr))
    , m_tree(new QXmlTreeWidget(this, nullptr))
    , m_info(new QLabel(this))
    , m_delete(new QPushButton(QIcon(QStringLiteral(":/icons/delete.png")), QString(), this))
{
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Available actions"), tr("Shortcut")});
    // The actions' column is as wide as its header and its names need, up
    // to a cap: a longer name shows its "…" and the shortcuts stay in view.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TextWidthCap::capSections(m_tree->header(), 2 * m_tree->indentation() + m_tree->iconSize().width());
    m_info->setTextFormat(Qt::RichText);
    m_info->setWordWrap(true);
    // The translated sentence is HTML-escaped because the label renders rich text for the icon: a
    // translation containing < or & shows as typed.
    m_info->setText(QStringLiteral("<img src=\":/icons/info.png\"> ") +
                    tr("To define a new shortcut, double click on the chosen action's 'Shortcut' field and enter "
                       "your preferred key sequence.").toHtmlEscaped());
    m_delete->setObjectName(QStringLiteral("deleteShortcutButton"));
    m_categories->setObjectName(QStringLiteral("categoryCombo"));
    m_tree->setObjectName(QStringLiteral("actionTree"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_categories, 0, 1);
    layout->addWidget(m_tree, 1, 0, 1, 3);
    layout->addWidget(m_info, 2, 0, 1, 2);
    layout->addWidget(m_delete, 2, 2);
    layout->setColumnStretch(1, 1);
}

QActionShortcutConfigSubView::~QActionShortcutConfigSubView() = default;

// Call once: each call connects the signals again, so a second call would refresh and delete twice
// per event.
void QActionShortcutConfigSubView::init(KovInterface* root)
{
    m_root = root;
    IconManagerInterface* icons = root ? root->iconManager() : nullptr;
    m_categories->setIconManager(icons);
    m_tree->setIconManager(icons);
    // A guarded pointer: if the manager is destroyed, shortcuts() returns null and edits do
    // nothing.
    m_manager = QActionShortcutManager::find(root);

    connect(m_categories, &QXmlComboBox::currentItemChanged, this,
            QOverload<const QString&>::of(&QActionShortcutConfigSubView::refreshShortcutTree));
    if (m_manager)
        connect(m_manager.data(), &QActionShortcutManager::shortcutsChanged,
                this, QOverload<>::of(&QActionShortcutConfigSubView::refreshShortcutTree));
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &QActionShortcutConfigSubView::assignSequence);
    connect(m_delete, &QPushButton::pressed, this, &QActionShortcutConfigSubView::deleteShortcut);

    ActionManagerInterface* actions = root ? root->actionManager() : nullptr;
    if (!actions)
        return;
    QDomDocument document;
    QDomElement categories = document.createElement(QStringLiteral("item"));
    QDomNode node = categories;
    actions->fillCategories(node);
    // Only top-level entries are copied: the combo selects by the object attribute, and
    // refreshShortcutTree hands that object on to fillItems as the category.
    for (QDomElement item = categories.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item")))
        item.setAttribute(QStringLiteral("object"), item.attribute(QStringLiteral("category")));
    m_categories->setContent(categories, false);
    m_categories->setSelectedObject(m_categories->objectAt(0));
    // Selecting the entry that loading already made current announces
    // nothing: the first group's actions are shown here.
    refreshShortcutTree();
}

// Before init m_root is null and only the context is stored, so the context can be set first
// without filling the tree twice.
void QActionShortcutConfigSubView::setContext(InputContext context)
{
    m_context = context;
    if (m_root)
        refreshShortcutTree();
}

// Rebuilt in a new document each time; an empty object or a missing action manager still reaches
// setContent, which empties the tree.
void QActionShortcutConfigSubView::refreshShortcutTree(const QString& object)
{
    ActionManagerInterface* actions = m_root ? m_root->actionManager() : nullptr;
    QDomDocument document;
    QDomElement items = document.createElement(QStringLiteral("item"));
    if (actions && !object.isEmpty()) {
        QDomNode node = items;
        actions->fillItems(node, object, 1);
    }
    markKeys(items, shortcuts());
    m_tree->setContent(items, false);
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
}

void QActionShortcutConfigSubView::refreshShortcutTree()
{
    refreshShortcutTree(m_categories->currentObject());
}

// The set's removeShortcut emits shortcutsChanged through the manager, which rebuilds the tree;
// for an action without a key the set reports 0.
void QActionShortcutConfigSubView::deleteShortcut()
{
    ActionShortcutsInterface* set = shortcuts();
    if (!set)
        return;
    set->removeShortcut(set->shortcut(m_tree->currentObject()));
}

void QActionShortcutConfigSubView::assignSequence(QTreeWidgetItem* item, int column)
{
    auto* xmlItem = dynamic_cast<QXmlTreeWidgetItem*>(item);
    // Only column 1 of a row carrying an object starts a capture; group rows and the name column
    // do nothing.
    if (column != 1 || !xmlItem || xmlItem->object().isEmpty())
        return;
    // The tree is refilled by any change meanwhile (a connection loading its
    // keys): nothing of the item is used after the dialog.
    const QString object = xmlItem->object();
    int key = 0;
    // The dialogs have no parent, yet they are this page's.
    const LoopGuard loop(this);
    {
        // Scoped so the dialog, whose constructor switches the shortcut manager off and whose
        // destructor switches it back on, is gone before the warning box and the change.
        QActionShortcutDialog dialog(m_root, nullptr);
        dialog.setWindowTitle(xmlItem->text(0));
        dialog.setWindowIcon(xmlItem->icon(0));
        const LoopGuard capture(this, &dialog);
        // Nothing changes when the pop-up is rejected, for example by a click outside, or when
        // loop.ownerAlive() no longer holds after exec.
        if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
            return;
        key = dialog.capturedKey();
    }
    // Fetched again after the nested loop: the guarded manager may have gone meanwhile.
    ActionShortcutsInterface* set = shortcuts();
    if (!set)
        return;
    // Non-empty only when the key is already bound in this context, e.g. F1 in the default context
    // with the built-in table loaded gives PtzPreset.recall.0.
    QString holder = set->actionId(key);
    // The holder's action text once its action was made; its id otherwise,
    // and for an action without a text.
    QAction* made = set->action(key);
    if (made && !made->text().isEmpty())
        holder = made->text();
    if (!holder.isEmpty()) {
        const QString keyText = shortcutKeyText(key);
        QMessageBox box(QMessageBox::Warning, tr("Shortcut %1 already exists").arg(keyText),
                        tr("This shortcut is already assigned for action \"%1\". If you continue, it will be "
                           "replaced.")
                            .arg(holder),
                        QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        const LoopGuard asked(this, &box);
        if (box.exec() != QMessageBox::Ok || !loop.ownerAlive())
            return;
        set = shortcuts();
        if (!set)
            return;
    }
    // The set drops the key's previous holder and the object's previous key, so each key and each
    // id stay bound once, then saves and announces the change.
    set->setShortcut(key, object);
}

// Key events the focused child leaves unhandled reach this page, so Delete in the tree removes the
// current action's key.
void QActionShortcutConfigSubView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteShortcut();
        return;
    }
    QWidget::keyPressEvent(event);
}

ActionShortcutsInterface* QActionShortcutConfigSubView::shortcuts() const
{
    return m_manager ? m_manager->shortcuts(m_context) : nullptr;
}
