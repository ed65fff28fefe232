#pragma once

#include <QString>
#include <QTreeWidgetItem>

// One item of an item XML tree: the object id it stands for, empty for a
// folder.
class QXmlTreeWidgetItem : public QTreeWidgetItem
{
public:
    explicit QXmlTreeWidgetItem(QTreeWidget* tree);
    explicit QXmlTreeWidgetItem(QTreeWidgetItem* parent);

    QString object() const { return m_object; }
    void setObject(const QString& object) { m_object = object; }

private:
    QString m_object;
};
