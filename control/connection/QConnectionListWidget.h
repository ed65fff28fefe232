#pragma once

#include "QConnectionAddress.h"

#include <QElapsedTimer>
#include <QList>
#include <QListWidget>
#include <QPersistentModelIndex>

class KovInterface;
class QConnectionAddressBook;
class QConnectionListItemWidget;

// The start screen's list of profiles: one tile per profile of the address
// book, in its order, then the "Add new profile ..." tile. It rebuilds
// itself on every change of the book; adding, editing, removing and
// reordering go through the book and need the administrator lock's consent.
// A click on a profile is reported as connectAddress.
//
// Every row has the tiles' size (the style sheet's item size, the same for
// all rows), and tile widgets exist only for the rows in view: they are made
// as rows scroll in and go as they scroll out, so that a book of any size
// comes up at once.
class QConnectionListWidget : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionListWidget)

public:
    explicit QConnectionListWidget(QWidget* parent);

    void init(KovInterface* kov);

signals:
    void addressAdded(QConnectionAddress address);
    void connectAddress(QConnectionAddress address);
    void contentChanged();

public slots:
    void refreshAddressList();
    void onAddAddress();
    void onConnect(QConnectionAddress address);
    void onEditAddress(QConnectionAddress address);
    void onRemoveAddress(QConnectionAddress address);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void appendAddItem();
    // Makes the tiles of the rows in view that have none, and lets those of
    // the rows out of view go.
    void updateTiles();
    // The first and last rows whose place shows in the viewport; last < first
    // when none does.
    void rowsInView(int* first, int* last) const;
    QConnectionListItemWidget* makeTile(int row);
    // How long a tile made now waits for its turn to fade in (negative: its
    // fade-in began that long ago).
    int tileDelay(int row) const;
    // Moves the profile pressed last to the row dropped on (-1: none).
    void moveDraggedAddress(int targetRow);
    // Asks the administrator lock, with the list as the dialog's parent.
    bool rightsGranted();

    KovInterface* m_kov = nullptr;
    QConnectionAddressBook* m_book = nullptr;
    int m_dragRow = -1;
    // The rows that have a tile.
    QList<QPersistentModelIndex> m_tiledRows;
    bool m_updatingTiles = false;
    // Since the last rebuild: tiles fade in one after the other from the
    // first row in view then, as many as were in view; rows in view later
    // take their turn after those.
    QElapsedTimer m_rebuilt;
    int m_staggerFirstRow = -1;
    int m_staggerRows = 0;
};
