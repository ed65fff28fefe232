/*
 * Keeps action widgets on a grid of square cells: each placed widget is recorded with its action
 * id, its cell rectangle and its button style, and its pixel geometry follows from the cells and
 * the grid step. While an administrator is logged in the grid dots are drawn and the area takes
 * part in drag and drop: actions dropped as plain-text ids go onto free cells, placed ones can be
 * dragged away or moved, and a right press opens a menu for the style or removal. save writes the
 * placements as three index-aligned lists under the settings lock, and load rebuilds them.
 */
#include "QToolAreaView.h"

#include "ActionManagerInterface.h"
#include "AdminManagerInterface.h"
#include "BoundedRect.h"
#include "GlobalSettingsInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QActionToolButton.h"
#include "QAdminManager.h"
#include "QWidgetActionShell.h"
#include "SettingsList.h"
#include "ToolButtonStyles.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidgetAction>

namespace {

// Three lists written index-aligned by save and read back by load; entry i of each describes one
// placed widget.
const QString TypesKey = QStringLiteral("types");
const QString RectsKey = QStringLiteral("rects");
const QString StylesKey = QStringLiteral("styles");

// The action id travels as plain text; the other formats carry decimal text, the hot spot in
// pixels within the widget and the width and height in cells.
const QString TextFormat = QStringLiteral("text/plain");
const QString HotSpotXFormat = QStringLiteral("application/x-hotspot-x");
const QString HotSpotYFormat = QStringLiteral("application/x-hotspot-y");
const QString WidthFormat = QStringLiteral("application/x-object-width");
const QString HeightFormat = QStringLiteral("application/x-object-height");
const QString StyleFormat = QStringLiteral("application/x-toolbutton-style");

// The placed widget's rectangle lies this far inside its cells.
constexpr int CellMargin = 2;

// A number of the drag data as decimal text; the fallback when it is
// missing or no number.
int mimeNumber(const QMimeData* data, const QString& format, int fallback)
{
    // A value such as " 12 " reads as 12; text that is no integer, or a missing format, gives the
    // fallback.
    if (!data->hasFormat(format))
        return fallback;
    bool ok = false;
    const int value = QString::fromLatin1(data->data(format)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Writes numbers in the form mimeNumber reads back.
QByteArray decimal(int value)
{
    return QByteArray::number(value);
}

} // namespace

QToolAreaView::QToolAreaView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                             GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setAcceptDrops(true);
    // The grid, and with it every drag and drop, follows the login: the state is read once below
    // and then taken from the signal.
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QToolAreaView::setPaintGrid);
    m_paintGrid = isLoggedIn();
    update();
    // Any virtual call made during this constructor reaches this class's overrides, not a
    // subclass's.
    loadSettings();
}

QToolAreaView::~QToolAreaView()
{
    // Any virtual call from here reaches only this class's overrides, since a subclass part is
    // already destroyed.
    saveSettings();
}

void QToolAreaView::removeAllActions()
{
    // The map is emptied and the pressed pointer cleared before any widget goes, so no later
    // lookup or drag reaches a widget awaiting deletion.
    const QList<QWidget*> widgets = m_placedObjects.keys();
    m_placedObjects.clear();
    m_pressedObject = nullptr;
    for (QWidget* widget : widgets) {
        widget->hide();
        widget->removeEventFilter(this);
        // Later: the widget may be the one whose event is being handled.
        widget->deleteLater();
    }
}

// Records nothing and returns false when no widget can be made for the id. Overlap is not checked
// here: the drop checks isFree first, while load places stored rectangles as they are.
bool QToolAreaView::placeAction(const QRect& cells, const QString& actionId, int buttonStyle)
{
    QWidget* widget = createActionWidget(actionId, buttonStyle);
    if (!widget)
        return false;
    widget->setGeometry(pixelRect(cells));
    // With a custom policy the widget shows no menu of its own; the event filter installed next
    // opens the area's menu on a right press.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    widget->installEventFilter(this);
    widget->show();
    ToolAreaObject object;
    object.actionId = actionId;
    object.cells = cells;
    object.buttonStyle = buttonStyle;
    m_placedObjects.insert(widget, object);
    return true;
}

