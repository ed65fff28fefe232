/*
 * Shows the quick access pop-up for one list and applies the chosen row. prepareItem, connected to
 * the manager's startEdit, builds the numbered rows from the item's DOM entries, shows the window
 * and opens the completer list under the number field. A row is applied through chooseElement,
 * reached from the completer's activation, from Enter in the field, or from the single-shot choice
 * timer that restarts on each edit. chooseElement invokes the item and hides both windows. Moves
 * restart a second timer, and save writes the final top-left corner to local settings once the
 * moves stop.
 */
#include "QQuickAccessDialog.h"

#include "IconManagerInterface.h"
#include "KeepWidgetOnScreen.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QQuickAccessCompleter.h"
#include "QQuickAccessManager.h"
#include "QuickAccessItemInterface.h"
#include "SettingsManagerInterface.h"
#include "ShownText.h"

#include <QAbstractItemView>
#include <QDomDocument>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QWindow>

#include <climits>

namespace {

// Names of the settings group and key that store the pop-up's position.
const char* const kQuickAccessDialogGroup = "quickAccessDialog";
const char* const kPositionKey = "position";
// Used for both the list's icons and the list's title icon in the pop-up.
const int kQuickAccessIconSize = 16;
// What the list gets beyond its rows' heights, and all it has when empty.
const int kListMargin = 5;

// Falls back to an empty icon when there is no root or no icon manager.
QIcon iconOf(KovInterface* root, const QString& name)
{
    IconManagerInterface* icons = root ? root->iconManager() : nullptr;
    return icons ? icons->icon(name, 0) : QIcon();
}

} // namespace

QQuickAccessDialog::QQuickAccessDialog(QQuickAccessManager* manager, KovInterface* root, QWidget* parent,
                                       Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_root(root)
    , m_layout(new QHBoxLayout(this))
    , m_icon(new QLabel(this))
    , m_info(new QLabel(this))
    , m_manager(manager)
    , m_validator(new QIntValidator(0, INT_MAX, this))
    , m_choiceTimer(new QTimer(this))
    , m_positionTimer(new QTimer(this))
    , m_completer(nullptr)
    , m_lineEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("quickAccessDialog"));
    // The settings object is parented to the dialog, so it is deleted with it.
    if (SettingsManagerInterface* settings = root ? root->settingsManager() : nullptr) {
        m_settings = settings->localSettings(kQuickAccessDialogGroup);
        m_settings->setParent(this);
    }
    // SetFixedSize makes the dialog take the layout's size hint, so the window follows its
    // contents and cannot be resized.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_icon->setObjectName(QStringLiteral("quickAccessDialogIcon"));
    m_info->setObjectName(QStringLiteral("quickAccessDialogInfo"));
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addWidget(m_icon);
    m_layout->addWidget(m_info);

    // The dialog is passed twice: once as the QObject parent, and once as the dialog on which the
    // completer applies the row before forwarding other keys.
    m_completer = new QQuickAccessCompleter(root, this, this);
    // Searched row by row: "10. ..." sorts before "2. ..." as text, so a
    // sorted search would miss the rows from 10 on.
    m_completer->setModelSorting(QCompleter::UnsortedModel);
    // Every row stays listed, and typing a number only moves the current row to the first match.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->popup()->setIconSize(QSize(kQuickAccessIconSize, kQuickAccessIconSize));
    m_completer->popup()->setObjectName(QStringLiteral("quickAccessDialogCompleterPopup"));
    // A click or Enter on a row applies that row.
    connect(m_completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            QOverload<const QModelIndex&>::of(&QQuickAccessDialog::chooseElement));

    // Single shot and restarted by startTimeout on every edit, so typing 1 and then 2 within the
    // delay applies row 12 only once.
    m_choiceTimer->setSingleShot(true);
    connect(m_choiceTimer, &QTimer::timeout, this, &QQuickAccessDialog::chooseCurrentElement);
    // Debounces the saves: a drag fires many move events but saves once.
    m_positionTimer->setSingleShot(true);
    connect(m_positionTimer, &QTimer::timeout, this, &QQuickAccessDialog::save);

    // Replaces whatever flags the caller passed to the constructor.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    m_lineEdit->setObjectName(QStringLiteral("quickAccessDialogLineEdit"));
    m_lineEdit->setCompleter(m_completer);
    // Only non-negative integers are accepted, so the field holds nothing but row numbers.
    m_lineEdit->setValidator(m_validator);
    m_layout->addWidget(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &QQuickAccessDialog::startTimeout);
    // Enter in the field, with the list closed, applies the typed row at
    // once as well. While the list is open the field sees Enter first and
    // the list then applies its row.
    connect(m_lineEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_open && !m_completer->popup()->isVisible())
            chooseCurrentElement();
    });

    // Without a manager nothing connects to prepareItem, so the pop-up does not open by itself.
    if (manager)
        connect(manager, &QQuickAccessManager::startEdit, this, &QQuickAccessDialog::prepareItem);

    // m_position remembers the stored corner so that save can skip writing an unchanged one.
    m_position = m_settings ? m_settings->value(kPositionKey, QPoint(0, 0)).toPoint() : QPoint(0, 0);
    move(m_position);
    m_open = false;
}

