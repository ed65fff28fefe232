// The actions layer over a hand-made display model and in-memory layout
// settings; its tasks run in a real task thread. Drags cannot run modally
// here, so the tests stand in for the drag loop and send the drag events
// the loop would.
#include "ActionManagerInterface.h"
#include "TestAdminManager.h"
#include "QActionVideoButton.h"
#include "QCoreTaskScheduler.h"
#include "QVideoButton.h"
#include "QVideoLayerActions.h"
#include "TestKov.h"
#include "TestLayoutSettings.h"
#include "TestRenderer.h"
#include "TestThreadCall.h"
#include "TestVideoDisplay.h"

#include <QAction>
#include <QDrag>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two actions: "Plain" fires, "Hold" is checkable.
class TestActionManager : public ActionManagerInterface
{
public:
    // The category and item queries report success without filling anything, and registering or
    // unregistering always fails, so the two names in isRegistered are the only actions this
    // manager knows.
    bool fillCategories(QDomNode&) override { return true; }
    bool registerCategory(const QString&, const QString&, const QString&) override { return false; }
    bool unregisterCategory(const QString&) override { return false; }
    bool fillItems(QDomNode&, const QString&, int) override { return true; }
    bool fillAllItems(QDomNode&) override { return true; }
    bool registerAction(const QString&, const QString&, const QString&, const QString&,
                        ActionFactoryInterface*) override
    {
        return false;
    }
    bool unregisterAction(const QString&) override { return false; }
    bool isRegistered(const QString& id) override
    {
        // Only the part before the first dot is compared, so "Plain.video.x" passes this check;
        // when the drag test expects the layer to refuse that id, the refusal cannot come from
        // here.
        const QString name = id.section('.', 0, 0);
        return name == "Plain" || name == "Hold";
    }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        // A null return for an unknown id is what the "Gone" case relies on: the layer must keep
        // such a button without an action.
        if (!isRegistered(id))
            return nullptr;
        auto* action = new QAction(id, parent);
        // Any id starting with "Hold" gives a checkable action, which the held-press test watches
        // being checked and unchecked.
        action->setCheckable(id.startsWith("Hold"));
        QObject::connect(action, &QAction::triggered, [this] { ++triggered; });
        return action;
    }

    // Counts triggers of every action this manager has made and is never reset, so tests compare
    // it against a value saved earlier.
    int triggered = 0;
};

// The layer with the drag loop and the question stood in for.
class ActionsLayer : public QVideoLayerActions
{
public:
    using QVideoLayerActions::QVideoLayerActions;

    // Stands in for the modal drag; the default IgnoreAction is a drag that ends with nothing
    // taken. Tests swap in a lambda that sends the events the real loop would and returns the
    // drop's result.
    std::function<Qt::DropAction()> dragLoop = [] { return Qt::IgnoreAction; };
    // What confirmRemoval returns; false makes a removal from the menu do nothing.
    bool answer = true;

protected:
    Qt::DropAction execDrag(QDrag*) override { return dragLoop(); }
    bool confirmRemoval() override { return answer; }
};

class ActionsLayerTest : public ::testing::Test
{
protected:
    // The fakes are wired in before any layer exists, because a layer reads the layout when it is
    // constructed. At 1200x900 the cells are 30 pixels square, so (100, 40) falls in cell (3, 1).
    void SetUp() override
    {
        m_kov.parts.actionManager = &actions;
        m_kov.parts.adminManager = &admin;
        display.rendererPtr = &renderer;
        display.layout = &layout;
        display.displaySize = QSize(1200, 900);
        thread.start();
    }
    void TearDown() override
    {
        // The display clears its layers in its own thread, where the
        // buttons' repaints run too; clearing from here would race them.
        for (auto& layer : layers) {
            ActionsLayer* cleared = layer.get();
            // The clear runs in the task thread and under the display's mutex, as the display's
            // own clear would.
            EXPECT_TRUE(runInThread(&thread, [this, cleared] {
                QMutexLocker lock(display.mutex());
                cleared->clear();
            }));
        }
        // The thread is stopped before the layers are destroyed, so none of its work can still
        // refer to them.
        thread.stop();
        layers.clear();
    }

