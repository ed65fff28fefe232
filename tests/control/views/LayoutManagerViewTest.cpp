// The layout tree view: where new elements go, selection kept in step with
// the bound window, the element menu, moving by drop, what a logged-out
// operator may do, expansion kept across refreshes and restarts, and names
// the stored tree could not read back refused when typed in place.
#include "ApplicationFolder.h"
#include "EditableViewFixture.h"
#include "ItemXml.h"
#include "ModalDriver.h"
#include "NestedSettingsValue.h"
#include "QGetIconDialog.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutManagerView.h"
#include "QIconManager.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "QXmlAction.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "SettingsFileCheck.h"
#include "TestWait.h"
#include "VariantStreamCheck.h"

#include <QDropEvent>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <climits>
#include <map>

namespace {

// Answers the next pop-up menu from a timer as the operator would: the entry
// with the text, or the item-XML entry of the object, opening sub-menus on
// the way; a menu without it is closed. Keeps the first menu's texts ("-"
// for a separator). Stops when it goes.
class MenuPick
{
public:
    // The timer starts at once and polls every 20 ms, so it also fires inside the event loop of a
    // menu that the next click opens and blocks in. By the time that click returns, picked and
    // entries are already set. An object, when given, takes the place of the text in matching.
    explicit MenuPick(const QString& text, const QString& object = QString())
        : m_text(text)
        , m_object(object)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }

    // Set on the first poll that finds a visible pop-up menu, whether or not anything is picked.
    bool shown = false;
    bool picked = false;
    // Texts of the first menu seen only; sub-menus opened later are not recorded.
    QStringList entries;

private:
    // With an object set, only a QXmlAction for that object matches and the text is ignored;
    // otherwise any non-separator entry whose text equals the text matches.
    bool matches(QAction* action) const
    {
        if (!m_object.isEmpty()) {
            auto* xml = qobject_cast<QXmlAction*>(action);
            return xml && xml->object() == m_object;
        }
        return !action->isSeparator() && action->text() == m_text;
    }

    // Searches the menu and, recursively, each of its sub-menus for a matching entry.
    bool holds(QMenu* menu) const
    {
        for (QAction* action : menu->actions()) {
            if (matches(action) || (action->menu() && holds(action->menu())))
                return true;
        }
        return false;
    }

    void poll()
    {
        // A poll that finds no visible pop-up waits for the next tick.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        if (!shown) {
            shown = true;
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QString("-") : action->text());
        }
        // A match on this level is chosen by making it active and pressing Return; the timer then
        // stops for good.
        for (QAction* action : menu->actions()) {
            if (matches(action)) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                picked = true;
                m_timer.stop();
                return;
            }
        }
        // Otherwise a sub-menu that holds the match is opened with the Right key. The next poll
        // finds that sub-menu as the active pop-up and looks there.
        for (QAction* action : menu->actions()) {
            if (action->menu() && holds(action->menu())) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Right);
                return;
            }
        }
        // A menu with no match anywhere is closed, so the call that opened it returns, and picked
        // stays false.
        menu->close();
        m_timer.stop();
    }

    QString m_text;
    QString m_object;
    // A member, so the polling ends when the MenuPick goes out of scope.
    QTimer m_timer;
};

class LayoutManagerViewTest : public EditableViewTest
{
protected:
    void SetUp() override
    {
        EditableViewTest::SetUp();
        // Points the application folder at the temporary directory, where the tests later find
        // c1/layoutManager.ini and kov.ini.
        setApplicationFolder(m_dir.path());
        m_layouts = std::make_unique<QGridLayoutManager>(&m_kov, nullptr);
        // Each manager is entered under both of its part fields, and the view reaches the managers
        // through m_kov.
        m_kov.parts.layouts = m_layouts.get();
        m_kov.parts.gridLayoutManager = m_layouts.get();
        m_layouts->initialize();
        m_windows = std::make_unique<QWindowManager>(&m_kov, nullptr);
        m_kov.parts.windows = m_windows.get();
        m_kov.parts.windowManager = m_windows.get();
        m_icons.init(&m_kov);
        m_kov.parts.icons = &m_icons;
        m_kov.parts.iconManager = &m_icons;
        // Each window gets its own QObject from m_windowObjects. std::map keeps element addresses
        // stable, so the pointers handed to addWindow stay valid as more windows are added.
        for (const char* name : {"window1", "window2"})
            ASSERT_TRUE(m_windows->addWindow(name, {}, &m_windowObjects[name]));
    }

