#pragma once

#include "QConnectionAddress.h"

#include <QListWidget>

class KovInterface;
class QConnectionAddressBook;

// The start screen's list of profiles: one tile per profile of the address
// book, in its order, then the "Add new profile ..." tile. It rebuilds
// itself on every change of the book; adding, editing, removing and
// reordering go through the book and need the administrator lock's consent.
// A click on a profile is reported as connectAddress.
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

private:
    void appendAddItem();
    // Moves the profile pressed last to the row dropped on (-1: none).
    void moveDraggedAddress(int targetRow);
    // Asks the administrator lock, with the list as the dialog's parent.
    bool rightsGranted();

    KovInterface* m_kov = nullptr;
    QConnectionAddressBook* m_book = nullptr;
    int m_dragRow = -1;
};
