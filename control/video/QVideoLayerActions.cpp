/*
 * Keeps the layout's action buttons in a map from grid cell to button, loaded from and saved to
 * four parallel layout parameters. Input arrives through event(). For a logged-in administrator, a
 * press starts a modal drag or opens a button's menu, and drag events track the hover cell and
 * finally re-key or create a button; every other event goes to the buttons. Work for the display
 * thread is queued in m_toPlace and m_toRelease: binding new buttons, and releasing removed ones.
 * Two tasks that initialize creates run that work. The map and the drag state are changed under
 * the display's mutex, which moveButton releases while the drag's loop runs.
 */
#include "QVideoLayerActions.h"

#include "ActionManagerInterface.h"
#include "AdminManagerInterface.h"
#include "GridLayoutSettingsInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QActionVideoButton.h"
#include "IfTaskScheduler.h"
#include "QCoreTask.h"
#include "QVideoButton.h"
#include "QVideoDisplay.h"
#include "VideoDisplayInterfaceEx.h"
#include "VideoRendererInterface.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

namespace {

// Parameter names in the layout settings; kActionsTextFormat is the drag format an action id must
// come in.
const QString kActionsTextFormat = QStringLiteral("text/plain");
const QString kColumns = QStringLiteral("columns");
const QString kRows = QStringLiteral("rows");
const QString kActions = QStringLiteral("actions");
const QString kStyles = QStringLiteral("buttonStyles");

// Cells a button of the style covers.
int widthOf(int style)
{
    // Styles outside 0..2 are clamped first: style 0 covers 1 cell, 1 covers 2, 2 covers 3, and a
    // negative style counts as 1.
    return qBound(0, style, 2) + 1;
}

// Runs a function with the mutex released, taking it again afterwards.
template <class F>
auto unlocked(QMutexLocker& lock, F work)
{
    lock.unlock();
    // The guard's destructor takes the mutex again however work() ends, also when it throws, so
    // the caller's locker is locked on return as it was on entry.
    struct Relock
    {
        QMutexLocker& lock;
        ~Relock() { lock.relock(); }
    } relock{lock};
    return work();
}

} // namespace

QVideoLayerActions::QVideoLayerActions(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display)
    : m_kov(kov), m_widget(widget), m_display(display), m_renderer(display ? display->renderer() : nullptr)
{
    // Buttons are only created here; they stay unbound, unplaced and unshown until initialize
    // runs.
    load();
}

QVideoLayerActions::~QVideoLayerActions()
{
    m_releaseTask.reset();
    m_placementTask.reset();
}

void QVideoLayerActions::load()
{
    GridLayoutSettingsInterface* layout = m_display ? m_display->layoutSettings() : nullptr;
    if (!layout)
        return;
    // The stored layout is four lists read by index: entry i is the button at (columns[i],
    // rows[i]) with actions[i] and styles[i]. A mismatch among the first three lengths drops them
    // all, while a short styles list just gives style 0.
    const QVariantList columns = layout->param(kColumns).toList();
    if (columns.isEmpty())
        return;
    const QVariantList rows = layout->param(kRows).toList();
    if (rows.size() != columns.size())
        return;
    const QStringList actions = layout->param(kActions).toStringList();
    if (actions.size() != columns.size())
        return;
    const QVariantList styles = layout->param(kStyles).toList();
    for (int i = 0; i < columns.size(); ++i) {
        const QPoint cell(columns[i].toInt(), rows[i].toInt());
        // A button off the grid can be neither seen nor reached; taking
        // every one a stored list names would make binding and painting,
        // under the display's mutex, as long as the list.
        if (cell.x() < 0 || cell.x() >= Columns || cell.y() < 0 || cell.y() >= Rows)
            continue;
        // A second entry for a taken cell would be lost on the next save.
        if (m_buttons.contains(key(cell)))
            continue;
        auto* button = new QActionVideoButton(m_kov, actions[i], this);
        button->setStyle(i < styles.size() ? styles[i].toInt() : 0);
        m_buttons.insert(key(cell), button);
    }
}

void QVideoLayerActions::save()
{
    GridLayoutSettingsInterface* layout = m_display ? m_display->layoutSettings() : nullptr;
    if (!layout)
        return;
    // Rewrites all four lists from the map in key order, by column and then by row, as QPair
    // compares first and then second. Example: buttons at (3,1) and (2,5) are written as columns
    // [2,3] and rows [5,1].
    QVariantList columns;
    QVariantList rows;
    QStringList actions;
    QVariantList styles;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        columns << it.key().first;
        rows << it.key().second;
        actions << it.value()->actionId();
        styles << it.value()->style();
    }
    layout->setParam(kColumns, columns);
    layout->setParam(kRows, rows);
    layout->setParam(kActions, actions);
    layout->setParam(kStyles, styles);
}