bool QToolAreaView::save(GlobalSettingsInterface* settings)
{
    if (!settings || !settings->lock())
        return false;
    QStringList types;
    QVariantList rects;
    QVariantList styles;
    // Entries without an id are left out of all three lists alike, keeping them aligned.
    for (auto it = m_placedObjects.constBegin(); it != m_placedObjects.constEnd(); ++it) {
        if (it->actionId.isEmpty())
            continue;
        types.append(it->actionId);
        rects.append(it->cells);
        styles.append(it->buttonStyle);
    }
    settings->setValue(TypesKey, types);
    settings->setValue(RectsKey, rects);
    settings->setValue(StylesKey, styles);
    // The result of unlock is the result of the save.
    return settings->unlock();
}

void QToolAreaView::load(GlobalSettingsInterface* settings)
{
    // The area is emptied first, so a null settings object leaves it empty.
    removeAllActions();
    if (!settings)
        return;
    const QVariantList types = settingsList(settings->value(TypesKey));
    const QVariantList rects = settingsList(settings->value(RectsKey));
    const QVariantList styles = settingsList(settings->value(StylesKey));
    // Only entries present in all three lists are placed: with 5 types, 4 rects and 5 styles, 4
    // are placed.
    const int count = qMin(types.size(), qMin(rects.size(), styles.size()));
    for (int i = 0; i < count; ++i) {
        const QString id = types.at(i).toString();
        if (id.isEmpty())
            continue;
        // A stored file may hold any number; its pixels must stay in int.
        placeAction(boundedRect(rects.at(i).toRect(), cellLimit()), id, styles.at(i).toInt());
    }
    // Validated even when nothing was placed.
    settings->validate();
    update();
}

void QToolAreaView::displayObjectContextMenu(QWidget* object, QPoint pos)
{
    // Only an administrator gets the menu, and only for a widget still placed here.
    if (!isLoggedIn() || !object || !m_placedObjects.contains(object))
        return;
    QMenu menu;
    auto* button = qobject_cast<QToolButton*>(object);
    // Style entries appear only for tool buttons; any other placed widget gets just the remove
    // entry.
    if (button) {
        const struct
        {
            const char* text;
            Qt::ToolButtonStyle style;
        } entries[] = {{QT_TR_NOOP("Icon only"), Qt::ToolButtonIconOnly},
                       {QT_TR_NOOP("Text only"), Qt::ToolButtonTextOnly},
                       {QT_TR_NOOP("Icon and text"), Qt::ToolButtonTextBesideIcon}};
        for (const auto& entry : entries) {
            QAction* item = menu.addAction(tr(entry.text));
            item->setCheckable(true);
            item->setChecked(button->toolButtonStyle() == entry.style);
            // The style's enum value rides in the item and is read back once chosen.
            item->setData(int(entry.style));
        }
        menu.addSeparator();
    }
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    QAction* remove = menu.addAction(icons ? icons->icon(QStringLiteral("close"), 0) : QIcon(),
                                     tr("Remove this action"));

    QPointer<QWidget> guard(object);
    const LoopGuard loop(this, &menu);
    // exec runs a nested event loop in which the view may be destroyed or the object removed, as
    // by a load; hence the checks after it.
    QAction* chosen = menu.exec(pos);
    if (!chosen || !loop.ownerAlive() || !guard || !m_placedObjects.contains(object))
        return;
    if (chosen == remove) {
        // The question has no parent and stays on top; the same checks follow its own event loop.
        QMessageBox question(QMessageBox::Question, tr("Remove action"), tr("Do you really want to delete this action?"),
                             QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        const LoopGuard asked(this, &question);
        if (question.exec() != QMessageBox::Ok || !asked.ownerAlive() || !guard)
            return;
        removeObject(object);
        setModified();
        update();
        return;
    }
    if (!button)
        return;
    const int style = chosen->data().toInt();
    button->setToolButtonStyle(Qt::ToolButtonStyle(style));
    // The stored style follows the button so the next save writes it.
    m_placedObjects[object].buttonStyle = style;
    // Sizes the cells anew for the restyled button, keeping its top left cell.
    fitObject(button);
    setModified();
}

void QToolAreaView::setPaintGrid(bool paintGrid)
{
    // Connected to the login signal: drawing, dragging and dropping all test this flag.
    m_paintGrid = paintGrid;
    update();
}

bool QToolAreaView::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets not placed here, and every event while no administrator is logged in, go to the
    // base's filter, so the buttons work normally then.
    if (!widget || !m_placedObjects.contains(widget) || !isLoggedIn())
        return QViewWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is swallowed so the button does not act; its position, mapped into the view's
        // coordinates, is where mouseMoveEvent measures the drag distance from.
        if (mouse->button() == Qt::LeftButton) {
            m_pressedObject = widget;
            m_pressPosition = widget->mapTo(this, mouse->pos());
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            // The menu runs once this press is delivered: removing the
            // object deletes the widget the press is for.
            QPointer<QWidget> guard(widget);
            const QPoint at = mouse->globalPos();
            QTimer::singleShot(0, this, [this, guard, at] {
                if (guard)
                    displayObjectContextMenu(guard, at);
            });
            return true;
        }
        return false;
    }
    // Drag entries and leaves over a placed widget are marked ignored and kept from the widget.
    case QEvent::DragEnter:
    case QEvent::DragLeave:
        event->ignore();
        return true;
    default:
        return false;
    }
}

