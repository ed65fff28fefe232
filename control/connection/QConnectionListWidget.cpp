#include "QConnectionListWidget.h"

#include "AdminManagerInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QConnectionAddressBook.h"
#include "QConnectionEditWidget.h"
#include "QConnectionListItemWidget.h"
#include "QConnectionManager.h"
#include "UuidName.h"

#include <QDropEvent>
#include <QMessageBox>
#include <QMouseEvent>

namespace {

// Tiles fade in one after the other, this far apart.
constexpr int kStaggerMs = 50;

} // namespace

QConnectionListWidget::QConnectionListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("connectAddressBookWidget"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setViewMode(QListView::ListMode);
    setSpacing(0);
    setLayoutMode(QListView::Batched);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragDropMode(QAbstractItemView::InternalMove);
}

void QConnectionListWidget::init(KovInterface* kov)
{
    m_kov = kov;
    QConnectionManager* connection = kov ? kov->connection() : nullptr;
    m_book = connection ? connection->addressBook() : nullptr;
    if (m_book)
        connect(m_book, &QConnectionAddressBook::addressListChanged, this, &QConnectionListWidget::refreshAddressList);
    refreshAddressList();
}

void QConnectionListWidget::refreshAddressList()
{
    clear();
    const int count = m_book ? m_book->count() : 0;
    for (int i = 0; i < count; ++i) {
        auto* item = new QListWidgetItem(this);
        auto* tile = new QConnectionListItemWidget(m_kov, this, m_book->address(i), i * kStaggerMs);
        setItemWidget(item, tile);
        connect(tile, &QConnectionListItemWidget::configTriggered, this, &QConnectionListWidget::onEditAddress);
        connect(tile, &QConnectionListItemWidget::deleteTriggered, this, &QConnectionListWidget::onRemoveAddress);
        connect(tile, &QConnectionListItemWidget::connectTriggered, this, &QConnectionListWidget::onConnect);
    }
    appendAddItem();
}

void QConnectionListWidget::appendAddItem()
{
    auto* item = new QListWidgetItem(this);
    // Neither selectable, nor draggable, nor a drop target.
    item->setFlags(Qt::ItemIsEnabled);
    const int count = m_book ? m_book->count() : 0;
    auto* tile = new QConnectionListItemWidget(m_kov, this, count * kStaggerMs);
    setItemWidget(item, tile);
    connect(tile, &QConnectionListItemWidget::addItemTriggered, this, &QConnectionListWidget::onAddAddress);
}

bool QConnectionListWidget::rightsGranted()
{
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    return admin && admin->requestLogin(this);
}

void QConnectionListWidget::onAddAddress()
{
    if (!rightsGranted() || !m_book)
        return;
    const QConnectionAddress profile(makeUuidName(QStringLiteral("connection")), true, QString(), 0, QString(),
                                     QString(), tr("New profile ..."), QString());
    QConnectionEditWidget editor(this);
    editor.setEditMode(true);
    editor.setAddress(profile);
    const LoopGuard loop(this, &editor);
    if (editor.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    const QConnectionAddress added = editor.address();
    if (m_book->add(added))
        emit addressAdded(added);
}

void QConnectionListWidget::onConnect(QConnectionAddress address)
{
    emit connectAddress(address);
}

void QConnectionListWidget::onEditAddress(QConnectionAddress address)
{
    if (!rightsGranted() || !m_book)
        return;
    QConnectionEditWidget editor(this);
    editor.setEditMode(true);
    editor.setAddress(address);
    const LoopGuard loop(this, &editor);
    if (editor.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    const int index = m_book->indexOf(address.id());
    if (index < 0)
        return;
    m_book->edit(index, editor.address());
    emit contentChanged();
}

void QConnectionListWidget::onRemoveAddress(QConnectionAddress address)
{
    if (!rightsGranted() || !m_book)
        return;
    if (m_book->indexOf(address.id()) < 0)
        return;
    QMessageBox box(QMessageBox::Question, tr("KOV"), tr("Are you sure you want to remove this item ?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    const LoopGuard loop(this, &box);
    if (box.exec() != QMessageBox::Ok || !loop.ownerAlive())
        return;
    // The book may have changed while the question was open.
    const int index = m_book->indexOf(address.id());
    if (index >= 0 && m_book->remove(index))
        emit contentChanged();
}

void QConnectionListWidget::startDrag(Qt::DropActions supportedActions)
{
    // The list's own drag of a profile: the start screen waits for it, and
    // cancels it when the host lets the screen go.
    const LoopGuard loop(this);
    QListWidget::startDrag(supportedActions);
}

void QConnectionListWidget::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        QListWidgetItem* pressed = itemAt(event->pos());
        m_dragRow = pressed ? row(pressed) : -1;
    }
}

void QConnectionListWidget::dropEvent(QDropEvent* event)
{
    // The row under the drop point as the operator saw it, before the view
    // moves its items (and leaves their layout to be redone).
    QListWidgetItem* target = itemAt(event->pos());
    const int targetRow = target ? row(target) : -1;
    QListWidget::dropEvent(event);
    moveDraggedAddress(targetRow);
    // The view shows the book's order again, moved or not.
    refreshAddressList();
}

void QConnectionListWidget::moveDraggedAddress(int targetRow)
{
    const int from = m_dragRow;
    m_dragRow = -1;
    if (from < 0 || !m_book || !rightsGranted() || targetRow < 0)
        return;
    // Dropping on the add tile moves the profile to the last place.
    const int to = qBound(0, targetRow, m_book->count() - 1);
    if (to >= 0)
        m_book->move(from, to);
}