bool QVideoLayerActions::isAdmin() const
{
    // False when there is no kov or no admin manager, which hides the grid and leaves presses and
    // drags to the buttons.
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    return admin && admin->isLoggedIn();
}

void QVideoLayerActions::computeCellSize()
{
    const QSize size = m_display->size();
    // An 800x600 display gives cells of 20.0 by 20.0 pixels. The sizes stay doubles, so place()
    // truncates each position once instead of adding up rounded widths.
    m_cellWidth = double(size.width()) / Columns;
    m_cellHeight = double(size.height()) / Rows;
}

void QVideoLayerActions::place(QActionVideoButton* button, const QPoint& cell)
{
    // Example: with 20.5-pixel cells, cell (3,2) starts at x int(61.5) = 61 and is int(20.5) = 20
    // wide. The geometry passed is one cell, whatever the style.
    button->setGeometry(QPoint(int(cell.x() * m_cellWidth), int(cell.y() * m_cellHeight)),
                        QSize(int(m_cellWidth), int(m_cellHeight)));
}

void QVideoLayerActions::initialize(IfTaskScheduler* scheduler)
{
    // Must run before buttons can paint, because paint() skips unbound buttons. Until the tasks
    // exist, drops and removals only queue their work without posting it.
    m_scheduler = scheduler;
    m_releaseTask = std::make_unique<QCoreTask>(scheduler);
    m_releaseTask->setMethod(this, &QVideoLayerActions::runRelease);
    m_placementTask = std::make_unique<QCoreTask>(scheduler);
    m_placementTask->setMethod(this, &QVideoLayerActions::runPlacement);
    computeCellSize();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        it.value()->bind(scheduler, m_display->animationClock(), m_renderer);
        place(it.value(), cellOf(it.key()));
        it.value()->setShown(true);
    }
}

void QVideoLayerActions::geometryChanged()
{
    // Only cell sizes and geometries are recomputed; binding and visibility stay as they are.
    computeCellSize();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        place(it.value(), cellOf(it.key()));
}

QPoint QVideoLayerActions::cellAt(const QPoint& pos)
{
    const QSize size = m_display->size();
    // An empty display yields cell (0,0) instead of dividing by zero.
    if (size.isEmpty())
        return QPoint();
    // Example: on 800x600, point (410,95) gives 410/800*40 = 20.5 and 95/600*30 = 4.75, truncated
    // to cell (20,4). A point on the right or bottom edge gives column 40 or row 30, outside the
    // grid.
    return QPoint(int(double(pos.x()) / size.width() * Columns), int(double(pos.y()) / size.height() * Rows));
}

QActionVideoButton* QVideoLayerActions::buttonKeyedAt(const QPoint& cell) const
{
    // Only the cell a button is keyed at, not the further cells its width covers; buttonAt adds
    // those.
    return m_buttons.value(key(cell));
}

QActionVideoButton* QVideoLayerActions::buttonAt(const QPoint& cell) const
{
    if (QActionVideoButton* button = buttonKeyedAt(cell))
        return button;
    // A style 1 button covers its own cell and the next, and a style 2 button covers two more.
    // Example: a style 2 button keyed at (5,3) is found from (7,3) by the second lookup, when
    // nothing is keyed at (7,3) or (6,3).
    QActionVideoButton* left = buttonKeyedAt(cell - QPoint(1, 0));
    if (left && (left->style() == 1 || left->style() == 2))
        return left;
    QActionVideoButton* second = buttonKeyedAt(cell - QPoint(2, 0));
    if (second && second->style() == 2)
        return second;
    return nullptr;
}

bool QVideoLayerActions::isFree(const QPoint& cell, QActionVideoButton* moved) const
{
    // Passing the moved button itself lets it overlap the cells it covers now, so a shift of one
    // cell across its own width is allowed.
    QActionVideoButton* covering = buttonAt(cell);
    if (covering && covering != moved)
        return false;
    const int style = moved ? moved->style() : 0;
    // Every further cell the button would span must have no other button keyed there. Example: a
    // style 1 button moved to (10,0) needs (11,0) free of other keys, while a new button (moved
    // null) spans one cell and skips the loop.
    for (int dx = 1; dx < widthOf(style); ++dx) {
        QActionVideoButton* keyed = buttonKeyedAt(cell + QPoint(dx, 0));
        if (keyed && keyed != moved)
            return false;
    }
    return true;
}