void QQuickAccessDialog::prepareItem(QString itemId)
{
    // Switching lists while open first applies, or just closes, the pending choice of the previous
    // list.
    if (m_open)
        chooseCurrentElement();
    QuickAccessItemInterface* item = m_manager ? m_manager->item(itemId) : nullptr;
    // Stored even when null, so a later chooseElement does nothing for an unknown list.
    m_item = item;
    if (!item)
        return;

    m_lineEdit->clear();
    m_icon->setPixmap(iconOf(m_root, item->id()).pixmap(kQuickAccessIconSize, kQuickAccessIconSize));
    m_info->setText(item->title());

    QDomDocument document;
    QDomElement list = document.createElement(QStringLiteral("item"));
    document.appendChild(list);
    // The item writes its rows into the DOM list. Only the direct child elements of the list are
    // read below.
    item->fillItems(list);
    // Parented to the completer, which owns it from here on.
    auto* model = new QStandardItemModel(m_completer);
    int row = 0;
    // Rows are numbered from 1, while chooseElement gets the 0-based model row. For rows A and B
    // the texts are "1. A" and "2. B", and typing 2 invokes index 1.
    for (QDomElement element = list.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        ++row;
        model->appendRow(new QStandardItem(iconOf(m_root, element.attribute(QStringLiteral("icon"))),
                                           QStringLiteral("%1. %2").arg(row).arg(ShownText::cut(element.attribute(QStringLiteral("text"))))));
    }
    // The completer deletes the list it had, as its own child.
    m_completer->setModel(model);
    m_model = model;

    show();
    keepWidgetOnScreen(this);
    // Set before openList, so Enter in the field already counts as open.
    m_open = true;
    openList();
}

void QQuickAccessDialog::openList()
{
    QAbstractItemView* list = m_completer->popup();
    // The list shows the completer's own model over ours, row for row.
    QAbstractItemModel* shown = list->model();
    // The list is sized to its rows. Three rows 20 pixels high give a height of 5 + 60 = 65.
    const int rows = shown ? shown->rowCount() : 0;
    int width = 0;
    int height = kListMargin;
    for (int row = 0; row < rows; ++row) {
        const QSize hint = list->sizeHintForIndex(shown->index(row, 0));
        width = qMax(width, hint.width());
        height += hint.height();
    }
    hide();
    show();
    // The digits go to the number field; the list only follows it.
    activateWindow();
    m_lineEdit->setFocus();
    // A fixed size keeps the list exactly as large as its rows, with the margin when it is empty.
    list->setFixedSize(width, height);

    const QPoint bottomLeft = m_lineEdit->mapToGlobal(m_lineEdit->rect().bottomLeft());
    QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    // With no screen found, the height is INT_MAX, so the list always takes the default placement.
    const int screenHeight = screen ? screen->geometry().height() : INT_MAX;
    // The rect is used only if the list would run past the screen's bottom. On a 1080-pixel screen
    // with the field ending at 1000, a 65-pixel list takes the default and a 100-pixel list takes
    // the rect.
    if (screenHeight < height + bottomLeft.y())
        m_completer->complete(QRect(0, 0, width, height));
    else
        m_completer->complete();
}

void QQuickAccessDialog::chooseElement(int elementNumber)
{
    // Stopped first, so a pending timeout cannot apply a second row after this one.
    m_choiceTimer->stop();
    if (!m_item)
        return;
    // The invoke result is not checked: the pop-up closes whether or not the row applied.
    m_item->invoke(elementNumber);
    hideAll();
}

void QQuickAccessDialog::chooseElement(const QModelIndex& index)
{
    chooseElement(index.row());
}

// An empty field or no current index applies nothing and only closes the pop-up.
void QQuickAccessDialog::chooseCurrentElement()
{
    // The current index, not currentRow: in an unfiltered list the latter
    // counts only the rows that match the typed number.
    const QModelIndex current = m_completer->currentIndex();
    if (!m_lineEdit->text().isEmpty() && current.isValid())
        chooseElement(current.row());
    else
        hideAll();
}

void QQuickAccessDialog::hideAll()
{
    // The completer list is a window of its own, so it is hidden separately from the dialog.
    m_completer->popup()->hide();
    hide();
    m_open = false;
}

void QQuickAccessDialog::save()
{
    const QPoint corner = frameGeometry().topLeft();
    // Unchanged corners are not written, so reopening the pop-up without moving it stores nothing.
    if (corner == m_position)
        return;
    m_position = corner;
    if (m_settings)
        m_settings->setValue(kPositionKey, corner);
}

void QQuickAccessDialog::startTimeout()
{
    // An emptied field starts no new wait. A wait already running still ends in
    // chooseCurrentElement, which then only hides the pop-up.
    if (!m_lineEdit->text().isEmpty() && m_manager)
        m_choiceTimer->start(m_manager->delay());
}

void QQuickAccessDialog::mousePressEvent(QMouseEvent* event)
{
    // The press point inside the dialog is kept as the grab offset.
    m_dragStart = event->pos();
    QDialog::mousePressEvent(event);
}

void QQuickAccessDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Subtracting the offset keeps the grabbed point under the cursor. A press at (10,5) with the
    // cursor at (300,200) puts the dialog at (290,195).
    if (event->buttons() != Qt::NoButton && !m_dragStart.isNull())
        move(event->globalPos() - m_dragStart);
    QDialog::mouseMoveEvent(event);
}

void QQuickAccessDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Reset, so moving with a button held after a release does not drag.
    m_dragStart = QPoint();
    QDialog::mouseReleaseEvent(event);
}

void QQuickAccessDialog::moveEvent(QMoveEvent* event)
{
    // Each move restarts the wait, so save runs once, PositionDelay milliseconds after the last
    // move.
    m_positionTimer->start(PositionDelay);
    QDialog::moveEvent(event);
}