    void TearDown() override
    {
        // The view goes first, while the managers and settings it was built on still exist.
        m_view.reset();
        EditableViewTest::TearDown();
        // Each part is cleared before its manager is destroyed, so m_kov never holds a pointer to
        // a freed manager.
        m_kov.parts.windows = nullptr;
        m_kov.parts.windowManager = nullptr;
        m_windows.reset();
        m_kov.parts.layouts = nullptr;
        m_kov.parts.gridLayoutManager = nullptr;
        m_layouts.reset();
    }

    // Group G holding layout A and group S with layout B; layout C at the top.
    void buildTree()
    {
        // The expected ids show the given id prefixed with the element's kind. An empty parent
        // places the element under layoutGroup.root, and the layout's number is its display time
        // (layout.a's 10 is read back in a later test).
        ASSERT_EQ(QString("layoutGroup.g"), m_layouts->addGroup("g", "G", ""));
        ASSERT_EQ(QString("layout.a"), m_layouts->addLayout("a", "layout.grid2x2c4", "A", 10, "layoutGroup.g"));
        ASSERT_EQ(QString("layoutGroup.s"), m_layouts->addGroup("s", "S", "layoutGroup.g"));
        ASSERT_EQ(QString("layout.b"), m_layouts->addLayout("b", "layout.grid2x2c4", "B", 20, "layoutGroup.s"));
        ASSERT_EQ(QString("layout.c"), m_layouts->addLayout("c", "layout.grid3x3c9", "C", 30, ""));
    }

    void startupWindows(int enabled)
    {
        // Two entries are always written and only the first enabled ones are enabled: 1 enables
        // Window 1 only, 2 enables both.
        QWindowSettingsList list;
        for (int i = 0; i < 2; ++i) {
            QWindowSettings entry;
            entry.enabled = i < enabled;
            entry.title = QString("Window %1").arg(i + 1);
            list.append(entry);
        }
        ASSERT_TRUE(m_windows->setStartupWindows(list));
    }

    // The view bound to "window1" on the local group "layoutsLocal", shown.
    QGridLayoutManagerView* makeLayoutView()
    {
        // The new view is built before the one it replaces is destroyed. Tests that need the old
        // view's state written first therefore reset m_view beforehand.
        m_view = std::make_unique<QGridLayoutManagerView>(&m_kov, "GridLayoutManager",
                                                          m_settings.localSettings("layoutsLocal"), nullptr,
                                                          QVariantHash{{"window", "window1"}}, nullptr);
        m_view->resize(400, 500);
        m_view->show();
        // Waiting for exposure gives later clicks and visualItemRect real geometry.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return m_view.get();
    }

    QXmlTreeWidget* tree() const { return m_view->tree(); }
    QWindowState* window(const char* name) { return m_windows->windowState(name); }

    // The object ids of the element's children in the manager's tree.
    QStringList children(const QString& id) const
    {
        QStringList result;
        // A missing element gives a null parent, whose first child is null too, so the result is
        // then empty.
        const QDomElement parent = findXmlItem(m_layouts->layouts(), id, true);
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            result.append(e.attribute("object"));
        return result;
    }

    // The one child of the group that is not among the given ones.
    QString newChild(const QString& group, const QStringList& before) const
    {
        QStringList added = children(group);
        for (const QString& id : before)
            added.removeAll(id);
        // Anything but exactly one new id, such as none or two, gives an empty string, which fails
        // the callers' startsWith checks.
        return added.size() == 1 ? added.first() : QString();
    }