void QVideoLayerActions::paint()
{
    if (!m_renderer)
        return;
    if (isAdmin()) {
        // Administrators see a 1x1 dot at each inner grid corner: 29 rows by 39 columns of them,
        // 1131 dots.
        for (int i = 1; i < Rows; ++i)
            for (int j = 1; j < Columns; ++j)
                m_renderer->fillRect(QRectF(j * m_cellWidth, i * m_cellHeight, 1, 1), Qt::black);
        if (m_dragOver) {
            // The hover rectangle is as wide as the dragged button: dark when the cell would take
            // it, pale red when a drop there is refused.
            const int cells = m_moved ? widthOf(m_moved->style()) : 1;
            const QRectF rect(m_dragCell.x() * m_cellWidth, m_dragCell.y() * m_cellHeight, cells * m_cellWidth,
                              m_cellHeight);
            m_renderer->fillRect(rect, isFree(m_dragCell, m_moved) ? QColor(0, 0, 0, 196) : QColor(255, 0, 0, 60));
        }
    }
    // Buttons loaded or dropped but not yet bound by initialize or runPlacement are skipped.
    for (QActionVideoButton* button : qAsConst(m_buttons))
        if (button->isBound())
            button->paint();
}

bool QVideoLayerActions::event(QEvent* event)
{
    // The name is also QObject's: the object's own events go there.
    if (!QVideoDisplay::isInputEvent(event))
        return QObject::event(event);
    // An administrator's layer sees presses and drag events first. Whatever it does not handle
    // falls through to the buttons, so a plain click still reaches them.
    if (isAdmin()) {
        bool handled = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            handled = mousePress(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::DragEnter:
            handled = acceptDrag(static_cast<QDropEvent*>(event), true);
            break;
        case QEvent::DragMove:
            handled = acceptDrag(static_cast<QDropEvent*>(event), false);
            break;
        case QEvent::DragLeave: {
            QMutexLocker lock(m_display->mutex());
            // The leave counts as handled only if an accepted drag was over the display, and it
            // ends the hover highlight.
            handled = m_dragOver;
            m_dragOver = false;
            break;
        }
        case QEvent::Drop:
            handled = drop(static_cast<QDropEvent*>(event));
            break;
        default:
            break;
        }
        if (handled)
            return true;
    }
    QMutexLocker lock(m_display->mutex());
    bool taken = false;
    // Each button gets the event even after one took it: button->event is evaluated before the ||,
    // so it is never skipped.
    for (QActionVideoButton* button : qAsConst(m_buttons))
        taken = button->event(event) || taken;
    return taken;
}

bool QVideoLayerActions::mousePress(QMouseEvent* event)
{
    QPoint cell;
    {
        QMutexLocker lock(m_display->mutex());
        cell = cellAt(event->pos());
        if (!buttonAt(cell))
            return false;
    }
    // Only presses on a button reach here; a right click opens that button's menu.
    if (event->button() == Qt::RightButton) {
        showMenu(cell);
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    // drop() sets this when the button is let go on its own cell.
    m_droppedInPlace = false;
    QElapsedTimer held;
    held.start();
    moveButton(cell);
    if (!m_droppedInPlace)
        return true;
    // A quick click goes on to the button, which triggers its action.
    return held.elapsed() > ClickMsecs;
}

void QVideoLayerActions::moveButton(const QPoint& cell)
{
    QMutexLocker lock(m_display->mutex());
    QActionVideoButton* button = buttonAt(cell);
    if (!button)
        return;
    // The press may be on a cell the button only covers, so its keyed cell is found by value;
    // drop() compares against that cell.
    QPoint from;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (it.value() == button)
            from = cellOf(it.key());
    m_moved = button;
    m_movedFrom = from;
    // drop() sets m_droppedHere when this layer takes the drop, which tells a move here apart from
    // an accept by another widget.
    m_droppedHere = false;
    auto* data = new QMimeData;
    data->setText(button->actionId());
    // The drag's loop may see the widget go (the connection ends): the drag
    // belongs to the application meanwhile. This layer outlives the loop, as
    // its display outlives every input walk.
    QPointer<QDrag> drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data);
    drag->setPixmap(button->icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off));
    drag->setHotSpot(QPoint(12, 12));
    // The widget's window waits for the drag, and cancels it when it goes.
    const LoopGuard loop(m_widget, drag);
    // The mutex is released while the drag's nested loop runs, so acceptDrag and drop can lock it
    // inside that loop; it is held again when exec returns.
    const Qt::DropAction result = unlocked(lock, [&] { return execDrag(drag); });
    // The QPointer is null if the drag object was already deleted during the loop.
    if (drag)
        drag->deleteLater();
    // The button may be gone by now when another path removed it.
    const bool stillHere = m_buttons.value(key(m_movedFrom)) == button;
    // IgnoreAction covers a cancelled drag, a drop in place and a refused cell. In each case the
    // button, hidden by the first drag move, shows again.
    if (result == Qt::IgnoreAction) {
        if (stillHere)
            button->setShown(true);
    } else if (!m_droppedHere && stillHere) {
        // Accepted by another widget: the button leaves the layout.
        m_buttons.remove(key(m_movedFrom));
        m_toRelease << button;
        if (m_releaseTask)
            m_releaseTask->post();
        save();
    }
    // Clearing the drag state stops later drag moves from hiding this button.
    m_moved = nullptr;
    m_movedFrom = QPoint(0, 0);
}