void QToolAreaView::mousePressEvent(QMouseEvent* event)
{
    // A press on the empty surface forgets any earlier pressed widget, so a drag picks the widget
    // under the press instead.
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->pos();
        m_pressedObject = nullptr;
    }
    QViewWidget::mousePressEvent(event);
}

void QToolAreaView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging needs the grid, that is a logged-in administrator, and a held button; moves shorter
    // than the platform's drag distance start nothing.
    if (!m_paintGrid || event->buttons() == Qt::NoButton)
        return;
    if ((event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    QWidget* widget = m_pressedObject;
    if (!widget) {
        // The placed object is the direct child under the press.
        widget = childAt(m_pressPosition);
        while (widget && widget->parentWidget() != this)
            widget = widget->parentWidget();
    }
    // A press on empty surface finds no placed widget, and startObjectDrag then returns at once.
    startObjectDrag(widget);
}

void QToolAreaView::paintEvent(QPaintEvent* event)
{
    QViewWidget::paintEvent(event);
    if (!m_paintGrid)
        return;
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 150));
    // One dot at each grid corner, starting at the top left.
    for (int x = 0; x < width(); x += m_gridStep) {
        for (int y = 0; y < height(); y += m_gridStep)
            painter.drawPoint(x, y);
    }
    // After resetDropHighlight the size is -1 by -1, the rectangle is empty and nothing is drawn.
    const QRect highlight(m_dropCell, m_dropCellSize);
    if (!highlight.isEmpty()) {
        const QRect pixels(highlight.x() * m_gridStep, highlight.y() * m_gridStep, highlight.width() * m_gridStep,
                           highlight.height() * m_gridStep);
        // Dark when the cells are free, faint red when they meet a visible placed widget.
        painter.fillRect(pixels, m_dropAllowed ? QColor(0, 0, 0, 196) : QColor(255, 0, 0, 60));
    }
    if (m_placedObjects.isEmpty())
        painter.drawText(rect(), Qt::AlignCenter, tr("Drag actions here ..."));
}

void QToolAreaView::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused by default; accepted only for a plain-text id the action manager has registered.
    event->ignore();
    const QMimeData* data = event->mimeData();
    if (!m_paintGrid || !data || !data->hasFormat(TextFormat))
        return;
    ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr;
    if (!actions || !actions->isRegistered(data->text()))
        return;
    event->acceptProposedAction();
    // Both setters recompute m_dropAllowed, so after the second it holds for the full rectangle.
    setDropCell(dropCell(event));
    setDropCellSize(dropCellSize(data));
}

void QToolAreaView::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!m_paintGrid || !data || !data->hasFormat(TextFormat)) {
        event->ignore();
        return;
    }
    // Only the cell changes while moving; the size measured on entry stays.
    setDropCell(dropCell(event));
    if (m_dropAllowed)
        event->acceptProposedAction();
    else
        event->ignore();
}

void QToolAreaView::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event)
    resetDropHighlight();
}

