/*
 * Shows item XML as a tree and turns user actions on it into signals that carry object ids.
 * setContent clears the tree and builds it through addItem and addChildren, which call each other
 * once per nesting level. m_signalsOn stays false while items are built or their flags change, so
 * the relay slots stay quiet. Drags carry the current item's id as plain text, and drops are only
 * reported, never applied to the tree. The tool button and the drop indicator are placed over the
 * viewport as mouse and drag events arrive.
 */
#include "QXmlTreeWidget.h"

#include "IconManagerInterface.h"
#include "LoopGuard.h"
#include "QXmlTreeWidgetItem.h"
#include "ShownText.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidgetItemIterator>

namespace {

// Folders are only enabled: they cannot be selected, dragged or edited.
const Qt::ItemFlags FolderFlags = Qt::ItemIsEnabled;
const Qt::ItemFlags ObjectFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

// A null check made before any drag handler reads the text.
bool hasText(const QMimeData* data)
{
    return data && data->hasText();
}

} // namespace

QXmlTreeWidget::QXmlTreeWidget(QWidget* parent, IconManagerInterface* icons)
    : QTreeWidget(parent)
    , m_icons(icons)
{
    // The base signal with two item pointers is relayed to this class's overload of the same name,
    // which carries a QString; the two differ only by their arguments.
    connect(this, SIGNAL(currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)), this,
            SLOT(onCurrentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)));
    connect(this, SIGNAL(itemChanged(QTreeWidgetItem*,int)), this, SLOT(onItemChanged(QTreeWidgetItem*,int)));
    // Without tracking, mouseMoveEvent arrives only while a button is held, and the tool button
    // could not follow the hover.
    setMouseTracking(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setIndentation(15);
    setDragEnabled(true);
    setAnimated(true);
}

QXmlTreeWidget::~QXmlTreeWidget() = default;

bool QXmlTreeWidget::setContent(QDomElement items, bool showRoot)
{
    // Clearing and filling emit the base currentItemChanged; the flag keeps onCurrentItemChanged
    // from relaying those signals.
    m_signalsOn = false;
    clear();
    const bool ok = showRoot ? addItem(items, nullptr) : addChildren(items, nullptr);
    // A failed build leaves the items made before the refused element, so they are removed and the
    // tree ends empty.
    if (!ok)
        clear();
    m_signalsOn = true;
    return ok;
}

void QXmlTreeWidget::setIconManager(IconManagerInterface* icons)
{
    m_icons = icons;
}

void QXmlTreeWidget::setToolButton(QWidget* button)
{
    // The QPointer is null when the previous button was already destroyed or none was set, and
    // deleting null does nothing.
    delete m_toolButton.data();
    m_toolButton = button;
    if (!button)
        return;
    // Being the parent, the tree owns the button. The button stays hidden until placeToolButton
    // finds a hovered row.
    button->setParent(this);
    button->hide();
    connect(button, SIGNAL(clicked()), this, SLOT(onToolButtonClicked()));
}

void QXmlTreeWidget::setDropAnywhere(bool anywhere)
{
    m_dropAnywhere = anywhere;
}

QString QXmlTreeWidget::currentObject() const
{
    const auto* item = dynamic_cast<const QXmlTreeWidgetItem*>(currentItem());
    return item ? item->object() : QString();
}

bool QXmlTreeWidget::setCurrentObject(const QString& object)
{
    if (object.isEmpty()) {
        setCurrentItem(nullptr);
        return true;
    }
    QXmlTreeWidgetItem* item = itemByObject(object);
    if (!item)
        return false;
    setCurrentItem(item);
    return true;
}

// Steps n items in pre-order. Example: folder A holding objects b and c gives empty for 0, b for 1
// and c for 2; 5 runs off the end and also gives empty.
QString QXmlTreeWidget::objectAt(int n) const
{
    if (n < 0)
        return QString();
    QTreeWidgetItemIterator it(const_cast<QXmlTreeWidget*>(this));
    for (int i = 0; *it && i < n; ++i)
        ++it;
    const auto* item = dynamic_cast<const QXmlTreeWidgetItem*>(*it);
    return item ? item->object() : QString();
}

QXmlTreeWidgetItem* QXmlTreeWidget::itemByObject(const QString& object) const
{
    // A linear walk over every item, made on each drag enter and on each drop.
    for (QTreeWidgetItemIterator it(const_cast<QXmlTreeWidget*>(this)); *it; ++it) {
        auto* item = dynamic_cast<QXmlTreeWidgetItem*>(*it);
        if (item && item->object() == object)
            return item;
    }
    return nullptr;
}