Qt::DropAction QVideoLayerActions::execDrag(QDrag* drag)
{
    return drag->exec(Qt::CopyAction | Qt::MoveAction);
}

bool QVideoLayerActions::acceptDrag(QDropEvent* event, bool enter)
{
    QMutexLocker lock(m_display->mutex());
    if (enter) {
        const QMimeData* data = event->mimeData();
        ActionManagerInterface* actions = m_kov ? m_kov->actionManager() : nullptr;
        // Only a registered action id sent as plain text is taken, and none containing "video.".
        // On refusal the enter stays unhandled and goes on to the buttons.
        if (!data || !data->hasFormat(kActionsTextFormat) || data->text().contains(QLatin1String("video.")) || !actions
            || !actions->isRegistered(data->text()))
            return false;
        m_dragOver = true;
        m_dragCell = cellAt(event->pos());
        event->acceptProposedAction();
        return true;
    }
    // Moves count only after an accepted enter. The first one hides the dragged button, so the
    // hover rectangle stands in its place.
    if (!m_dragOver)
        return false;
    m_dragCell = cellAt(event->pos());
    if (m_moved)
        m_moved->setShown(false);
    event->acceptProposedAction();
    return true;
}

bool QVideoLayerActions::drop(QDropEvent* event)
{
    QMutexLocker lock(m_display->mutex());
    if (!m_dragOver)
        return false;
    // The drop ends the hover highlight whatever happens below.
    m_dragOver = false;
    const QPoint cell = cellAt(event->pos());
    // Dropping back on the keyed cell changes nothing. IgnoreAction makes the drag report so, and
    // moveButton shows the button again.
    if (m_moved && cell == m_movedFrom) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        m_droppedInPlace = true;
        return true;
    }
    // A refused cell also ends as IgnoreAction, so moveButton keeps the button where it was.
    if (!isFree(cell, m_moved)) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return true;
    }
    if (m_moved) {
        m_buttons.remove(key(m_movedFrom));
        m_buttons.insert(key(cell), m_moved);
        // The moved button keeps its new place even if the drag's own
        // bookkeeping runs later.
        m_movedFrom = cell;
    } else {
        // A new button keeps style 0 and is not bound here; runPlacement binds it on the display
        // thread.
        m_buttons.insert(key(cell), new QActionVideoButton(m_kov, event->mimeData()->text(), this));
    }
    save();
    m_droppedHere = true;
    // runPlacement binds, shows and places the button in each queued cell; without a placement
    // task the cell waits in the queue.
    m_toPlace << cell;
    if (m_placementTask)
        m_placementTask->post();
    event->acceptProposedAction();
    return true;
}

void QVideoLayerActions::runPlacement()
{
    QMutexLocker lock(m_display->mutex());
    // The queue is copied and emptied under the mutex, so cells dropped meanwhile wait for the
    // next post. A cell whose button was removed since is skipped.
    const QList<QPoint> cells = m_toPlace;
    m_toPlace.clear();
    for (const QPoint& cell : cells) {
        QActionVideoButton* button = buttonKeyedAt(cell);
        if (!button)
            continue;
        if (!button->isBound())
            button->bind(m_scheduler, m_display->animationClock(), m_renderer);
        button->setShown(true);
        place(button, cell);
    }
}