    // Right-clicks the item's row, as the operator would.
    void rightClick(const QString& object)
    {
        QTreeWidgetItem* item = tree()->itemByObject(object);
        ASSERT_NE(item, nullptr) << object.toStdString();
        // Clicks at the row's centre in viewport coordinates, which is what visualItemRect
        // measures.
        const QPoint at = tree()->visualItemRect(item).center();
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, Qt::NoModifier, at);
    }

    QIconManager m_icons;
    std::unique_ptr<QGridLayoutManager> m_layouts;
    std::unique_ptr<QWindowManager> m_windows;
    std::map<std::string, QObject> m_windowObjects;
    std::unique_ptr<QGridLayoutManagerView> m_view;
};

TEST_F(LayoutManagerViewTest, ANewElementGoesIntoTheGroupOfTheCurrentItem)
{
    buildTree();
    makeLayoutView();
    struct Case
    {
        const char* current;
        const char* group;
    };
    // An empty current item and the root both give the root. A layout gives the group that holds
    // it, and a group gives itself.
    const Case cases[] = {
        {"", "layoutGroup.root"},
        {"layout.a", "layoutGroup.g"},
        {"layoutGroup.g", "layoutGroup.g"},
        {"layout.b", "layoutGroup.s"},
        {"layout.c", "layoutGroup.root"},
        {"layoutGroup.root", "layoutGroup.root"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tree()->setCurrentObject(c.current)) << c.current;
        const QStringList before = children(c.group);
        // Created before the click, so its timer already runs when the add menu blocks.
        MenuPick pick("New group");
        QTest::mouseClick(m_view->findChild<QPushButton*>("addPushButton"), Qt::LeftButton);
        ASSERT_TRUE(pick.picked) << c.current;
        // entries holds the top-level add menu, whose first entry must be the new-group entry.
        EXPECT_EQ(pick.entries.value(0), QString("New group")) << "first in the menu";
        const QString added = newChild(c.group, before);
        EXPECT_TRUE(added.startsWith("layoutGroup.id")) << c.current << " -> " << added.toStdString();
        EXPECT_EQ(m_layouts->elementText(added), QString("New group"));
        // Closes the editor the new element was opened in.
        if (QLineEdit* editor = tree()->viewport()->findChild<QLineEdit*>())
            QTest::keyClick(editor, Qt::Key_Escape);
    }
}

