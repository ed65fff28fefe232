#include "QConnectionListWidget.h"

#include "AdminManagerInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QConnectionAddressBook.h"
#include "QConnectionEditWidget.h"
#include "QConnectionListItemDelegate.h"
#include "QConnectionListItemWidget.h"
#include "QConnectionManager.h"
#include "UuidName.h"

#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <limits>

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
    // In one pass: a layout in batches leaves the rows past the batch without
    // a place for a while, so that the tiles in view would go and come back
    // and the End key would stop at the last row laid out. With rows of one
    // size a pass over a long book is short.
    setLayoutMode(QListView::SinglePass);
    // All rows take the size the style sheet gives the tiles: the view sizes
    // one row instead of every row of a long book.
    setUniformItemSizes(true);
    setItemDelegate(new QConnectionListItemDelegate(this));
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
    // The tiles go with their rows.
    clear();
    m_tiledRows.clear();
    m_rebuilt.start();
    m_staggerFirstRow = -1;
    m_staggerRows = 0;
    const int count = m_book ? m_book->count() : 0;
    for (int i = 0; i < count; ++i)
        new QListWidgetItem(this);
    appendAddItem();
    // On screen, the tiles in view are there at once, as the rows are.
    if (isVisible())
        executeDelayedItemsLayout();
}

void QConnectionListWidget::appendAddItem()
{
    auto* item = new QListWidgetItem(this);
    // Neither selectable, nor draggable, nor a drop target.
    item->setFlags(Qt::ItemIsEnabled);
}

void QConnectionListWidget::updateGeometries()
{
    QListWidget::updateGeometries();
    updateTiles();
}

void QConnectionListWidget::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    updateTiles();
}

void QConnectionListWidget::updateTiles()
{
    // Showing or hiding a tile may move the scroll bars, which comes back
    // here; the layout a new tile asks for comes later and updates again.
    if (m_updatingTiles)
        return;
    const QScopedValueRollback<bool> updating(m_updatingTiles, true);
    int first = 0;
    int last = -1;
    rowsInView(&first, &last);
    if (m_staggerFirstRow < 0 && last >= first) {
        m_staggerFirstRow = first;
        m_staggerRows = last - first + 1;
    }
    // A tile may be running a menu, a dialog or the drag of its row: while
    // one is open no tile goes.
    const bool keepAll = QApplication::activePopupWidget() || QApplication::activeModalWidget()
        || state() == DraggingState;
    QList<QPersistentModelIndex> kept;
    for (const QPersistentModelIndex& index : qAsConst(m_tiledRows)) {
        // A removed row took its tile along.
        if (!index.isValid())
            continue;
        if (keepAll || (index.row() >= first && index.row() <= last)) {
            kept.append(index);
            continue;
        }
        QListWidgetItem* scrolledOut = item(index.row());
        if (QWidget* tile = itemWidget(scrolledOut))
            tile->hide();
        removeItemWidget(scrolledOut);
    }
    m_tiledRows = kept;
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* inView = item(row);
        if (itemWidget(inView))
            continue;
        setItemWidget(inView, makeTile(row));
        m_tiledRows.append(QPersistentModelIndex(indexFromItem(inView)));
    }
}

void QConnectionListWidget::rowsInView(int* first, int* last) const
{
    *first = 0;
    *last = -1;
    const int rows = count();
    const QRect view = viewport()->rect();
    if (rows == 0 || view.isEmpty())
        return;
    // Rows follow each other in this direction: from column to column when
    // columns wrap, else down or across the one line.
    const bool horizontal = (flow() == QListView::TopToBottom) == isWrapping();
    // A row not laid out yet has no place.
    auto place = [this](int row, bool* laidOut) {
        const QRect rect = visualRect(model()->index(row, 0));
        *laidOut = !rect.isEmpty();
        return rect;
    };
    auto before = [&](const QRect& rect) {
        return horizontal ? rect.right() < view.left() : rect.bottom() < view.top();
    };
    auto after = [&](const QRect& rect) {
        return horizontal ? rect.left() > view.right() : rect.top() > view.bottom();
    };
    // Rows are laid out in their order, so those not laid out yet come last.
    int low = 0;
    int high = rows;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        bool laidOut = false;
        const QRect rect = place(middle, &laidOut);
        if (laidOut && before(rect))
            low = middle + 1;
        else
            high = middle;
    }
    for (int row = low; row < rows; ++row) {
        bool laidOut = false;
        const QRect rect = place(row, &laidOut);
        if (!laidOut || after(rect))
            break;
        if (!rect.intersects(view))
            continue;
        if (*last < *first)
            *first = row;
        *last = row;
    }
}

QConnectionListItemWidget* QConnectionListWidget::makeTile(int row)
{
    QConnectionListItemWidget* tile = nullptr;
    if (row == count() - 1) {
        tile = new QConnectionListItemWidget(m_kov, this, tileDelay(row));
        connect(tile, &QConnectionListItemWidget::addItemTriggered, this, &QConnectionListWidget::onAddAddress);
        return tile;
    }
    tile = new QConnectionListItemWidget(m_kov, this, m_book->address(row), tileDelay(row));
    connect(tile, &QConnectionListItemWidget::configTriggered, this, &QConnectionListWidget::onEditAddress);
    connect(tile, &QConnectionListItemWidget::deleteTriggered, this, &QConnectionListWidget::onRemoveAddress);
    connect(tile, &QConnectionListItemWidget::connectTriggered, this, &QConnectionListWidget::onConnect);
    return tile;
}

int QConnectionListWidget::tileDelay(int row) const
{
    const qint64 turn = qint64(kStaggerMs) * qBound(0, row - m_staggerFirstRow, m_staggerRows);
    // Long past is all the same: the tile is shown.
    return int(qMax<qint64>(turn - m_rebuilt.elapsed(), std::numeric_limits<int>::min()));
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
