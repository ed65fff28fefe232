// The e-map: which drags it takes, buttons and embedded views on its
// background, sub-windows that stay put as the administrator lock turns,
// its items, background and scroll position kept across views, removal of
// an item with its settings, panning, and a background path that names no
// regular file.
#include "ApplicationFolder.h"
#include "EditableViewFixture.h"
#include "MetaObjectCheck.h"
#include "ModalDriver.h"
#include "QActionToolButton.h"
#include "QEmapView.h"
#include "QLogView.h"
#include "QToolAreaView.h"
#include "QWidgetActionShell.h"
#include "TestPixels.h"
#include "TestWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRegExp>
#include <QScrollBar>
#include <QTest>

#include <sys/stat.h>

namespace {

// The plan is filled with this colour, so background pixels can be compared with it.
const QColor PlanColour(30, 120, 200);

class EmapViewTest : public EditableViewTest
{
protected:
    void SetUp() override
    {
        EditableViewTest::SetUp();
        // Points the application folder at the temporary directory for each test, and TearDown
        // sets it back to empty before the base logs out.
        setApplicationFolder(m_dir.path());
    }
    void TearDown() override
    {
        setApplicationFolder(QString());
        EditableViewTest::TearDown();
    }

    // A 1600x1200 plan in the application folder.
    QString writePlan()
    {
        // One colour over the whole picture, so any pixel of the background can be checked.
        QImage plan(1600, 1200, QImage::Format_RGB32);
        plan.fill(PlanColour);
        const QString path = m_dir.filePath("plan.png");
        EXPECT_TRUE(plan.save(path));
        return path;
    }

    std::unique_ptr<QEmapView> makeEmap(const QString& global = "emap", const QString& local = "emapLocal")
    {
        // makeView() takes the local group before the global one, the reverse of this helper's
        // arguments.
        auto view = makeView<QEmapView>("EmapView", local, global);
        // A fixed size smaller than the plan, so a 1600x1200 background needs scroll bars.
        if (view)
            view->resize(400, 300);
        return view;
    }

    // The e-map's own area, its sub-windows in creation order so an index matches the order of
    // drops, and the background label inside the area's viewport.
    static QMdiArea* area(QEmapView* view) { return view->findChild<QMdiArea*>(); }
    static QList<QMdiSubWindow*> items(QEmapView* view)
    {
        return area(view)->subWindowList(QMdiArea::CreationOrder);
    }
    static QLabel* background(QEmapView* view) { return area(view)->viewport()->findChild<QLabel*>(); }

    static void show(QEmapView* view)
    {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }

    // Returns the new sub-window only when the drop was accepted and added exactly one item,
    // otherwise null, so callers can ASSERT on it.
    QMdiSubWindow* dropText(QEmapView* view, const QString& text, const QPoint& at)
    {
        QMimeData data;
        textData(data, text);
        const int before = items(view).size();
        const DragResult result = drag(view, data, at);
        EXPECT_TRUE(result.entered) << text.toStdString();
        if (!result.dropAccepted || items(view).size() != before + 1)
            return nullptr;
        return items(view).last();
    }