void QVideoLayerActions::runRelease()
{
    QMutexLocker lock(m_display->mutex());
    // Takes and empties the queue under the mutex before unbinding each button.
    const QList<QActionVideoButton*> buttons = m_toRelease;
    m_toRelease.clear();
    for (QActionVideoButton* button : buttons) {
        button->unbind();
        // It and its action belong to the GUI thread; gone with the layer
        // if the layer goes first, and only once a question its action asks
        // has returned.
        button->deleteLater();
    }
}

void QVideoLayerActions::remove(QActionVideoButton* button)
{
    // Only the first entry holding the button is erased; it is called under the display's mutex.
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        if (it.value() == button) {
            m_buttons.erase(it);
            break;
        }
    }
    // The button stays alive until runRelease unbinds and deletes it, while the removal is saved
    // at once.
    m_toRelease << button;
    if (m_releaseTask)
        m_releaseTask->post();
    save();
}

QMenu* QVideoLayerActions::buttonMenu(const QPoint& cell)
{
    QMutexLocker lock(m_display->mutex());
    QActionVideoButton* button = buttonAt(cell);
    if (!button)
        return nullptr;
    // The cell may only be covered by the button; keyCell is where it is keyed, and its width
    // extends to the right of it.
    QPoint keyCell = cell;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (it.value() == button)
            keyCell = cellOf(it.key());
    auto* menu = new QMenu(m_widget);
    auto* group = new QActionGroup(menu);
    const char* texts[] = {QT_TR_NOOP("Icon only"), QT_TR_NOOP("Text only"), QT_TR_NOOP("Icon and text")};
    // A wider style is offered only when the cells it adds on the right have no other button keyed
    // there. Example: for a button at (10,4) with another keyed at (12,4), the menu offers icon
    // only and text only, but not icon and text.
    const bool oneFree = !buttonKeyedAt(keyCell + QPoint(1, 0));
    const bool twoFree = oneFree && !buttonKeyedAt(keyCell + QPoint(2, 0));
    const int style = button->style();
    // The menu can outlive the button, so each entry checks this pointer and the map again before
    // touching it.
    QPointer<QActionVideoButton> target(button);
    for (int s = 0; s < 3; ++s) {
        if ((s == 1 && !oneFree) || (s == 2 && !twoFree))
            continue;
        QAction* entry = menu->addAction(tr(texts[s]));
        entry->setCheckable(true);
        entry->setChecked(s == style);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, target, s] {
            QMutexLocker lock(m_display->mutex());
            if (!target || !m_buttons.values().contains(target.data()))
                return;
            // A drawn button repaints itself at its new width.
            target->setStyle(s);
            save();
        });
    }
    menu->addSeparator();
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    QAction* removal = menu->addAction(tr("Remove this action"));
    if (icons)
        removal->setIcon(icons->icon(QStringLiteral("close"), 0));
    // The question is asked before the mutex is taken, so the tasks and input paths that lock it
    // are not held up while the box waits; target is checked again afterwards.
    connect(removal, &QAction::triggered, this, [this, target] {
        if (!target || !confirmRemoval())
            return;
        QMutexLocker lock(m_display->mutex());
        if (target && m_buttons.values().contains(target.data()))
            remove(target.data());
    });
    return menu;
}

void QVideoLayerActions::showMenu(const QPoint& cell)
{
    // The menu is deleted when showMenu returns, together with the group and entries it parents,
    // and their connections to this layer end with them.
    std::unique_ptr<QMenu> menu(buttonMenu(cell));
    if (!menu)
        return;
    const LoopGuard loop(m_widget, menu.get());
    menu->exec(QCursor::pos());
}

bool QVideoLayerActions::confirmRemoval()
{
    QMessageBox box(QMessageBox::Question, tr("Remove action"), tr("Do you really want to delete this action?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setWindowFlags(box.windowFlags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
    const LoopGuard loop(m_widget, &box);
    // Ok counts only if the guard still reports its owner alive after the box's loop.
    return box.exec() == QMessageBox::Ok && loop.ownerAlive();
}

void QVideoLayerActions::clear()
{
    // Every button is unbound, and queued releases run now instead of through the task; the
    // buttons themselves stay in the map.
    for (QActionVideoButton* button : qAsConst(m_buttons))
        button->unbind();
    runRelease();
    // Without the tasks, later drops and removals only queue their work.
    m_releaseTask.reset();
    m_placementTask.reset();
}
