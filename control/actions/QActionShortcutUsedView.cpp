/*
 * Lists every key bound in the context chosen in a combo, one row per key with its action's name
 * and icon, and removes a row's key after a Yes/No question. init fills the combo with five
 * contexts; the first entry triggers the first refresh, and the manager's shortcutsChanged later
 * rebuilds the list from scratch. Each row carries its key code as user data, which deletion reads
 * before asking, since the list may be rebuilt while the question is open.
 */
#include "QActionShortcutUsedView.h"

#include "ActionShortcutsInterface.h"
#include "IconManagerInterface.h"
#include "InputDeviceContextInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QActionManager.h"
#include "QActionShortcutManager.h"
#include "ShortcutKeyText.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

QActionShortcutUsedView::QActionShortcutUsedView(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(tr("Show assigned shortcuts for:"), this))
    , m_contexts(new QComboBox(this))
    , m_tree(new QTreeWidget(this))
    , m_delete(new QPushButton(QIcon(QStringLiteral(":/icons/delete.png")), QString(), this))
{
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Shortcuts"), tr("Actions")});
    m_tree->setRootIsDecorated(false);
    m_contexts->setObjectName(QStringLiteral("contextCombo"));
    m_tree->setObjectName(QStringLiteral("usedTree"));
    m_delete->setObjectName(QStringLiteral("deleteShortcutButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_contexts, 0, 1);
    layout->addWidget(m_tree, 1, 0, 1, 3);
    layout->addWidget(m_delete, 2, 2);
    layout->setColumnStretch(1, 1);
}

QActionShortcutUsedView::~QActionShortcutUsedView() = default;

void QActionShortcutUsedView::init(KovInterface* root)
{
    m_root = root;
    m_manager = QActionShortcutManager::find(root);
    if (m_manager)
        connect(m_manager.data(), &QActionShortcutManager::shortcutsChanged,
                this, QOverload<>::of(&QActionShortcutUsedView::refreshShortcutTree));
    // Connected before the combo is filled, so adding the first entry, which makes index 0
    // current, already loads its list.
    connect(m_contexts, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<int>::of(&QActionShortcutUsedView::refreshShortcutTree));
    // Delete goes through deleteShortcutRequested; the button calls deleteShortcut directly, both
    // ending at the same item deletion.
    connect(this, &QActionShortcutUsedView::deleteShortcutRequested, this,
            QOverload<QTreeWidgetItem*>::of(&QActionShortcutUsedView::deleteShortcut));
    connect(m_delete, &QPushButton::clicked, this, QOverload<>::of(&QActionShortcutUsedView::deleteShortcut));

    InputDeviceContextInterface* input = root ? root->inputDeviceContext() : nullptr;
    for (InputContext context :
         {InputContextDefault, InputContextPtz, InputContextView, InputContextZoom, InputContextText})
        m_contexts->addItem(input ? input->contextName(context) : QString::number(context), int(context));
}

void QActionShortcutUsedView::refreshShortcutTree(int index)
{
    m_tree->clear();
    const QVariant data = m_contexts->itemData(index);
    // Index -1 (an empty combo) has no data and becomes context -1, for which the manager has no
    // set, so the list stays empty.
    m_context = InputContext(data.isValid() ? data.toInt() : index);
    ActionShortcutsInterface* set = shortcuts();
    if (!set)
        return;
    const QList<int> keys = set->shortcuts();
    for (int key : keys)
        addRow(key, set);
    // Sorted by the key text in column 0, not by key code.
    m_tree->sortItems(0, Qt::AscendingOrder);
}

void QActionShortcutUsedView::refreshShortcutTree()
{
    refreshShortcutTree(m_contexts->currentIndex());
}

void QActionShortcutUsedView::addRow(int key, ActionShortcutsInterface* set)
{
    const QString id = set->actionId(key);
    auto* row = new QTreeWidgetItem(m_tree);
    row->setText(0, shortcutKeyText(key));
    // The code itself goes along: not every key's text reads back as that key.
    row->setData(0, Qt::UserRole, key);
    // Placeholder first: it stays, in italics, unless the registry makes an enabled action.
    row->setText(1, id + QStringLiteral(" [inactive or removed]"));

    QActionManager* registry = m_root ? m_root->actions() : nullptr;
    // A temporary action shows how the id looks today.
    const std::unique_ptr<QAction> action(registry ? registry->createAction(this, id, QVariantHash()) : nullptr);
    if (action && action->isEnabled()) {
        QIcon icon = action->icon();
        // A missing action icon falls back to the registry's icon for the id, and an empty text
        // below to the registry's text.
        if (icon.isNull() && m_root && m_root->iconManager())
            icon = m_root->iconManager()->icon(registry->itemIcon(id), 0);
        row->setIcon(1, icon);
        row->setText(1, action->text().isEmpty() ? registry->itemText(id) : action->text());
        return;
    }
    QFont font = row->font(1);
    font.setItalic(true);
    row->setFont(1, font);
}

void QActionShortcutUsedView::deleteShortcut(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The list is refilled by any change meanwhile: the key is read first.
    const QVariant code = item->data(0, Qt::UserRole);
    // Without user data the key is parsed back from the row text.
    const int key = code.isValid() ? code.toInt() : shortcutKeyFromText(item->text(0));
    QMessageBox box(QMessageBox::Question, tr("Remove shortcut"), tr("Do you really want to remove this shortcut?"),
                    QMessageBox::Yes | QMessageBox::No, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    const LoopGuard loop(this, &box);
    if (box.exec() != QMessageBox::Yes || !loop.ownerAlive())
        return;
    // Fetched after the question; removeShortcut's change signal rebuilds the list through the
    // manager.
    if (ActionShortcutsInterface* set = shortcuts())
        set->removeShortcut(key);
}

void QActionShortcutUsedView::deleteShortcut()
{
    deleteShortcut(m_tree->currentItem());
}

void QActionShortcutUsedView::keyPressEvent(QKeyEvent* event)
{
    // Delete from the focused tree reaches here when the tree leaves it unhandled.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deleteShortcutRequested(m_tree->currentItem());
        return;
    }
    QWidget::keyPressEvent(event);
}

ActionShortcutsInterface* QActionShortcutUsedView::shortcuts() const
{
    return m_manager ? m_manager->shortcuts(m_context) : nullptr;
}