    ActionsLayer* makeLayer()
    {
        // Every layer made in one test shares the same in-memory layout, which is how a second
        // layer finds the first layer's buttons.
        layers.push_back(std::make_unique<ActionsLayer>(&m_kov, nullptr, &display));
        QMutexLocker lock(display.mutex());
        // initialize is called under the display's mutex, as the display does, and ties the layer
        // to the task thread where buttons are bound and repainted.
        layers.back()->initialize(&thread);
        return layers.back().get();
    }

    // Builds a real Qt drag event that carries the id as mime text and hands it straight to
    // event(); the return tells whether the layer took it. Only a Drop reports its dropAction,
    // which is IgnoreAction when the layer refused the drop. Any type other than Drop or DragEnter
    // is sent as a DragMove.
    static bool send(ActionsLayer* layer, QEvent::Type type, const QPoint& pos, const QString& text,
                     Qt::DropAction* result = nullptr)
    {
        // The event only points at this mime data, so it must stay alive until the event has been
        // handled.
        QMimeData data;
        data.setText(text);
        bool handled = false;
        if (type == QEvent::Drop) {
            QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            handled = layer->event(&event);
            if (result)
                *result = event.dropAction();
        } else if (type == QEvent::DragEnter) {
            QDragEnterEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            handled = layer->event(&event);
        } else {
            QDragMoveEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            handled = layer->event(&event);
        }
        return handled;
    }

    static bool mouse(ActionsLayer* layer, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // On a release nothing stays held, so the held buttons are NoButton; on a press the
        // pressed button is also held.
        QMouseEvent event(type, pos, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        return layer->event(&event);
    }

    // Drops the action at the point and waits until its button is drawn.
    void dropAndPlace(ActionsLayer* layer, const QPoint& pos, const QString& id)
    {
        // The enter comes first, as in a real drag.
        ASSERT_TRUE(send(layer, QEvent::DragEnter, pos, id));
        ASSERT_TRUE(send(layer, QEvent::Drop, pos, id));
        // Binding and drawing happen in the task thread, so the test polls under the mutex until
        // the cell's button has an action and an active picture.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMutexLocker lock(display.mutex());
            QActionVideoButton* button = layer->buttonAt(layer->cellAt(pos));
            return button && button->isBound() && button->button()->isActive();
        }));
    }

    // The fills of one paint, grid dots left out.
    QVector<TestDrawOp> paintedFills(ActionsLayer* layer)
    {
        QMutexLocker lock(display.mutex());
        // The log is cleared first, so only this paint's operations are counted.
        renderer.ops.clear();
        layer->paint();
        QVector<TestDrawOp> out;
        // Fills of size 1x1 are the grid dots; anything larger is a place highlight.
        for (const TestDrawOp& op : renderer.of(TestDrawOp::Fill))
            if (op.rect.size() != QSizeF(1, 1))
                out << op;
        return out;
    }

    TestKov m_kov;
    TestActionManager actions;
    TestAdminManager admin;
    TestRenderer renderer;
    TestLayoutSettings layout{1};
    TestVideoDisplay display;
    QCoreTaskScheduler thread;
    // Declared last, so even without TearDown the layers would go before the display, renderer and
    // layout they point to.
    std::vector<std::unique_ptr<ActionsLayer>> layers;
};

} // namespace

