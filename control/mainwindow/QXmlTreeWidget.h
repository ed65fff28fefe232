#pragma once

#include <QDomElement>
#include <QPointer>
#include <QRect>
#include <QTreeWidget>

class IconManagerInterface;
class QMimeData;
class QXmlTreeWidgetItem;

// A tree of item XML: nested "item" elements, each with "text",
// "additionalText", "icon" and "object". Items with an object are selectable
// and dragged as that object id in plain text; items without one are folders.
// Drops of plain text are reported as signals and never change the tree by
// themselves. An optional tool button follows the hovered row. GUI thread
// only.
class QXmlTreeWidget : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QXmlTreeWidget)

public:
    QXmlTreeWidget(QWidget* parent, IconManagerInterface* icons);
    ~QXmlTreeWidget() override;

    // Replaces the tree by the document; refuses the whole document, leaving
    // the tree empty, when any element at any depth is not an "item". Emits
    // no current-item signal while it fills.
    bool setContent(QDomElement items, bool showRoot);
    // Used for the icons of items added from now on.
    void setIconManager(IconManagerInterface* icons);
    // The tree takes the button and deletes the previous one; null removes it.
    void setToolButton(QWidget* button);
    void setDropAnywhere(bool anywhere);

    // Empty when there is no current item or it is a folder.
    QString currentObject() const;
    // An empty id clears the current item; false, changing nothing, when no
    // item has the id.
    bool setCurrentObject(const QString& object);
    // Counting items depth first, parents before children, folders included.
    QString objectAt(int n) const;
    // The first item with the id in that order; null when none.
    QXmlTreeWidgetItem* itemByObject(const QString& object) const;
    QModelIndex indexFromItem(const QTreeWidgetItem* item, int column = 0) const;
    QIcon itemIcon(const QString& name) const;

    // The building steps of setContent: false at the first element that is
    // not an "item"; items made before it stay until setContent clears them.
    virtual bool addItem(QDomElement element, QTreeWidgetItem* parent);
    virtual bool addChildren(QDomElement element, QTreeWidgetItem* parent);
    // True when drops may land anywhere or an item has the object.
    virtual bool acceptsDrop(const QString& object);

signals:
    void currentItemChanged(const QString& object);
    void itemTextEdited(const QString& object, const QString& text);
    void itemDroppedOnAnother(const QString& droppedObject, const QString& anotherObject);
    void objectDropped(const QString& object);
    void itemRightClicked(const QString& object);
    void toolButtonClicked(const QString& object);

public slots:
    void setItemsTextEditable(bool editable);

protected slots:
    void onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void onItemChanged(QTreeWidgetItem* item, int column);
    void onToolButtonClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    // What a drag of the current item carries: its object id as plain text;
    // null when the current item has no object. The caller owns it.
    QMimeData* currentDragData() const;
    // The item of this class under a point of the viewport, null when none.
    QXmlTreeWidgetItem* xmlItemAt(const QPoint& point) const;

private:
    void placeToolButton(const QPoint& viewportPoint);
    void setDropIndicator(const QRect& rect);

    QRect m_dropIndicator;
    bool m_dropAnywhere = false;
    bool m_signalsOn = true;
    bool m_textEditable = false;
    QPointer<QWidget> m_toolButton;
    IconManagerInterface* m_icons;
};