void QToolAreaView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    bool taken = false;
    if (m_paintGrid && data && data->hasFormat(TextFormat)) {
        setDropCell(dropCell(event));
        // A drop always follows an entry that set the size; one that came
        // without is measured here.
        if (!m_dropCellSize.isValid())
            setDropCellSize(dropCellSize(data));
        const QRect cells(m_dropCell, m_dropCellSize);
        // -1 stands for no style when the data carries none. Every check must pass: a non-empty
        // rectangle, no visible widget in it and a widget made for the id.
        if (!cells.isEmpty() && isFree(cells) && placeAction(cells, data->text(), mimeNumber(data, StyleFormat, -1))) {
            setModified();
            update();
            taken = true;
        }
    }
    if (taken) {
        event->acceptProposedAction();
    } else {
        // A source that moves its object keeps it when the drop is refused.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    // Resetting also leaves the size invalid, so a later drop without an entry measures again.
    resetDropHighlight();
}

QMimeData* QToolAreaView::objectMimeData(QWidget* object) const
{
    const auto it = m_placedObjects.constFind(object);
    if (it == m_placedObjects.constEnd())
        return nullptr;
    // m_pressPosition is in view coordinates, so the hot spot is the press point inside the
    // widget; dropCell subtracts it to find the widget's top left.
    const QPoint hotSpot = m_pressPosition - object->pos();
    auto* data = new QMimeData;
    data->setText(it->actionId);
    data->setData(HotSpotXFormat, decimal(hotSpot.x()));
    data->setData(HotSpotYFormat, decimal(hotSpot.y()));
    // Sizes go in cells, not pixels, so a drop keeps the cell rectangle the widget had.
    data->setData(WidthFormat, decimal(it->cells.width()));
    data->setData(HeightFormat, decimal(it->cells.height()));
    data->setData(StyleFormat, decimal(it->buttonStyle));
    return data;
}

QWidget* QToolAreaView::createActionWidget(const QString& actionId, int buttonStyle)
{
    ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr;
    // The view's context is handed to every action it creates; no action means no widget.
    QAction* action = actions ? actions->createAction(this, actionId, m_context.toHash()) : nullptr;
    if (!action)
        return nullptr;
    // Actions with a widget of their own are shown through a shell, and the button style is not
    // used for them.
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
        return new QWidgetActionShell(widgetAction, this);
    auto* button = new QActionToolButton(this);
    // A value isToolButtonStyle rejects leaves the button's default style.
    if (isToolButtonStyle(buttonStyle))
        button->setToolButtonStyle(Qt::ToolButtonStyle(buttonStyle));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->adjustSize();
    // The action is reparented to the button, so it goes when the button is deleted.
    action->setParent(button);
    return button;
}

QRect QToolAreaView::pixelRect(const QRect& cells) const
{
    // With a step of 40, cells (1, 0, 1, 1) give pixels (40, 0, 40, 40), and the margin leaves
    // (42, 2, 36, 36).
    return QRect(cells.x() * m_gridStep, cells.y() * m_gridStep, cells.width() * m_gridStep,
                 cells.height() * m_gridStep)
        .adjusted(CellMargin, CellMargin, -CellMargin, -CellMargin);
}

int QToolAreaView::cellLimit() const
{
    // The most cells whose pixels stay within QWIDGETSIZE_MAX: with a step of 40, 16777215 / 40 =
    // 419430.
    return QWIDGETSIZE_MAX / m_gridStep;
}

QSize QToolAreaView::cellsForSize(const QSize& size) const
{
    // Rounds up and gives at least one cell: with a step of 40, 75 pixels give 2 cells, and 0 or a
    // negative size gives 1.
    const auto cells = [this](int pixels) { return qMax(1, (qMax(0, pixels) + m_gridStep - 1) / m_gridStep); };
    return QSize(cells(size.width()), cells(size.height()));
}

QSize QToolAreaView::cellsForWidget(QWidget* widget) const
{
    widget->adjustSize();
    return cellsForSize(widget->sizeHint());
}

void QToolAreaView::removeObject(QWidget* widget)
{
    // A widget not placed here is left untouched.
    if (!m_placedObjects.remove(widget))
        return;
    if (m_pressedObject == widget)
        m_pressedObject = nullptr;
    widget->hide();
    widget->removeEventFilter(this);
    // Deleted later because the call may come from within an event for this widget.
    widget->deleteLater();
}

bool QToolAreaView::isFree(const QRect& cells) const
{
    for (auto it = m_placedObjects.constBegin(); it != m_placedObjects.constEnd(); ++it) {
        // Hidden widgets do not count: the widget being dragged is hidden, so it can be dropped
        // onto its own cells.
        if (it.key()->isVisible() && it->cells.intersects(cells))
            return false;
    }
    return true;
}