TEST_F(ActionsLayerTest, DropPlacesTheButtonInItsGridCellStoresItAndANewDisplayRestoresIt)
{
    ActionsLayer* layer = makeLayer();
    // 100/30 = 3 and 40/30 = 1, so the cell's square starts at (90, 30).
    EXPECT_EQ(QPoint(3, 1), layer->cellAt(QPoint(100, 40)));
    ASSERT_TRUE(send(layer, QEvent::DragEnter, QPoint(100, 40), "Plain"));
    // A free place shows dark under the drag.
    const QVector<TestDrawOp> free = paintedFills(layer);
    ASSERT_EQ(1, free.size());
    EXPECT_EQ(QRectF(90, 30, 30, 30), free[0].rect);
    EXPECT_EQ(QColor(0, 0, 0, 196), free[0].color);
    ASSERT_TRUE(send(layer, QEvent::Drop, QPoint(100, 40), "Plain"));
    // The layout keeps four parallel lists with one entry per button: column, row, action id and
    // style. A dropped button gets style 0.
    EXPECT_EQ(QVariantList{3}, layout.param("columns").toList());
    EXPECT_EQ(QVariantList{1}, layout.param("rows").toList());
    EXPECT_EQ(QStringList{"Plain"}, layout.param("actions").toStringList());
    EXPECT_EQ(QVariantList{0}, layout.param("buttonStyles").toList());

    // Another display of the layout shows the button in the same place.
    ActionsLayer* other = makeLayer();
    // This layer loads the stored lists when it is made; nothing was dropped on it.
    ASSERT_EQ(1, other->buttonCount());
    QActionVideoButton* restored = other->buttonKeyedAt(QPoint(3, 1));
    ASSERT_NE(nullptr, restored);
    EXPECT_TRUE(restored->isBound());
    EXPECT_EQ(QPoint(90, 30), restored->button()->pos());
    EXPECT_EQ(QSize(30, 30), restored->button()->size());

    // An occupied place paints red and refuses the drop.
    ASSERT_TRUE(send(layer, QEvent::DragEnter, QPoint(100, 40), "Hold"));
    const QVector<TestDrawOp> taken = paintedFills(layer);
    ASSERT_EQ(1, taken.size());
    EXPECT_EQ(QColor(255, 0, 0, 60), taken[0].color);
    Qt::DropAction result = Qt::CopyAction;
    EXPECT_TRUE(send(layer, QEvent::Drop, QPoint(100, 40), "Hold", &result));
    EXPECT_EQ(Qt::IgnoreAction, result);
    EXPECT_EQ(1, layer->buttonCount());

    // Camera ids and unknown ids are left to others.
    EXPECT_FALSE(send(layer, QEvent::DragEnter, QPoint(500, 500), "video.live.0.ovra.001.0"));
    // "Plain.video.x" is refused even though the fake manager's isRegistered accepts its first
    // part.
    EXPECT_FALSE(send(layer, QEvent::DragEnter, QPoint(500, 500), "Plain.video.x"));
    EXPECT_FALSE(send(layer, QEvent::DragEnter, QPoint(500, 500), "Unknown"));
    EXPECT_FALSE(send(layer, QEvent::Drop, QPoint(500, 500), "Unknown"));
}

