#include "QXmlComboBox.h"

#include "QXmlTreeWidget.h"
#include "TextWidthCap.h"

#include <QDomDocument>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

const int MinimumPopupWidth = 150;

QDomElement sampleItem(QDomDocument& document, const char* text, const char* icon, const char* object)
{
    QDomElement item = document.createElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("text"), QString::fromLatin1(text));
    item.setAttribute(QStringLiteral("icon"), QString::fromLatin1(icon));
    if (object)
        item.setAttribute(QStringLiteral("object"), QString::fromLatin1(object));
    return item;
}

} // namespace

QXmlComboBox::QXmlComboBox(QWidget* parent, IconManagerInterface* icons)
    : QComboBox(parent)
    , m_tree(new QXmlTreeWidget(this, icons))
    , m_icons(icons)
{
    m_tree->header()->hide();
    m_tree->setItemsExpandable(false);
    m_tree->setDragEnabled(false);
    setModel(m_tree->model());
    setView(m_tree);
    setMinimumWidth(40);
    setMaxVisibleItems(50);
    connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(onItemActivated(int)));
}

QXmlComboBox::~QXmlComboBox() = default;

void QXmlComboBox::setIconManager(IconManagerInterface* icons)
{
    m_icons = icons;
    m_tree->setIconManager(icons);
}

QString QXmlComboBox::currentObject() const
{
    return m_tree->currentObject();
}

QString QXmlComboBox::objectAt(int n) const
{
    return m_tree->objectAt(n);
}

bool QXmlComboBox::setContent(QDomElement items, bool showRoot)
{
    m_signalsOn = false;
    const bool ok = m_tree->setContent(items, showRoot);
    m_tree->expandAll();
    // The width the texts need: the column itself may be stretched to the
    // popup's last width.
    const QAbstractItemView* view = m_tree;
    m_popupWidth = std::max(view->sizeHintForColumn(0) + 5, MinimumPopupWidth);
    updateGeometry();
    m_signalsOn = true;
    return ok;
}

bool QXmlComboBox::setContent(QDomElement items)
{
    return setContent(items, false);
}

int QXmlComboBox::wholeEntriesWidth() const
{
    // As the box measures the entries of one level for its own hint, for
    // the entries of all levels.
    const QFontMetrics metrics = fontMetrics();
    int widest = metrics.horizontalAdvance(QStringLiteral("XXX"));
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        if (item->text(0).isEmpty())
            continue;
        int width = metrics.horizontalAdvance(item->text(0));
        if (!item->icon(0).isNull())
            width += iconSize().width() + 4;
        widest = std::max(widest, width);
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize contents(widest, std::max(metrics.height(), iconSize().height()));
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this).width();
}

QSize QXmlComboBox::sizeHint() const
{
    // A longer text shows its "…" in the box; the popup shows more.
    const int room = iconSize().width() + m_tree->indentation();
    return QSize(std::max(TextWidthCap::capped(this, m_popupWidth, room), MinimumPopupWidth),
                 QComboBox::sizeHint().height());
}

QSize QXmlComboBox::minimumSizeHint() const
{
    // The box's own least width follows the longest text at its level.
    const QSize least = QComboBox::minimumSizeHint();
    return QSize(std::min(least.width(), sizeHint().width()), least.height());
}

void QXmlComboBox::showPopup()
{
    setRootModelIndex(QModelIndex());
    // The popup's frame comes around the tree; the whole stays on the screen.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    m_tree->setMinimumWidth(std::min(m_popupWidth, TextWidthCap::screenWidth(this) - frame));
    QComboBox::showPopup();
}

void QXmlComboBox::hidePopup()
{
    QComboBox::hidePopup();
    QTreeWidgetItem* current = m_tree->currentItem();
    setRootModelIndex(current && current->parent() ? m_tree->indexFromItem(current->parent()) : QModelIndex());
}

void QXmlComboBox::paintEvent(QPaintEvent* /*event*/)
{
    // As the box draws itself, but with a text longer than the field cut to
    // it: the style would clip it in the middle of a letter, while a cut
    // text ends in "…" and shows its start.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.brush(QPalette::ButtonText).color().lighter());
        option.currentText = placeholderText();
    }
    // The label's room: the field less the icon beside the text and a pixel
    // on either side, as the style lays the label out.
    int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(room, 0));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void QXmlComboBox::onItemActivated(int index)
{
    // The tree's current item follows the box at every level, so that the
    // object reported is the one the box shows, also when the index changed
    // at the top level by keys or wheel without the popup. While content
    // loads the tree keeps no current item.
    if (m_signalsOn || rootModelIndex().isValid()) {
        const QModelIndex row = model()->index(index, 0, rootModelIndex());
        if (row.isValid() && row != m_tree->currentIndex())
            m_tree->setCurrentIndex(row);
        else if (!row.isValid() && rootModelIndex().isValid())
            m_tree->setCurrentItem(nullptr);
    }
    if (m_signalsOn)
        emit currentItemChanged(currentObject());
}

void QXmlComboBox::setSelectedObject(const QString& object)
{
    if (object == currentObject())
        return;
    m_tree->setCurrentObject(object);
    QTreeWidgetItem* current = m_tree->currentItem();
    QTreeWidgetItem* parent = current ? current->parent() : nullptr;
    setRootModelIndex(parent ? m_tree->indexFromItem(parent) : QModelIndex());
    setCurrentIndex(current ? m_tree->indexFromItem(current).row() : -1);
}

void QXmlComboBox::testWidget()
{
    QDomDocument document(QStringLiteral("mydocument"));
    QDomElement root = sampleItem(document, "Root", "folder", nullptr);
    document.appendChild(root);
    QDomElement folder = sampleItem(document, "Folder 1", "folder", nullptr);
    folder.appendChild(sampleItem(document, "S1 channel name", "audio", "audio.DEVICE_ID.1"));
    root.appendChild(folder);
    QDomElement camera = sampleItem(document, "C1 camera name", "camera", "camera.DEVICE_ID.4");
    camera.appendChild(sampleItem(document, "S1 channel name", "audio", "audio.DEVICE_ID.1"));
    root.appendChild(camera);
    setContent(root, false);
    setSelectedObject(QStringLiteral("camera.DEVICE_ID.4"));
}