QModelIndex QXmlTreeWidget::indexFromItem(const QTreeWidgetItem* item, int column) const
{
    return QTreeWidget::indexFromItem(item, column);
}

QIcon QXmlTreeWidget::itemIcon(const QString& name) const
{
    if (m_icons)
        return m_icons->icon(name, 0);
    // Example: "folder" becomes "icons:folder.png", a file looked up under the "icons:" prefix.
    return QIcon(QStringLiteral("icons:") + name + QStringLiteral(".png"));
}

bool QXmlTreeWidget::addItem(QDomElement element, QTreeWidgetItem* parent)
{
    // The check comes before the item is made, so the refused element adds nothing itself.
    if (element.tagName() != QLatin1String("item"))
        return false;
    auto* item = parent ? new QXmlTreeWidgetItem(parent) : new QXmlTreeWidgetItem(this);

    const QString text = element.attribute(QStringLiteral("text"));
    const QString additionalText = element.attribute(QStringLiteral("additionalText"));
    const QString icon = element.attribute(QStringLiteral("icon"));
    const QString object = element.attribute(QStringLiteral("object"));
    if (!text.isEmpty())
        item->setText(0, ShownText::cut(text));
    // The second text shows only if the tree had two or more columns before filling.
    if (!additionalText.isEmpty() && columnCount() > 1)
        item->setText(1, ShownText::cut(additionalText));

    // An item without an object is a folder, shown in italics. An item with one gets the editable
    // flag only while editing is on.
    if (object.isEmpty()) {
        item->setFlags(FolderFlags);
        QFont font = item->font(0);
        font.setItalic(true);
        item->setFont(0, font);
    } else {
        item->setObject(object);
        item->setFlags(m_textEditable ? ObjectFlags | Qt::ItemIsEditable : ObjectFlags);
    }
    if (!icon.isEmpty())
        item->setIcon(0, itemIcon(icon));
    return addChildren(element, item);
}

bool QXmlTreeWidget::addChildren(QDomElement element, QTreeWidgetItem* parent)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (!addItem(child, parent))
            return false;
    }
    return true;
}

bool QXmlTreeWidget::acceptsDrop(const QString& object)
{
    return m_dropAnywhere || itemByObject(object);
}

void QXmlTreeWidget::setItemsTextEditable(bool editable)
{
    if (editable == m_textEditable)
        return;
    m_textEditable = editable;
    // setFlags emits itemChanged for each item; the flag keeps onItemChanged from reporting those
    // as text edits.
    m_signalsOn = false;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        auto* item = dynamic_cast<QXmlTreeWidgetItem*>(*it);
        // Folders and items of other classes lose the editable flag even when editing is turned
        // on.
        const bool canEdit = editable && item && !item->object().isEmpty();
        (*it)->setFlags(canEdit ? (*it)->flags() | Qt::ItemIsEditable : (*it)->flags() & ~Qt::ItemIsEditable);
    }
    m_signalsOn = true;
}

void QXmlTreeWidget::onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* /*previous*/)
{
    // A null current item is not reported, so clearing it, by setCurrentObject("") or clear, emits
    // nothing.
    if (!m_signalsOn || !current)
        return;
    const auto* item = dynamic_cast<const QXmlTreeWidgetItem*>(current);
    emit currentItemChanged(item ? item->object() : QString());
}

void QXmlTreeWidget::onItemChanged(QTreeWidgetItem* item, int column)
{
    // Any change to column 0 arrives here, not only a text edit. It is reported with the item's
    // text as it stands after the change.
    if (!m_signalsOn || column != 0)
        return;
    const auto* xmlItem = dynamic_cast<const QXmlTreeWidgetItem*>(item);
    emit itemTextEdited(xmlItem ? xmlItem->object() : QString(), item->text(0));
}

void QXmlTreeWidget::onToolButtonClicked()
{
    if (!m_toolButton)
        return;
    // The button lives on the tree, so its centre is mapped into the viewport, where itemAt
    // measures.
    const QPoint centre = viewport()->mapFrom(this, m_toolButton->geometry().center());
    if (QXmlTreeWidgetItem* item = xmlItemAt(centre))
        emit toolButtonClicked(item->object());
}

QXmlTreeWidgetItem* QXmlTreeWidget::xmlItemAt(const QPoint& point) const
{
    return dynamic_cast<QXmlTreeWidgetItem*>(itemAt(point));
}

void QXmlTreeWidget::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        if (QXmlTreeWidgetItem* item = xmlItemAt(event->pos())) {
            // The receiver runs a menu, whose loop may see this tree go.
            const LoopGuard loop(this);
            emit itemRightClicked(item->object());
            // If the guard reports the tree gone, no member may be touched, so placing the button
            // is skipped.
            if (!loop.ownerAlive())
                return;
        }
    }
    placeToolButton(event->pos());
}

void QXmlTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    placeToolButton(event->pos());
}

void QXmlTreeWidget::leaveEvent(QEvent* event)
{
    QTreeWidget::leaveEvent(event);
    if (m_toolButton)
        m_toolButton->hide();
}

void QXmlTreeWidget::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    if (m_toolButton)
        m_toolButton->hide();
}

void QXmlTreeWidget::placeToolButton(const QPoint& viewportPoint)
{
    if (!m_toolButton)
        return;
    // visualItemRect of a null item is a null rect, so the button hides when the pointer is below
    // the last row.
    QRect row = visualItemRect(itemAt(viewportPoint));
    if (row.isNull() || !row.contains(viewportPoint)) {
        m_toolButton->hide();
        return;
    }
    // Square at the row's right end. The row is measured in the viewport,
    // the button lives on the tree around it.
    row.setLeft(row.left() + row.width() - row.height());
    // Example: a row 200 wide and 20 high at x 0 gives a 20 by 20 square at x 180. That square is
    // then shifted by the viewport's place in the tree, for example below the header.
    m_toolButton->setGeometry(row.translated(viewport()->geometry().topLeft()));
    m_toolButton->show();
    m_toolButton->raise();
}

void QXmlTreeWidget::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // A null rect means no row is marked. Otherwise a line along the bottom of the hovered row
    // shows where the drop lands.
    if (m_dropIndicator.isNull())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(m_dropIndicator.bottomLeft(), m_dropIndicator.bottomRight());
}

void QXmlTreeWidget::setDropIndicator(const QRect& rect)
{
    m_dropIndicator = rect;
    // The whole viewport repaints, so the previous line is erased.
    viewport()->update();
}

void QXmlTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Refusing on enter refuses the whole drag, and no move or drop events follow. Text that names
    // no item is refused unless drops may land anywhere.
    if (!hasText(event->mimeData()) || !acceptsDrop(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QTreeWidgetItem* item = itemAt(event->pos());
    setDropIndicator(item ? visualItemRect(item) : QRect());
    event->acceptProposedAction();
}

void QXmlTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    QXmlTreeWidgetItem* item = xmlItemAt(event->pos());
    // Over folders or empty space, the move is accepted only when drops may land anywhere.
    if (hasText(event->mimeData()) && item && !item->object().isEmpty()) {
        setDropIndicator(visualItemRect(item));
        event->acceptProposedAction();
    } else if (m_dropAnywhere) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void QXmlTreeWidget::dragLeaveEvent(QDragLeaveEvent* /*event*/)
{
    setDropIndicator(QRect());
}

void QXmlTreeWidget::dropEvent(QDropEvent* event)
{
    // The indicator is cleared first, so it goes even when the drop carries no text.
    setDropIndicator(QRect());
    if (!hasText(event->mimeData()))
        return;
    // Only the text counts: one object id, whose kind the receiver tells by
    // its prefix.
    const QString object = event->mimeData()->text();
    QXmlTreeWidgetItem* target = xmlItemAt(event->pos());
    // A receiver may run a dialog in which this tree goes.
    QPointer<QXmlTreeWidget> self(this);
    // Sent only when the dropped id names an item of this tree and the drop lands on an item. That
    // target may be a folder, whose object is empty.
    if (target && itemByObject(object))
        emit itemDroppedOnAnother(object, target->object());
    // objectDropped follows for every text drop, unless the first signal's receiver destroyed the
    // tree.
    if (self)
        emit objectDropped(object);
    event->acceptProposedAction();
}

QMimeData* QXmlTreeWidget::currentDragData() const
{
    const auto* item = dynamic_cast<const QXmlTreeWidgetItem*>(currentItem());
    // Folders and items of other classes carry no data, so startDrag does nothing for them.
    if (!item || item->object().isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(item->object());
    return data;
}

void QXmlTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    QMimeData* data = currentDragData();
    if (!data)
        return;
    // A drop may open a dialog inside the drag's loop, in which the page
    // holding this tree can go (the connection ends): the drag belongs to
    // the application meanwhile.
    QPointer<QDrag> drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data);
    // currentItem is not null here, because currentDragData returned data for it.
    drag->setPixmap(currentItem()->icon(0).pixmap(16, 16, QIcon::Normal, QIcon::Off));
    drag->setHotSpot(QPoint(8, 8));
    const LoopGuard loop(this, drag);
    drag->exec(supportedActions, Qt::CopyAction);
    // The drag may be gone once exec returns. If it remains, it is deleted later, and the mime
    // data it took goes with it.
    if (drag)
        drag->deleteLater();
}
