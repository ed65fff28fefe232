/*
 * Builds the item, typed UserType, either at a tree's top or under a parent item.
 */
#include "QXmlTreeWidgetItem.h"

QXmlTreeWidgetItem::QXmlTreeWidgetItem(QTreeWidget* tree)
    : QTreeWidgetItem(tree, QTreeWidgetItem::UserType)
{
}

QXmlTreeWidgetItem::QXmlTreeWidgetItem(QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent, QTreeWidgetItem::UserType)
{
}
