#pragma once

#include <QComboBox>
#include <QDomElement>

class IconManagerInterface;
class QPaintEvent;
class QXmlTreeWidget;

// A drop-down that chooses one object of an item XML document. Its popup is
// an item XML tree, so nested items can be picked; the closed box lists the
// level of the chosen item and shows that item. GUI thread only.
class QXmlComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY(QXmlComboBox)

public:
    QXmlComboBox(QWidget* parent, IconManagerInterface* icons);
    ~QXmlComboBox() override;

    void setIconManager(IconManagerInterface* icons);
    // The tree's current item's object; empty when none or a folder. Right
    // after new content it is empty, although the box shows its first entry.
    QString currentObject() const;
    // Counting the tree's items depth first, folders included.
    QString objectAt(int n) const;

    // The width at which the closed box shows any entry of its tree, at
    // every level, whole with its icon.
    int wholeEntriesWidth() const;

    // Both follow the texts up to a cap; the popup may be wider, up to the
    // screen's width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;
    void hidePopup() override;

protected:
    // The closed box cuts a text longer than its field with "…".
    void paintEvent(QPaintEvent* event) override;

signals:
    void currentItemChanged(const QString& object);

public slots:
    // Loads a fixed sample document; for trying the widget out.
    void testWidget();
    // Emits currentItemChanged when the choice changes; an unknown id keeps
    // the current item.
    void setSelectedObject(const QString& object);
    // Emits nothing. False, with an empty box, when the tree refuses it.
    bool setContent(QDomElement items, bool showRoot);
    bool setContent(QDomElement items);

private slots:
    void onItemActivated(int index);

private:
    bool m_signalsOn = true;
    int m_popupWidth = 150;
    QXmlTreeWidget* m_tree;
    IconManagerInterface* m_icons;
};