QPoint QToolAreaView::dropCell(const QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    // Any application may send any number: no hot spot lies farther off
    // than a widget can be large.
    const QPoint hotSpot(boundedNumber(mimeNumber(data, HotSpotXFormat, 0), QWIDGETSIZE_MAX),
                         boundedNumber(mimeNumber(data, HotSpotYFormat, 0), QWIDGETSIZE_MAX));
    // Integer division rounds toward zero: up to a cell's width left of the
    // surface still gives column 0.
    const QPoint corner = event->pos() - hotSpot;
    // Farther left the column turns negative: with a step of 40 a corner at x = -50 gives column
    // -1.
    return QPoint(corner.x() / m_gridStep, corner.y() / m_gridStep);
}

QSize QToolAreaView::dropCellSize(const QMimeData* data)
{
    // No object is wider or higher than the widest widget.
    const int cells = cellLimit();
    QSize size(boundedNumber(mimeNumber(data, WidthFormat, 0), cells),
               boundedNumber(mimeNumber(data, HeightFormat, 0), cells));
    // A size sent in cells is taken as it is, within cellLimit; when it is missing or zero, a
    // temporary widget is built for the id and measured.
    if (!size.isEmpty())
        return size;
    QWidget* widget = createActionWidget(data->text(), mimeNumber(data, StyleFormat, -1));
    if (!widget)
        return QSize();
    size = cellsForWidget(widget);
    // The measuring widget is deleted at once; it was never shown or placed.
    delete widget;
    return size;
}

void QToolAreaView::setDropCell(const QPoint& cell)
{
    // An unchanged value causes no recompute and no repaint, so repeated move events over one cell
    // cost nothing.
    if (cell == m_dropCell)
        return;
    m_dropCell = cell;
    m_dropAllowed = isFree(QRect(m_dropCell, m_dropCellSize));
    update();
}

void QToolAreaView::setDropCellSize(const QSize& size)
{
    if (size == m_dropCellSize)
        return;
    m_dropCellSize = size;
    m_dropAllowed = isFree(QRect(m_dropCell, m_dropCellSize));
    update();
}

void QToolAreaView::resetDropHighlight()
{
    // Cell (0, 0) with size (-1, -1): an empty highlight that paints nothing and an invalid size
    // that dropEvent measures again.
    setDropCell(QPoint(0, 0));
    setDropCellSize(QSize(-1, -1));
}

void QToolAreaView::startObjectDrag(QWidget* widget)
{
    const auto it = m_placedObjects.constFind(widget);
    if (!widget || it == m_placedObjects.constEnd() || it->actionId.isEmpty())
        return;
    // The hot spot keeps the picture under the pointer where the widget was grabbed.
    const QPoint hotSpot = m_pressPosition - widget->pos();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The widget is painted into a transparent image that becomes the drag picture.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    auto* drag = new QDrag(this);
    drag->setMimeData(objectMimeData(widget));
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(hotSpot);

    m_pressedObject = nullptr;
    // Hidden while dragged, so it looks lifted and isFree leaves its cells open.
    widget->hide();
    QPointer<QWidget> guard(widget);
    // The drag belongs to this view: it is cancelled when the view goes.
    const LoopGuard loop(this, drag);
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    // A load meanwhile may have taken the object away.
    if (!loop.ownerAlive() || !guard || !m_placedObjects.contains(widget))
        return;
    // Any accepted drop, copy or move, removes the widget from here; only a refused drop shows it
    // again. A move within this view places a new widget first, then removes this one.
    if (result != Qt::IgnoreAction) {
        removeObject(widget);
        setModified();
    } else {
        widget->show();
    }
}

void QToolAreaView::fitObject(QWidget* button)
{
    auto it = m_placedObjects.find(button);
    if (it == m_placedObjects.end())
        return;
    button->adjustSize();
    it->cells.setSize(cellsForSize(button->sizeHint()));
    button->setGeometry(pixelRect(it->cells));
}

bool QToolAreaView::isLoggedIn() const
{
    // Asks the admin manager each time; without kov or a manager nobody counts as logged in.
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    return admin && admin->isLoggedIn();
}
