#pragma once

#include "QViewWidget.h"

#include <QString>
#include <QVariantHash>

class QPushButton;
class QTreeWidgetItem;
class QXmlTreeWidget;

// The tree of layout groups and layouts that the grid layout manager keeps.
// Selecting an element makes the bound window (the context's "window") show
// it, and the tree follows what that window shows. With more than one
// enabled startup window, a button on the hovered row sends an element to
// any window. While the administrator is logged in the tree is also edited
// here: new groups and layouts of a chosen grid type, renaming in place,
// moving by drag and drop, display times, icons and deleting. Which
// branches are expanded is kept per machine ("expandedItems").
class QGridLayoutManagerView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QGridLayoutManagerView)

public:
    QGridLayoutManagerView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                           GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    // Stores the expanded branches.
    ~QGridLayoutManagerView() override;

    // The tree, for the toolbox that embeds the view and for tests.
    QXmlTreeWidget* tree() const { return m_tree; }

signals:
    // Declared for plug-ins that listen for it; never sent.
    void newElementAdded(const QString& object, bool group);

public slots:
    // Asks, then deletes the current element (never the root group).
    void removeCurrentElement();
    // The menu of "New group" and the grid types; the chosen element is
    // added next to the current one, shown and opened for renaming.
    void addNewElement();
    void onItemTextEdited(const QString& object, const QString& text);
    void updateButtons();
    // Reloads the tree after any change, keeping expansions and the current
    // element.
    void refresh(const QString& object, int reason);
    // The bound window's view changed: select it (an empty id clears the
    // current item, an unknown one changes nothing).
    void setCurrentLayout(const QString& newLayout);
    // Dragging, in-place editing and drops together.
    void setDragEnabled(bool enable);
    // The element's menu (administrator only).
    void contextMenuForItem(const QString& object);

private slots:
    void changeCurrentViewForWindow();
    void showLayoutOnMonitor(const QString& layout);
    void onLoginChanged();

private:
    void buildWidgets();
    void fillTree();
    void loadTree();
    // An in-place name the layout manager refused: the former name is shown
    // again and the operator told why.
    void refuseName(const QString& text);
    // A change the layout manager refused: the operator is told why, in a
    // box of the view's loop.
    void tellRefusal(const QString& title, const QString& why);
    // Why the layout manager refused the last change; empty when it does
    // not say.
    QString managerRefusal() const;
    void editDisplayTime(const QString& object);
    void changeElementIcon(const QString& object);
    QVariantHash collectExpandedItems() const;
    void applyExpandedItems(const QVariantHash& expanded);
    static void collectExpanded(const QTreeWidgetItem* item, QVariantHash* expanded);
    static void collectChildren(const QTreeWidgetItem* parent, QVariantHash* expanded);
    static void applyExpanded(QTreeWidgetItem* item, const QVariantHash& expanded);
    static void applyChildren(QTreeWidgetItem* parent, const QVariantHash& expanded);
    void setAcceptingDrops(bool accept);
    void setWindowView(const QString& view);
    bool isLoggedIn() const;
    bool manyStartupWindows() const;

    QString m_windowName;
    QXmlTreeWidget* m_tree = nullptr;
    QPushButton* m_addPushButton = nullptr;
    // While the tree is refilled its selection signals are not the
    // operator's and must not move the bound window.
    bool m_reloading = false;
};