TEST_F(ActionsLayerTest, StoredListsOfUnequalLengthLoadNothingShortStylesDefault)
{
    struct Case
    {
        const char* name;
        QVariantList columns, rows;
        QStringList ids;
        QVariantList styles;
        int buttons;
    };
    // Each case counts the buttons loaded by a freshly made layer. A length mismatch among
    // columns, rows and actions loads nothing, while a short or empty style list still loads. A
    // second entry for a taken cell is skipped. In the last case only (39, 29) lies inside the
    // 40x30 grid, so exactly one button loads.
    const Case cases[] = {
        {"equal", {1, 5}, {1, 1}, {"Plain", "Hold"}, {2, 0}, 2},
        {"short styles", {1, 5}, {1, 1}, {"Plain", "Hold"}, {}, 2},
        {"short rows", {1, 5}, {1}, {"Plain", "Hold"}, {}, 0},
        {"short actions", {1, 5}, {1, 1}, {"Plain"}, {}, 0},
        {"a taken cell twice", {1, 1}, {1, 1}, {"Plain", "Hold"}, {}, 1},
        {"cells off the grid", {-1, 40, 0, 39, 3}, {5, 0, 30, 29, -2}, {"Plain", "Plain", "Plain", "Hold", "Plain"}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.setParam("columns", c.columns);
        layout.setParam("rows", c.rows);
        layout.setParam("actions", c.ids);
        layout.setParam("buttonStyles", c.styles);
        ActionsLayer layer(&m_kov, nullptr, &display);
        EXPECT_EQ(c.buttons, layer.buttonCount());
        if (c.buttons == 2) {
            // value(0, 0) reads 0 when the style list is empty, which is the style a short list
            // defaults to.
            EXPECT_EQ(c.styles.value(0, 0).toInt(), layer.buttonKeyedAt(QPoint(1, 1))->style());
        }
    }

    // A list far longer than the grid has cells: only the grid's cells are
    // taken, so binding and painting under the display's mutex stay bounded.
    QVariantList columns;
    QVariantList rows;
    QStringList ids;
    // These entries cover columns 0..99 and rows 0..999. Each of the 40x30 grid cells appears
    // exactly once, so Columns * Rows buttons load and everything outside the grid is dropped.
    for (int i = 0; i < 100000; ++i) {
        columns << i % 100;
        rows << i / 100;
        ids << "Plain";
    }
    layout.setParam("columns", columns);
    layout.setParam("rows", rows);
    layout.setParam("actions", ids);
    layout.setParam("buttonStyles", QVariantList());
    {
        ActionsLayer layer(&m_kov, nullptr, &display);
        EXPECT_EQ(QVideoLayerActions::Columns * QVideoLayerActions::Rows, layer.buttonCount());
    }

    // An id nobody can make stays in the stored lists and is never drawn.
    layout.setParam("columns", QVariantList{1, 5});
    layout.setParam("rows", QVariantList{1, 1});
    layout.setParam("actions", QStringList{"Gone", "Plain"});
    layout.setParam("buttonStyles", QVariantList{0, 0});
    // Made through makeLayer so it is initialized. "Gone" still gets a button object, but with no
    // action, and its picture never becomes active.
    ActionsLayer* layer = makeLayer();
    QActionVideoButton* gone = layer->buttonKeyedAt(QPoint(1, 1));
    ASSERT_NE(nullptr, gone);
    EXPECT_EQ(nullptr, gone->action());
    EXPECT_FALSE(gone->button()->isActive());
    // The drop appends to the lists without pruning the id that cannot be bound, so there are
    // three entries afterwards.
    dropAndPlace(layer, QPoint(500, 500), "Hold");
    EXPECT_EQ(QStringList({"Gone", "Plain", "Hold"}).size(), layout.param("actions").toStringList().size());
    EXPECT_TRUE(layout.param("actions").toStringList().contains("Gone"));
}

TEST_F(ActionsLayerTest, FreePlacesAndMenuStylesFollowTheNeighbours)
{
    layout.setParam("columns", QVariantList{5, 10, 20, 9, 11, 12});
    layout.setParam("rows", QVariantList{5, 5, 5, 8, 8, 8});
    layout.setParam("actions", QStringList{"Plain", "Plain", "Plain", "Plain", "Plain", "Plain"});
    layout.setParam("buttonStyles", QVariantList{0, 1, 2, 0, 0, 0});
    ActionsLayer* layer = makeLayer();
    QActionVideoButton* one = layer->buttonKeyedAt(QPoint(5, 5));
    QActionVideoButton* three = layer->buttonKeyedAt(QPoint(20, 5));
    struct Case
    {
        QPoint cell;
        QActionVideoButton* moved;
        bool free;
    };
    // Styles 0, 1 and 2 cover 1, 2 and 3 cells, as these cases show: the style-1 button at (10, 5)
    // also takes (11, 5), and the style-2 one at (20, 5) takes (21, 5) and (22, 5). A moved button
    // does not block itself. For example, three at (18, 5) covers 18 to 20, and 20 is its own
    // cell, while at (8, 5) it would reach (10, 5), which is taken.
    const Case cases[] = {
        {{5, 5}, nullptr, false}, {{6, 5}, nullptr, true},  {{11, 5}, nullptr, false}, {{12, 5}, nullptr, true},
        {{21, 5}, nullptr, false}, {{22, 5}, nullptr, false}, {{23, 5}, nullptr, true}, {{5, 5}, one, true},
        {{18, 5}, three, true},   {{8, 5}, three, false},   {{7, 5}, three, true},    {{10, 5}, one, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.free, layer->isFree(c.cell, c.moved)) << c.cell.x() << "," << c.cell.y();

    const auto entries = [&](const QPoint& cell) {
        std::unique_ptr<QMenu> menu(layer->buttonMenu(cell));
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QString("-") : action->text() + (action->isChecked() ? "*" : ""));
        return out;
    };
    // The menu offers only the styles whose width fits before the next button to the right. The
    // "*" marks the current style.
    const QStringList all{"Icon only*", "Text only", "Icon and text", "-", "Remove this action"};
    EXPECT_EQ(all, entries(QPoint(5, 5)));
    // (10, 8) is free, (11, 8) is not; right of (11, 8) is (12, 8).
    EXPECT_EQ(QStringList({"Icon only*", "Text only", "-", "Remove this action"}), entries(QPoint(9, 8)));
    EXPECT_EQ(QStringList({"Icon only*", "-", "Remove this action"}), entries(QPoint(11, 8)));
    // A cell a wider button covers opens that button's menu.
    EXPECT_EQ(QStringList({"Icon only", "Text only*", "Icon and text", "-", "Remove this action"}),
              entries(QPoint(11, 5)));
    // No button covers (30, 20), so no menu is made.
    EXPECT_EQ(nullptr, layer->buttonMenu(QPoint(30, 20)));

    // A style entry stores the style; the removal asks first.
    std::unique_ptr<QMenu> menu(layer->buttonMenu(QPoint(5, 5)));
    // Entry 2 is "Icon and text", style 2. The lists are written back ordered by column, then row:
    // (5,5), (9,8), (10,5), (11,8), (12,8), (20,5). That order turns the styles into {2, 0, 1, 0,
    // 0, 2}.
    menu->actions()[2]->trigger();
    EXPECT_EQ(2, one->style());
    EXPECT_EQ(QVariantList({2, 0, 1, 0, 0, 2}), layout.param("buttonStyles").toList());
    // The declined confirmation leaves all six buttons in place.
    layer->answer = false;
    menu->actions().last()->trigger();
    EXPECT_EQ(6, layer->buttonCount());
}

TEST_F(ActionsLayerTest, TwoRemovalsBeforeTheDisplayThreadRunsReleaseBothButtons)
{
    layout.setParam("columns", QVariantList{1, 5});
    layout.setParam("rows", QVariantList{1, 1});
    layout.setParam("actions", QStringList{"Plain", "Hold"});
    layout.setParam("buttonStyles", QVariantList{0, 0});
    ActionsLayer* layer = makeLayer();
    QPointer<QActionVideoButton> first = layer->buttonKeyedAt(QPoint(1, 1));
    QPointer<QActionVideoButton> second = layer->buttonKeyedAt(QPoint(5, 1));
    {
        // The display thread waits for the mutex meanwhile.
        QMutexLocker lock(display.mutex());
        // Both removals run while the test holds the mutex, so the thread cannot release the first
        // button before the second removal is made.
        for (const QPoint& cell : {QPoint(1, 1), QPoint(5, 1)}) {
            std::unique_ptr<QMenu> menu(layer->buttonMenu(cell));
            menu->actions().last()->trigger();
        }
        EXPECT_EQ(0, layer->buttonCount());
        EXPECT_TRUE(layout.param("columns").toList().isEmpty());
    }
    // The QPointers turn null only once the thread has actually deleted each button.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first && !second; }));
}

TEST_F(ActionsLayerTest, QuickClickTriggersHeldCheckableIsCheckedOnlyWhileHeld)
{
    ActionsLayer* layer = makeLayer();
    dropAndPlace(layer, QPoint(100, 40), "Plain");
    dropAndPlace(layer, QPoint(400, 40), "Hold");
    QAction* hold = layer->buttonAt(layer->cellAt(QPoint(400, 40)))->action();

    // Others: a press goes to the button.
    admin.loggedIn = false;
    // Without the administrator a press triggers a plain action at once, with no drag.
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(100, 40)));
    EXPECT_EQ(1, actions.triggered);
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonRelease, QPoint(100, 40)));
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(400, 40)));
    // A checkable action is checked on the press and unchecked again on the release.
    EXPECT_TRUE(hold->isChecked());
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonRelease, QPoint(400, 40)));
    EXPECT_FALSE(hold->isChecked());
    // Nor can they open a menu or see grid dots.
    EXPECT_FALSE(mouse(layer, QEvent::MouseButtonPress, QPoint(500, 500), Qt::RightButton));
    {
        QMutexLocker lock(display.mutex());
        renderer.ops.clear();
        layer->paint();
        // Neither highlights nor dots: no fill at all.
        EXPECT_TRUE(renderer.of(TestDrawOp::Fill).isEmpty());
    }

    // The administrator: a press starts a move; dropped back in place within
    // the click time it still clicks, held longer it does not.
    admin.loggedIn = true;
    const auto dropInPlace = [&](int heldMsecs) {
        // heldMsecs is captured by value because the loop runs later, inside the press. The drop
        // back on (3, 1) reports the layer's result for the drop.
        layer->dragLoop = [&, heldMsecs] {
            send(layer, QEvent::DragEnter, QPoint(100, 40), "Plain");
            QTest::qWait(heldMsecs);
            Qt::DropAction result = Qt::CopyAction;
            send(layer, QEvent::Drop, QPoint(100, 40), "Plain", &result);
            return result;
        };
    };
    // A busy machine can hold the quick drop up past the click time; such a
    // press proves nothing and is made again.
    dropInPlace(0);
    bool quick = false;
    for (int attempt = 0; attempt < 5 && !quick; ++attempt) {
        const int before = actions.triggered;
        QElapsedTimer held;
        held.start();
        EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(100, 40)));
        quick = held.elapsed() < QVideoLayerActions::ClickMsecs;
        if (quick)
            EXPECT_EQ(before + 1, actions.triggered);
        mouse(layer, QEvent::MouseButtonRelease, QPoint(100, 40));
    }
    EXPECT_TRUE(quick);
    const int clicked = actions.triggered;
    // A hold 50 ms past the click time makes the drop a plain move back into place, so the trigger
    // count must not change.
    dropInPlace(QVideoLayerActions::ClickMsecs + 50);
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(100, 40)));
    EXPECT_EQ(clicked, actions.triggered);
}