    static void mouseMove(QWidget* view, const QPoint& at, Qt::MouseButtons buttons)
    {
        // A move with the given buttons held and none changed, as the panning code sees during a
        // drag.
        QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // The stored item lists of the view's per-server group.
    QVariantHash stored(const QString& group = "emap")
    {
        // Read through a fresh validated handle, so it sees what the view saved.
        return global(group)->values();
    }
};

} // namespace

TEST_F(EmapViewTest, TakesRegisteredActionsAndViewsFromTheAdministratorButNeverAnEmap)
{
    auto view = makeEmap();
    ASSERT_TRUE(view);
    show(view.get());
    // Each row sets the login state, the MIME type and the text, and says whether the e-map takes
    // it: only registered actions and views other than the e-map itself, as plain text, while
    // logged in.
    const struct
    {
        bool loggedIn;
        bool plainText;
        const char* text;
        bool taken;
    } rows[] = {
        {true, true, "plain", true},
        {true, true, "video.live.0.ovra.001.0", true},
        {true, true, "LogView", true},
        {true, true, "ToolAreaView", true},
        {true, true, "EmapView", false},
        {true, true, "EmapView.x", false},
        {true, true, "unknown.1", false},
        {true, false, "plain", false},
        {false, true, "plain", false},
        {false, true, "LogView", false},
    };
    int count = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(QString("%1, %2, %3").arg(row.loggedIn).arg(row.plainText).arg(row.text).toStdString());
        logIn(row.loggedIn);
        QMimeData data;
        if (row.plainText)
            textData(data, row.text);
        else
            data.setData("application/x-object-name", row.text);
        // Only accepted rows raise count, so a refused row uses the next free point: the first
        // item lands at (20, 30), the second at (30, 35).
        const QPoint at(20 + 10 * count, 30 + 5 * count);
        const DragResult result = drag(view.get(), data, at);
        EXPECT_EQ(result.entered, row.taken);
        EXPECT_EQ(result.dropAccepted, row.taken);
        if (!row.taken) {
            EXPECT_EQ(result.dropAction, Qt::IgnoreAction);
            EXPECT_EQ(items(view.get()).size(), count);
            continue;
        }
        ++count;
        ASSERT_EQ(items(view.get()).size(), count);
        // The sub-window's frame starts at the drop point, as mapped into the view.
        EXPECT_EQ(items(view.get()).last()->mapTo(view.get(), QPoint(0, 0)), at)
            << "the sub-window's top-left is the drop point";
    }
    const QList<QMdiSubWindow*> made = items(view.get());
    ASSERT_EQ(made.size(), 4);
    EXPECT_TRUE(qobject_cast<QActionToolButton*>(made[0]->widget()));
    auto* camera = qobject_cast<QActionToolButton*>(made[1]->widget());
    ASSERT_TRUE(camera) << "a camera is a button although \"video\" is a view type";
    // The camera button gets the id's last two parts as text and 32x32 icons.
    EXPECT_EQ(camera->text(), "001.0");
    EXPECT_EQ(camera->iconSize(), QSize(32, 32));
    EXPECT_TRUE(qobject_cast<QLogView*>(made[2]->widget()));
    EXPECT_TRUE(qobject_cast<QToolAreaView*>(made[3]->widget()));