TEST_F(LayoutManagerViewTest, ANewLayoutIsShownAndNamedInPlace)
{
    buildTree();
    makeLayoutView();
    ASSERT_TRUE(tree()->setCurrentObject("layout.a"));
    const QStringList before = children("layoutGroup.g");
    // Matches by template object rather than by text, so the entry is found even inside a sub-menu
    // of the add menu.
    MenuPick pick(QString(), "layout.grid2x2c4");
    QTest::mouseClick(m_view->findChild<QPushButton*>("addPushButton"), Qt::LeftButton);
    ASSERT_TRUE(pick.picked);
    const QString added = newChild("layoutGroup.g", before);
    ASSERT_TRUE(added.startsWith("layout.id")) << added.toStdString();
    // The name and display time come from the chosen template. The new layout is also shown in the
    // bound window and made current.
    EXPECT_EQ(m_layouts->elementText(added), QString("2x2 grid, 4 cameras"));
    EXPECT_EQ(m_layouts->elementTime(added), 5);
    EXPECT_EQ(window("window1")->view(), added);
    EXPECT_EQ(tree()->currentObject(), added);

    QLineEdit* editor = tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the name is open for editing";
    // Selecting all first makes the typed text replace the default name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Lobby");
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename is checked repeatedly until it holds or the limit of 5000 runs out.
    ASSERT_EQ_SOON(QString("Lobby"), m_layouts->elementText(added), 5000);
    // The stored tree lives under c1 in the application folder, and the new name must reach it.
    QFile stored(m_dir.filePath("c1/layoutManager.ini"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("Lobby"));
    EXPECT_EQ(window("window1")->view(), added) << "renaming keeps what the window shows";
}

// A name typed in place that the layout manager refuses (one the stored tree
// could not read back, or none at all) is refused with a message saying
// why: the element keeps its name and the stored tree is not written. A
// control character is taken like any other.
TEST_F(LayoutManagerViewTest, ANameTheTreeCannotStoreIsRefusedWithAMessage)
{
    buildTree();
    // Logged in, so the item can be edited in place.
    logIn(true);
    makeLayoutView();
    QFile stored(m_dir.filePath("c1/layoutManager.ini"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The stored bytes before any attempt; each refused name must leave them unchanged.
    const QByteArray before = stored.readAll();
    stored.close();

    // Opens the editor on layout.c's name column and commits the text with Return. Its ASSERT only
    // leaves the lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE.
    auto rename = [this](const QString& name) {
        tree()->editItem(tree()->itemByObject("layout.c"), 0);
        QLineEdit* editor = tree()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    const struct
    {
        QString name;
        const char* told;
    } refused[] = {{QString("Door") + QChar(0xFFFE) + "1", "U+FFFE"}, {QString(), "needs a name"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.told);
        QString told;
        {
            // The driver lives only inside this block, so it answers just this row's message box.
            ModalDriver<QMessageBox> answer([&told](QMessageBox* box) {
                told = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            ASSERT_NO_FATAL_FAILURE(rename(row.name));
            // The box appears after the edit is committed, so this waits for it instead of
            // checking at once.
            ASSERT_SOON(answer.seen == 1, 5000);
        }
        EXPECT_TRUE(told.contains(row.told)) << qPrintable(told);
        EXPECT_EQ(QString("C"), m_layouts->elementText("layout.c"));
        // The manager's name and the item's visible text must both stay as they were.
        EXPECT_EQ(QString("C"), tree()->itemByObject("layout.c")->text(0));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stored.readAll() == before) << "nothing written";
        stored.close();
    }

    // An escape character inside a name is stored like any other character.
    const QString door = QString("Door") + QChar(0x1B) + "1";
    ASSERT_NO_FATAL_FAILURE(rename(door));
    ASSERT_SOON(m_layouts->elementText("layout.c") == door, 5000);
}

// A change the layout manager refuses for a reason of its own (here: the
// server was disconnected meanwhile, so nothing could be stored) is told
// with that reason, for a new element from the add button as for a name
// typed in place: nothing is added and the element keeps its name.
TEST_F(LayoutManagerViewTest, AChangeTheManagerRefusesIsToldWithItsReason)
{
    buildTree();
    logIn(true);
    makeLayoutView();
    // Recorded while connected; after the disconnect nothing new may appear under the root.
    const QStringList before = children("layoutGroup.root");
    m_settings.disconnectServer();
    // The text the message must contain for both refusals below.
    const QString reason = "No server is connected, so the layout tree cannot be stored";

    QString told;
    {
        ModalDriver<QMessageBox> answer([&told](QMessageBox* box) {
            told = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        tree()->editItem(tree()->itemByObject("layout.c"), 0);
        QLineEdit* editor = tree()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("Lobby");
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_SOON(answer.seen == 1, 5000);
    }
    EXPECT_TRUE(told.contains(reason)) << qPrintable(told);
    EXPECT_EQ(QString("C"), tree()->itemByObject("layout.c")->text(0));

    told.clear();
    {
        ModalDriver<QMessageBox> answer([&told](QMessageBox* box) {
            told = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The current item is under the root, so the new group would go there.
        ASSERT_TRUE(tree()->setCurrentObject("layout.c"));
        MenuPick pick("New group");
        QTest::mouseClick(m_view->findChild<QPushButton*>("addPushButton"), Qt::LeftButton);
        ASSERT_TRUE(pick.picked);
        ASSERT_SOON(answer.seen == 1, 5000);
    }
    EXPECT_TRUE(told.contains(reason)) << qPrintable(told);
    EXPECT_EQ(before, children("layoutGroup.root"));
}

TEST_F(LayoutManagerViewTest, TheTreeAndTheBoundWindowFollowEachOther)
{
    buildTree();
    makeLayoutView();
    // A click on the row makes it current and sends it to window1, the window the view is bound
    // to; window2 stays empty.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualItemRect(tree()->itemByObject("layout.c")).center());
    EXPECT_EQ(window("window1")->view(), QString("layout.c"));
    EXPECT_EQ(window("window2")->view(), QString());

    window("window1")->setView("layout.a");
    EXPECT_EQ(tree()->currentObject(), QString("layout.a"));
    // The window keeps "layout.unknown" as its view, as checked at the end, while the tree keeps
    // its last selection.
    window("window1")->setView("layout.unknown");
    EXPECT_EQ(tree()->currentObject(), QString("layout.a")) << "an unknown view changes nothing";
    window("window2")->setView("layout.c");
    EXPECT_EQ(tree()->currentObject(), QString("layout.a")) << "another window is not followed";

    // A change of the tree keeps the selection and the window's view.
    m_layouts->setElementText("layout.c", "Renamed");
    EXPECT_EQ(tree()->currentObject(), QString("layout.a"));
    EXPECT_EQ(window("window1")->view(), QString("layout.unknown"));
}

TEST_F(LayoutManagerViewTest, TheElementMenuSetsTimeIconAndDeletes)
{
    buildTree();
    makeLayoutView();
    // Selects layout.a through the bound window, so the element menu opens on it.
    window("window1")->setView("layout.a");

    {
        ModalDriver<QInputDialog> answer([](QInputDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QString("Layout display time"));
            // The dialog opens at the layout's display time, 10 from buildTree, and allows 0 up to
            // INT_MAX.
            EXPECT_EQ(dialog->intValue(), 10);
            EXPECT_EQ(dialog->intMinimum(), 0);
            EXPECT_EQ(dialog->intMaximum(), INT_MAX);
            dialog->setIntValue(12);
            dialog->accept();
        });
        MenuPick pick("Display time...");
        rightClick("layout.a");
        ASSERT_TRUE(pick.picked);
        // A layout's menu has two entries, a separator and Delete.
        EXPECT_EQ(pick.entries, QStringList({"Display time...", "Change icon...", "-", "Delete"}));
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(m_layouts->elementTime("layout.a"), 12);
    }
    {
        // Counts layoutChanged signals, so the icon reset must be announced once, for layout.a, as
        // an icon change.
        QSignalSpy changes(m_layouts.get(), &QGridLayoutManager::layoutChanged);
        ModalDriver<QGetIconDialog> answer([](QGetIconDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QString("Choose icon"));
            // Restore default hands back an empty icon name, which the view applies as a change to
            // layout.a's icon.
            QTest::mousePress(dialog->findChild<QPushButton*>("restoreDefaultButton"), Qt::LeftButton);
        });
        MenuPick pick("Change icon...");
        rightClick("layout.a");
        ASSERT_TRUE(pick.picked);
        EXPECT_EQ(answer.seen, 1);
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes.at(0).at(0).toString(), QString("layout.a"));
        EXPECT_EQ(changes.at(0).at(1).toInt(), int(GridLayoutManagerInterface::IconChanged));
    }
    {
        // Cancelled: nothing goes.
        ModalDriver<QMessageBox> answer([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
        MenuPick pick("Delete");
        rightClick("layoutGroup.s");
        ASSERT_TRUE(pick.picked);
        EXPECT_EQ(answer.seen, 1);
        EXPECT_TRUE(m_layouts->isRegistered("layoutGroup.s"));
        // The right click made layoutGroup.s current, and through the binding window1 now shows
        // it, even though the deletion was cancelled.
        EXPECT_EQ(window("window1")->view(), QString("layoutGroup.s")) << "the right click selected it";
    }
    {
        ModalDriver<QMessageBox> answer([](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString("Remove element"));
            EXPECT_EQ(box->text(), QString("Do you really want to remove this element?"));
            box->button(QMessageBox::Ok)->click();
        });
        MenuPick pick("Delete");
        rightClick("layoutGroup.s");
        ASSERT_TRUE(pick.picked);
        EXPECT_EQ(answer.seen, 1);
        // Deleting a group takes its layouts with it, removes their tree items and clears the
        // bound window's view.
        EXPECT_FALSE(m_layouts->isRegistered("layoutGroup.s"));
        EXPECT_FALSE(m_layouts->isRegistered("layout.b"));
        EXPECT_EQ(tree()->itemByObject("layout.b"), nullptr);
        EXPECT_EQ(window("window1")->view(), QString());
    }
}

TEST_F(LayoutManagerViewTest, TheRootGroupCannotBeDeleted)
{
    buildTree();
    makeLayoutView();
    // The root's menu has neither a separator nor Delete, so MenuPick finds no match, closes the
    // menu and picks nothing.
    MenuPick pick("Delete");
    rightClick("layoutGroup.root");
    EXPECT_FALSE(pick.picked);
    EXPECT_EQ(pick.entries, QStringList({"Display time...", "Change icon..."}));

    // Answers Ok if a question appears, so a box could not block the test; the count then shows
    // that none came.
    ModalDriver<QMessageBox> answer([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    ASSERT_TRUE(tree()->setCurrentObject("layoutGroup.root"));
    // Called directly, which reaches the removal without going through the menu.
    m_view->removeCurrentElement();
    EXPECT_EQ(answer.seen, 0) << "not even asked";
    EXPECT_EQ(children("layoutGroup.root"), QStringList({"layoutGroup.g", "layout.c"}));
}

TEST_F(LayoutManagerViewTest, ALayoutDroppedOnAGroupBecomesItsFirstChild)
{
    buildTree();
    makeLayoutView();
    QMimeData data;
    // The dragged object travels as the mime data's plain text.
    data.setText("layout.c");
    // Dropped on the centre of layoutGroup.s's row, so it lands inside the group rather than
    // beside it.
    const QPoint at = tree()->visualItemRect(tree()->itemByObject("layoutGroup.s")).center();
    const DragResult result = drag(tree()->viewport(), data, at);
    EXPECT_TRUE(result.dropAccepted);
    // The moved layout goes in front of the group's existing child.
    EXPECT_EQ(children("layoutGroup.s"), QStringList({"layout.c", "layout.b"}));
    ASSERT_NE(tree()->itemByObject("layout.c"), nullptr);
    auto* parent = dynamic_cast<QXmlTreeWidgetItem*>(tree()->itemByObject("layout.c")->parent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->object(), QString("layoutGroup.s"));
}

TEST_F(LayoutManagerViewTest, WhatTheOperatorMayDoFollowsTheLogin)
{
    buildTree();
    struct Case
    {
        bool loggedIn;
        int startupWindows;
        bool drags;
    };
    // Dropping, the add button, editing and the element menu follow the login alone. Dragging is
    // also allowed logged out when there are two startup windows, and the row button exists only
    // then.
    const Case cases[] = {
        {true, 1, true},
        {true, 2, true},
        {false, 1, false},
        {false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "logged in " << c.loggedIn << ", startup windows " << c.startupWindows);
        logIn(c.loggedIn);
        startupWindows(c.startupWindows);
        makeLayoutView();
        // Drops may be enabled on the tree or on its viewport, so either counts.
        EXPECT_EQ(tree()->acceptDrops() || tree()->viewport()->acceptDrops(), c.loggedIn);
        EXPECT_EQ(tree()->dragEnabled(), c.drags);
        EXPECT_EQ(m_view->findChild<QPushButton*>("addPushButton")->isVisible(), c.loggedIn);
        EXPECT_EQ(bool(tree()->itemByObject("layout.a")->flags() & Qt::ItemIsEditable), c.loggedIn);
        EXPECT_EQ(tree()->findChild<QToolButton*>("transparentButton") != nullptr, c.startupWindows > 1);
        // No menu holds this text, so MenuPick only records whether a menu appeared and then
        // closes it.
        MenuPick pick("no such entry");
        rightClick("layout.a");
        EXPECT_EQ(pick.shown, c.loggedIn) << "the element menu";
        // Each case builds its own view under its own login and startup windows.
        m_view.reset();
    }

    // A change of the login applies at once.
    logIn(false);
    startupWindows(1);
    makeLayoutView();
    // Logging in on a shown view must update it without rebuilding.
    logIn(true);
    EXPECT_TRUE(tree()->viewport()->acceptDrops());
    EXPECT_TRUE(tree()->dragEnabled());
    EXPECT_TRUE(m_view->findChild<QPushButton*>("addPushButton")->isVisible());
    logIn(false);
    EXPECT_FALSE(tree()->acceptDrops() || tree()->viewport()->acceptDrops());
    EXPECT_FALSE(m_view->findChild<QPushButton*>("addPushButton")->isVisible());
}

TEST_F(LayoutManagerViewTest, TheRowButtonSendsALayoutToAnyWindow)
{
    buildTree();
    // Logged out with two startup windows, the row button is present, so sending a layout needs no
    // login.
    logIn(false);
    startupWindows(2);
    makeLayoutView();
    auto* button = tree()->findChild<QToolButton*>("transparentButton");
    ASSERT_NE(button, nullptr);
    const QPoint row = tree()->visualItemRect(tree()->itemByObject("layout.c")).center();
    // Moving the mouse over the row shows that row's button.
    QMouseEvent move(QEvent::MouseMove, row, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &move);
    ASSERT_TRUE(button->isVisible());

    MenuPick pick("window2");
    button->click();
    ASSERT_TRUE(pick.picked);
    // The button's menu lists the windows by name.
    EXPECT_EQ(pick.entries, QStringList({"window1", "window2"}));
    EXPECT_EQ(window("window2")->view(), QString("layout.c"));
    EXPECT_EQ(window("window1")->view(), QString());
}

TEST_F(LayoutManagerViewTest, CollapsedBranchesStayCollapsed)
{
    buildTree();
    ASSERT_EQ(QString("layoutGroup.h"), m_layouts->addGroup("h", "H", ""));
    ASSERT_EQ(QString("layout.d"), m_layouts->addLayout("d", "layout.grid2x2c4", "D", 5, "layoutGroup.h"));
    makeLayoutView();
    // With nothing stored, every group comes up expanded.
    for (const char* id : {"layoutGroup.root", "layoutGroup.g", "layoutGroup.s", "layoutGroup.h"})
        EXPECT_TRUE(tree()->itemByObject(id)->isExpanded()) << id << " comes up expanded";

    tree()->itemByObject("layoutGroup.h")->setExpanded(false);
    tree()->itemByObject("layoutGroup.s")->setExpanded(false);
    // Renaming refreshes the tree, which must not undo the collapsing.
    m_layouts->setElementText("layout.c", "Renamed");
    EXPECT_FALSE(tree()->itemByObject("layoutGroup.h")->isExpanded()) << "across a refresh";
    EXPECT_FALSE(tree()->itemByObject("layoutGroup.s")->isExpanded());
    EXPECT_TRUE(tree()->itemByObject("layoutGroup.g")->isExpanded());

    // Destroying the view writes its groups' expansion into the local group, as a hash keyed by
    // object id.
    m_view.reset();
    const QVariantHash stored = local("layoutsLocal")->value("expandedItems").toHash();
    EXPECT_EQ(stored.value("layoutGroup.h"), QVariant(false));
    EXPECT_EQ(stored.value("layoutGroup.g"), QVariant(true));
    EXPECT_FALSE(stored.contains("layoutGroup.root")) << "the top item is always expanded";

    // Added while no view exists, so the stored hash has no entry for it.
    ASSERT_EQ(QString("layoutGroup.n"), m_layouts->addGroup("n", "N", "layoutGroup.g"));
    makeLayoutView();
    EXPECT_FALSE(tree()->itemByObject("layoutGroup.h")->isExpanded()) << "across a restart";
    EXPECT_FALSE(tree()->itemByObject("layoutGroup.s")->isExpanded());
    EXPECT_TRUE(tree()->itemByObject("layoutGroup.g")->isExpanded());
    EXPECT_TRUE(tree()->itemByObject("layoutGroup.n")->isExpanded()) << "a new group";
}

// This machine's own file holding, in the tree's section, the expansion
// nested deeper than Qt's reader survives: the tree shows with every group
// expanded, the log names the file and the key, and the file's other keys
// are read and written back as they were. A value nested to the bound is
// read as any other.
TEST_F(LayoutManagerViewTest, AnExpansionNestedTooDeepIsLeftOutAndTheFilesOtherKeysStay)
{
    buildTree();
    QStringList lines;
    SettingsFileCheck::setLog([&lines](const QString& line) { lines << line; });
    const QString file = m_dir.filePath("kov.ini");
    // Three depths: exactly the bound, one past it and far past it.
    const int bound = VariantStreamCheck::MaxDepth;
    for (const int depth : {bound, bound + 1, 30000}) {
        SCOPED_TRACE(depth);
        makeLayoutView();
        // With a group collapsed, destroying the view stores an expandedItems line, which the
        // rewrite below replaces.
        tree()->itemByObject("layoutGroup.s")->setExpanded(false);
        m_view.reset();
        // Adds keys to the tree's section and to another section, so the file holds lines beyond
        // the expansion.
        local("layoutsLocal")->setValue("width", 321);
        local("window1")->setValue("geometry", QByteArray("\x01\xd9\xd0", 3));
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into one character and back, so the rewrite leaves every other
        // byte of the file as it was.
        QStringList fileLines = QString::fromLatin1(in.readAll()).split('\n');
        in.close();
        int replaced = 0;
        for (QString& line : fileLines) {
            if (line.startsWith("expandedItems=")) {
                line = "expandedItems=" + QString::fromLatin1(nestedSettingsValue(depth));
                ++replaced;
            }
        }
        // Exactly one expansion line must exist for the replacement to mean anything.
        ASSERT_EQ(1, replaced);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(fileLines.join('\n').toLatin1());
        out.close();
        // Only messages from the read below are kept.
        lines.clear();

        makeLayoutView();
        // At every depth the replaced value no longer records layoutGroup.s as collapsed, so it
        // comes up expanded; only the log tells the depths apart.
        EXPECT_TRUE(tree()->itemByObject("layoutGroup.s")->isExpanded());
        if (depth > bound) {
            EXPECT_EQ(1, lines.size()) << qPrintable(lines.join('\n'));
            EXPECT_TRUE(lines.join('\n').contains(file)) << qPrintable(lines.join('\n'));
            EXPECT_TRUE(lines.join('\n').contains("[layoutsLocal] expandedItems")) << qPrintable(lines.join('\n'));
        } else {
            EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));
        }
        // The width comes back from the file as text, not as the int it was set as.
        EXPECT_EQ(QVariant("321"), local("layoutsLocal")->value("width"));

        // Collapsing g and destroying the view makes the file be written again.
        tree()->itemByObject("layoutGroup.g")->setExpanded(false);
        m_view.reset();
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QStringList after = QString::fromLatin1(in.readAll()).split('\n');
        // Every line other than the expansion must survive that write unchanged.
        for (const QString& line : qAsConst(fileLines)) {
            if (!line.startsWith("expandedItems=")) {
                EXPECT_TRUE(after.contains(line)) << qPrintable(line);
            }
        }
        EXPECT_EQ(QVariant(false), local("layoutsLocal")->value("expandedItems").toHash().value("layoutGroup.g"));
    }
    // The log handler holds a reference to lines, which ends with this test, so the handler is
    // cleared here.
    SettingsFileCheck::setLog(SettingsFileCheck::Log());
}

} // namespace