TEST_F(ActionsLayerTest, MovedOntoAnotherButtonStaysMovedOffTheDisplayIsRemoved)
{
    ActionsLayer* layer = makeLayer();
    dropAndPlace(layer, QPoint(100, 40), "Plain");
    dropAndPlace(layer, QPoint(400, 40), "Hold");
    QPointer<QActionVideoButton> plain = layer->buttonKeyedAt(QPoint(3, 1));
    QVector<TestDrawOp> during;
    // The drag goes from the button's own cell (3, 1) onto the Hold button at (13, 1). The paint
    // during the move shows that place red, and the refused drop leaves the button where it was,
    // still drawn.
    layer->dragLoop = [&] {
        send(layer, QEvent::DragEnter, QPoint(100, 40), "Plain");
        send(layer, QEvent::DragMove, QPoint(400, 40), "Plain");
        during = paintedFills(layer);
        Qt::DropAction result = Qt::CopyAction;
        send(layer, QEvent::Drop, QPoint(400, 40), "Plain", &result);
        return result;
    };
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(100, 40)));
    ASSERT_EQ(1, during.size());
    EXPECT_EQ(QColor(255, 0, 0, 60), during[0].color);
    EXPECT_EQ(plain, layer->buttonKeyedAt(QPoint(3, 1)));
    EXPECT_TRUE(plain->button()->isActive());

    // Moved to a free cell.
    layer->dragLoop = [&] {
        send(layer, QEvent::DragEnter, QPoint(100, 40), "Plain");
        send(layer, QEvent::Drop, QPoint(700, 40), "Plain");
        return Qt::MoveAction;
    };
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(100, 40)));
    // The drop lands on (700/30, 40/30) = (23, 1), which is free. The button is keyed by its new
    // cell, and the stored columns, ordered by column, become {13, 23}.
    EXPECT_EQ(nullptr, layer->buttonKeyedAt(QPoint(3, 1)));
    EXPECT_EQ(plain, layer->buttonKeyedAt(QPoint(23, 1)));
    EXPECT_EQ(QVariantList({13, 23}), layout.param("columns").toList());

    // Taken by another widget: the button leaves the layout.
    layer->dragLoop = [] { return Qt::MoveAction; };
    // A loop that reports MoveAction without any drop on this layer means another widget took the
    // button. The button leaves the lists and is later deleted.
    EXPECT_TRUE(mouse(layer, QEvent::MouseButtonPress, QPoint(700, 40)));
    EXPECT_EQ(1, layer->buttonCount());
    EXPECT_EQ(QVariantList({13}), layout.param("columns").toList());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !plain; }));
}

TEST_F(ActionsLayerTest, ANewActionTextRepaintsTheButtonCheckingItDoesNot)
{
    ActionsLayer* layer = makeLayer();
    dropAndPlace(layer, QPoint(100, 40), "Hold");
    QActionVideoButton* button = layer->buttonKeyedAt(QPoint(3, 1));
    const auto uploads = [&] {
        QMutexLocker lock(display.mutex());
        // The number of images uploaded to the button's texture counts the repaints that ran. It
        // is read under the mutex because the thread writes it.
        return static_cast<TestRgbTexture*>(button->button()->texture())->images.size();
    };
    const int before = uploads();
    // Checking tells the action changed, but the picture stays: repaints run
    // in order, so after the new text's repaint there is exactly one more.
    button->action()->setChecked(true);
    button->action()->setText("Renamed");
    // The tooltip follows the new text at once, before any repaint.
    EXPECT_EQ(QString("Renamed"), button->button()->toolTip());
    EXPECT_TRUE(QTest::qWaitFor([&] { return uploads() > before; }));
    EXPECT_EQ(before + 1, uploads());
    EXPECT_TRUE(button->button()->isActive());
}