    // A lock cycle first, so the drops below reach a view that has been locked and unlocked again.
    logIn(false);
    logIn(true);
    for (const char* refused : {"EmapView", "EmapView.x"}) {
        QMimeData data;
        textData(data, refused);
        // Delivered without any drag-enter, so only the view's checks at the drop can refuse them.
        QDropEvent dropped(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliverDrop(view.get(), dropped);
        EXPECT_EQ(dropped.dropAction(), Qt::IgnoreAction) << refused << " dropped without a drag-enter";
    }
    EXPECT_EQ(items(view.get()).size(), 4);

    // Stored types from the server's settings are refused the same way.
    writeGlobal("nested", {{"windowTypes", QStringList({"plain", "EmapView.x", "EmapView"})},
                           {"windowUuids", QStringList({"emapitemA", "emapitemB", "emapitemC"})},
                           {"windowRects", QVariantList({QRect(0, 0, 40, 40), QRect(50, 0, 40, 40), QRect(100, 0, 40, 40)})},
                           {"windowFlags", QVariantList({0, 0, 0})}});
    auto nested = makeEmap("nested", "nestedLocal");
    ASSERT_TRUE(nested);
    ASSERT_EQ(items(nested.get()).size(), 1);
    EXPECT_TRUE(qobject_cast<QActionToolButton*>(items(nested.get())[0]->widget()));
}

TEST_F(EmapViewTest, TheLockFixesSubWindowsWithTheirContentsInPlaceAndUnlockingRestoresTheFrames)
{
    auto view = makeEmap();
    ASSERT_TRUE(view);
    view->resize(600, 400);
    show(view.get());
    QList<QPointer<QWidget>> contents;
    // A view and a button dropped at two places; while unlocked each sub-window keeps its frame.
    for (const auto& drop : {std::make_pair("LogView", QPoint(50, 60)), std::make_pair("plain", QPoint(300, 200))}) {
        QMdiSubWindow* subWindow = dropText(view.get(), drop.first, drop.second);
        ASSERT_TRUE(subWindow);
        EXPECT_FALSE(subWindow->windowFlags() & Qt::FramelessWindowHint);
        contents << subWindow->widget();
    }
    // Gives the sub-windows time to settle before their frames and screen positions are recorded.
    QTest::qWait(50);
    QList<QRect> frames;
    QList<QPoint> onScreen;
    for (QWidget* widget : contents) {
        frames << widget->parentWidget()->geometry();
        onScreen << widget->mapToGlobal(QPoint(0, 0));
    }

    // Locking removes the frame and fixes the size, yet the content keeps its place on screen.
    logIn(false);
    QTest::qWait(50);
    for (int i = 0; i < contents.size(); ++i) {
        // The QPointer shows the content was not deleted when its frame changed.
        ASSERT_TRUE(contents[i]);
        auto* subWindow = qobject_cast<QMdiSubWindow*>(contents[i]->parentWidget());
        ASSERT_TRUE(subWindow);
        EXPECT_TRUE(subWindow->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(subWindow->minimumSize(), subWindow->size());
        EXPECT_EQ(subWindow->maximumSize(), subWindow->size());
        EXPECT_EQ(contents[i]->mapToGlobal(QPoint(0, 0)), onScreen[i]) << "item " << i;
    }

    // Unlocking restores the exact frames recorded before the lock.
    logIn(true);
    QTest::qWait(50);
    for (int i = 0; i < contents.size(); ++i) {
        auto* subWindow = qobject_cast<QMdiSubWindow*>(contents[i]->parentWidget());
        ASSERT_TRUE(subWindow);
        EXPECT_FALSE(subWindow->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(subWindow->geometry(), frames[i]) << "item " << i;
        EXPECT_EQ(contents[i]->mapToGlobal(QPoint(0, 0)), onScreen[i]) << "item " << i;
    }
}

TEST_F(EmapViewTest, BackgroundItemsAndScrollPositionComeBackInANewView)
{
    const QString plan = writePlan();
    writeGlobal("emap", {{"background", plan}});
    QVariantList rects;
    {
        // The view lives only in this block; destroying it writes its items and scroll position.
        auto view = makeEmap();
        ASSERT_TRUE(view);
        show(view.get());
        EXPECT_EQ(background(view.get())->size(), QSize(1600, 1200));
        // A 1600x1200 label inside a 400x300 view needs both scroll bars.
        EXPECT_SOON(area(view.get())->horizontalScrollBar()->isVisible(), 5000);
        EXPECT_SOON(area(view.get())->verticalScrollBar()->isVisible(), 5000);
        ASSERT_TRUE(dropText(view.get(), "LogView", {40, 50}));
        ASSERT_TRUE(dropText(view.get(), "video.live.0.ovra.001.0", {200, 100}));
        // The scroll position is set after the drops, so it does not shift the items' stored
        // places.
        area(view.get())->horizontalScrollBar()->setValue(300);
        area(view.get())->verticalScrollBar()->setValue(200);
        ASSERT_EQ(area(view.get())->horizontalScrollBar()->value(), 300);
    }
    QVariantHash values = stored();
    EXPECT_EQ(values.value("background").toString(), plan);
    const QStringList types = values.value("windowTypes").toStringList();
    const QStringList uuids = values.value("windowUuids").toStringList();
    rects = values.value("windowRects").toList();
    EXPECT_EQ(types, QStringList({"LogView", "video.live.0.ovra.001.0"}));
    ASSERT_EQ(uuids.size(), 2);
    // Each item gets an id of "emapitem" followed by 32 hex digits.
    for (const QString& uuid : uuids)
        EXPECT_TRUE(QRegExp("emapitem[0-9a-fA-F]{32}").exactMatch(uuid)) << uuid.toStdString();
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0].toRect().topLeft(), QPoint(40, 50)) << "in image coordinates";
    EXPECT_EQ(rects[1].toRect().topLeft(), QPoint(200, 100));
    for (const QVariant& style : values.value("windowFlags").toList())
        EXPECT_EQ(style.toInt(), 0) << "a dropped item's style";
    EXPECT_EQ(values.value("windowFlags").toList().size(), 2);
    // The scroll position goes into the local group as "hval" and "vval".
    EXPECT_EQ(local("emapLocal")->value("hval").toInt(), 300);
    EXPECT_EQ(local("emapLocal")->value("vval").toInt(), 200);
    // Each item's settings live in a subgroup named after its id, here "emapLocal." plus the first
    // id.
    EXPECT_TRUE(local("emapLocal." + uuids[0])->value("geometry").isValid())
        << "the embedded log view keeps its settings in its item's group";

    auto view = makeEmap();
    ASSERT_TRUE(view);
    show(view.get());
    EXPECT_EQ(background(view.get())->size(), QSize(1600, 1200));
    // The restored scroll position settles only after showing, so the test polls for up to 5 s.
    ASSERT_EQ_SOON(300, area(view.get())->horizontalScrollBar()->value(), 5000);
    EXPECT_EQ(area(view.get())->verticalScrollBar()->value(), 200);
    const QList<QMdiSubWindow*> made = items(view.get());
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(qobject_cast<QLogView*>(made[0]->widget()));
    EXPECT_TRUE(qobject_cast<QActionToolButton*>(made[1]->widget()));
    // Subtracting the label's position turns sub-window geometry back into image coordinates.
    const QPoint origin = background(view.get())->pos();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(made[i]->geometry().translated(-origin), rects[i].toRect()) << "item " << i;

    // A move is a change: the next save keeps the ids.
    made[0]->move(made[0]->pos() + QPoint(10, 0));
    view.reset();
    values = stored();
    EXPECT_EQ(values.value("windowUuids").toStringList(), uuids);
    EXPECT_EQ(values.value("windowRects").toList().value(0).toRect(), rects[0].toRect().translated(10, 0));
}

TEST_F(EmapViewTest, StoredRectanglesAtTheEndsOfIntAreBroughtWithinAWidgetsReach)
{
    // Corners built from points: no arithmetic on them here. The picture is
    // scrolled, so that every rectangle is moved by the label's offset.
    writeGlobal("far", {{"background", writePlan()},
                        {"windowTypes", QStringList({"plain", "plain"})},
                        {"windowUuids", QStringList({"emapitemA", "emapitemB"})},
                        {"windowRects", QVariantList({QRect(QPoint(2147483000, 5), QPoint(2147483646, 44)),
                                                      QRect(QPoint(-2147483647 - 1, -2147483647 - 1),
                                                            QPoint(-2147483000, -2147483000))})},
                        {"windowFlags", QVariantList({0, 0})}});
    // A scroll offset, so the label and with it every item are moved before placement.
    local("farLocal")->setValue("hval", 300);
    local("farLocal")->setValue("vval", 200);
    {
        auto view = makeEmap("far", "farLocal");
        ASSERT_TRUE(view);
        show(view.get());
        ASSERT_EQ(items(view.get()).size(), 2);
        // The lock cycle removes and restores the frames of items placed at these extremes.
        logIn(false);
        logIn(true);
        QTest::qWait(50);
        for (QMdiSubWindow* subWindow : items(view.get())) {
            const QRect geometry = subWindow->geometry();
            // Each corner must lie within twice QWIDGETSIZE_MAX, that is 33554430.
            for (int corner : {geometry.left(), geometry.top(), geometry.right(), geometry.bottom()})
                EXPECT_LE(qAbs(qint64(corner)), 2 * qint64(QWIDGETSIZE_MAX));
        }
        // Marked changed, so that the view writes its items back.
        items(view.get()).first()->move(0, 0);
    }
    // Read after the view was destroyed and wrote its items back.
    const QVariantList rects = stored("far").value("windowRects").toList();
    ASSERT_EQ(rects.size(), 2);
    for (const QVariant& stored : rects) {
        const QRect rect = stored.toRect();
        for (int corner : {rect.left(), rect.top(), rect.right(), rect.bottom()})
            EXPECT_LE(qAbs(qint64(corner)), 2 * qint64(QWIDGETSIZE_MAX));
    }
}

TEST_F(EmapViewTest, ButtonsRestyleFromTheirMenuAndRemovingAnItemDeletesItsSettingsGroups)
{
    {
        // The block's view saves a log view and a button; the log view is stored first.
        auto view = makeEmap();
        ASSERT_TRUE(view);
        ASSERT_TRUE(dropText(view.get(), "LogView", {40, 50}));
        ASSERT_TRUE(dropText(view.get(), "plain", {200, 50}));
    }
    // The log view's id, which names its settings groups.
    const QString uuid = stored().value("windowUuids").toStringList().value(0);
    ASSERT_FALSE(uuid.isEmpty());
    {
        // A value in the item's server subgroup, so the server's file gets a section
        // "[emap.<id>]".
        std::unique_ptr<GlobalSettingsInterface> parent = global("emap");
        std::unique_ptr<GlobalSettingsInterface> child(parent->child(uuid));
        child->validate();
        ASSERT_TRUE(child->lock());
        child->setValue("kept", 1);
        ASSERT_TRUE(child->unlock());
    }
    const QString section = "[emap." + uuid + "]";
    ASSERT_TRUE(serverFileText("emap").contains(section));
    // The embedded log view wrote its geometry into its item's local group.
    ASSERT_TRUE(local("emapLocal." + uuid)->value("geometry").isValid());

    auto view = makeEmap();
    ASSERT_TRUE(view);
    show(view.get());
    QList<QMdiSubWindow*> made = items(view.get());
    ASSERT_EQ(made.size(), 2);
    QStringList entries;
    // The button's system menu lists four styles, a separator and the removal; "Icon only" is
    // checked for a dropped button.
    for (QAction* action : made[1]->systemMenu()->actions())
        entries << (action->isSeparator() ? QString("-") : action->text() + (action->isChecked() ? "*" : ""));
    EXPECT_EQ(entries, QStringList({"Icon only*", "Text only", "Text under icon", "Text beside icon", "-",
                                    "Remove this item"}));
    // The item is made active before its menu is used.
    area(view.get())->setActiveSubWindow(made[1]);
    ASSERT_EQ(area(view.get())->currentSubWindow(), made[1]);
    // Entry 2 is "Text under icon"; the button takes that style and the entry becomes the checked
    // one.
    made[1]->systemMenu()->actions().at(2)->trigger();
    EXPECT_EQ(qobject_cast<QToolButton*>(made[1]->widget())->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(made[1]->systemMenu()->actions().at(2)->isChecked());
    EXPECT_EQ(made[0]->systemMenu()->actions().size(), 1) << "an embedded view offers only the removal";

    QPointer<QMdiSubWindow> removed(made[0]);
    area(view.get())->setActiveSubWindow(made[0]);
    ASSERT_EQ(area(view.get())->currentSubWindow(), made[0]);
    // The driver answers the confirmation box by clicking Ok and checks its title and text.
    ModalDriver<QMessageBox> driver([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "KOV");
        EXPECT_EQ(box->text(), "Are you sure you want to remove this item?");
        box->button(QMessageBox::Ok)->click();
    });
    // The last menu entry is "Remove this item".
    made[0]->systemMenu()->actions().last()->trigger();
    EXPECT_EQ(driver.seen, 1);
    // The sub-window is deleted later, so the test polls for up to 5 s.
    EXPECT_SOON(removed.isNull(), 5000);
    QTest::qWait(50);
    // Removal deletes the item's local group and its server section.
    EXPECT_TRUE(local("emapLocal." + uuid)->values().isEmpty()) << "nothing the view wrote as it went came back";
    EXPECT_FALSE(serverFileText("emap").contains(section));
    view.reset();
    const QVariantHash values = stored();
    EXPECT_EQ(values.value("windowTypes").toStringList(), QStringList({"plain"}));
    // The restyled button's stored flag is 3, not the 0 a dropped item gets.
    EXPECT_EQ(values.value("windowFlags").toList().value(0).toInt(), 3);
}

TEST_F(EmapViewTest, ABackgroundThatIsNoRegularFileIsNotOpenedAndTheItemsStillLoad)
{
    const QString fifo = m_dir.filePath("pipe.png");
    // A named pipe with mode 0600 under a picture's name, so the path exists but names no regular
    // file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plan = writePlan();
    const QRect rect(10, 10, 60, 40);
    // Each row gives a background path and a type count; the fifo and the missing file yield an
    // empty label, one logged line and both items, while three types against two of everything
    // else yield the background and no items.
    const struct
    {
        const char* name;
        QString path;
        int types;
        QSize label;
        int logLines;
        int items;
    } rows[] = {
        {"fifo", fifo, 2, {0, 0}, 1, 2},
        {"missing", m_dir.filePath("missing.png"), 2, {0, 0}, 1, 2},
        // Three types and two of everything else: the background alone.
        {"unequal", plan, 3, {1600, 1200}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The log is cleared per row, so each count covers only its own view.
        m_kov.testLog.clear();
        QStringList types;
        for (int i = 0; i < row.types; ++i)
            types << "plain";
        writeGlobal(row.name, {{"background", row.path},
                               {"windowTypes", types},
                               {"windowUuids", QStringList({"emapitemA", "emapitemB"})},
                               {"windowRects", QVariantList({rect, rect.translated(100, 0)})},
                               {"windowFlags", QVariantList({0, 1})}});
        auto view = makeEmap(row.name);
        ASSERT_TRUE(view);
        EXPECT_EQ(background(view.get())->size(), row.label);
        EXPECT_EQ(m_kov.testLog.count("E-map background"), row.logLines);
        ASSERT_EQ(items(view.get()).size(), row.items);
        if (row.items) {
            // The first item lies at its stored rectangle once the label's offset is taken off.
            EXPECT_EQ(items(view.get())[0]->geometry().translated(-background(view.get())->pos()), rect);
        }
    }
}

TEST_F(EmapViewTest, ALeftDragPansByTheDistanceMovedAndTheNullPointCountsAsNoPosition)
{
    writeGlobal("emap", {{"background", writePlan()}});
    auto view = makeEmap();
    ASSERT_TRUE(view);
    show(view.get());
    QScrollBar* horizontal = area(view.get())->horizontalScrollBar();
    QScrollBar* vertical = area(view.get())->verticalScrollBar();
    // Both scroll bars start at 500, so the drag can move either way.
    horizontal->setValue(500);
    vertical->setValue(500);
    // Moves are traced from the last recorded point: (100, 100) to (60, 70) moves the mouse by
    // (-40, -30), so scrolling grows by (40, 30) to (540, 530); the right-button move records
    // nothing; from (60, 70) to (0, 0) gives (600, 600); (0, 0) then counts as no point, so (10,
    // 10) only records; and (20, 30) scrolls back by (10, 20) to (590, 580).
    const struct
    {
        QPoint at;
        Qt::MouseButtons buttons;
        QPoint scroll;
    } steps[] = {
        {{100, 100}, Qt::LeftButton, {500, 500}},  // the first move only records
        {{60, 70}, Qt::LeftButton, {540, 530}},    // the picture follows the mouse
        {{80, 80}, Qt::RightButton, {540, 530}},   // no left button: ignored
        {{0, 0}, Qt::LeftButton, {600, 600}},      // moves, and records (0, 0) ...
        {{10, 10}, Qt::LeftButton, {600, 600}},    // ... which counts as none
        {{20, 30}, Qt::LeftButton, {590, 580}},
    };
    for (const auto& step : steps) {
        mouseMove(view.get(), step.at, step.buttons);
        EXPECT_EQ(QPoint(horizontal->value(), vertical->value()), step.scroll)
            << "after the move to " << step.at.x() << "," << step.at.y();
    }
    // A left-button release, after which the next move only records a point.
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(20, 30), view->mapToGlobal(QPoint(20, 30)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &release);
    mouseMove(view.get(), {40, 40}, Qt::LeftButton);
    EXPECT_EQ(QPoint(horizontal->value(), vertical->value()), QPoint(590, 580)) << "a release forgets the position";
}

TEST_F(EmapViewTest, TheOperatorSeesTheBackgroundWithItsItemsAndTheAdministratorAHintOnAnEmptyOne)
{
    auto empty = makeEmap("empty", "emptyLocal");
    ASSERT_TRUE(empty);
    show(empty.get());
    // The colour of an empty e-map, taken from a corner near the top-left.
    QImage picture = empty->grab().toImage();
    const QColor blank = picture.pixelColor(2, 2);
    // More than 20 dark pixels in the 40 rows around the middle stand for the hint text drawn on
    // an empty e-map.
    EXPECT_GT(darkPixels(picture, picture.height() / 2 - 20, picture.height() / 2 + 20, blank), 20)
        << "the hint on an empty e-map";
    saveTestImageOnFailure(picture, "hint");
    empty.reset();

    writeGlobal("emap", {{"background", writePlan()}});
    auto view = makeEmap();
    ASSERT_TRUE(view);
    show(view.get());
    QMdiSubWindow* shell = dropText(view.get(), "widget", {200, 150});
    QMdiSubWindow* button = dropText(view.get(), "plain", {40, 40});
    ASSERT_TRUE(shell && button);
    // Locked, the operator's view shows the plan around the items, the widget action's colour and
    // the button's red icon.
    logIn(false);
    QTest::qWait(50);
    picture = view->grab().toImage();
    EXPECT_TRUE(pixelNear(picture, {10, 10}, PlanColour, 2));
    EXPECT_TRUE(pixelNear(picture, {350, 60}, PlanColour, 2));
    EXPECT_TRUE(pixelNear(picture, {10, 200}, PlanColour, 2));
    auto* widget = qobject_cast<QWidgetActionShell*>(shell->widget());
    ASSERT_TRUE(widget && widget->widget());
    const QPoint shellCentre = widget->widget()->mapTo(view.get(), widget->widget()->rect().center());
    EXPECT_TRUE(pixelNear(picture, shellCentre, TestWidgetColour, 2));
    const QPoint buttonCentre = button->widget()->mapTo(view.get(), button->widget()->rect().center());
    // A wider tolerance for the icon than for the flat colours.
    EXPECT_TRUE(pixelNear(picture, buttonCentre, QColor(Qt::red), 10)) << "the button's icon";
    saveTestImageOnFailure(picture, "emap");
}

TEST(EmapViewMetaObject, ItsEightSlotsAreProtectedAndInTheirPublishedOrder)
{
    const QMetaObject& meta = QEmapView::staticMetaObject;
    // Every expected slot is a protected slot returning void, differing only in signature and
    // parameter names.
    const auto slot = [](const char* signature, QList<QByteArray> names) {
        return ExpectedMethod{QMetaMethod::Slot, QMetaMethod::Protected, signature, std::move(names), "void"};
    };
    expectOwnMethods(meta, {
                               slot("setBackground()", {}),
                               slot("setUnlocked(bool)", {"unlocked"}),
                               slot("setUnlocked(QMdiSubWindow*,bool)", {"subWindow", "unlocked"}),
                               slot("closeSubWindow()", {}),
                               slot("setToolButtonTextBesideIcon()", {}),
                               slot("setToolButtonTextUnderIcon()", {}),
                               slot("setToolButtonTextOnly()", {}),
                               slot("setToolButtonIconOnly()", {}),
                           });
    // The e-map declares no properties of its own and derives directly from QViewWidget.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_STREQ(meta.className(), "QEmapView");
    EXPECT_EQ(meta.superClass(), &QViewWidget::staticMetaObject);
}
