// The shortcut configuration page on a rig of the real settings, input
// context and registries: the editors per context, the key capture pop-up,
// the warning when a key is taken, the used list, and what each change
// leaves in the server's settings.
#include "QActionShortcutConfigSubView.h"
#include "QActionShortcutConfigView.h"
#include "QActionShortcutDialog.h"
#include "QActionShortcutManager.h"
#include "QActionShortcutUsedView.h"
#include "QActionShortcuts.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "ShortcutRig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The key code of Qt::Key_F5. Stored shortcut tables write it in decimal, "16777268".
constexpr int KeyF5 = 0x01000034;

// Answers the pop-ups and boxes that open while it lives, as the operator
// would: the capture pop-up gets `key` (none: it is closed unaccepted), each
// message box the next answer of the list.
class Operator : public QObject
{
public:
    // Polls every 20 ms because the capture pop-up and the message boxes run their own event
    // loops; the timer still fires inside them while the test is blocked in a click.
    Operator()
    {
        connect(&m_timer, &QTimer::timeout, this, &Operator::poll);
        m_timer.start(20);
    }

    // Key and modifiers packed into one int; 0 closes the pop-up without a key.
    int key = 0;
    QList<QMessageBox::StandardButton> answers;
    // What the operator saw.
    QStringList boxes;
    int captures = 0;
    // Checked while the capture pop-up is open.
    std::function<void()> whileCapturing;

private:
    void poll()
    {
        if (auto* dialog = qobject_cast<QActionShortcutDialog*>(QApplication::activePopupWidget())) {
            // A pop-up already handled stays active until its key event is processed, so it must
            // not be counted or clicked twice.
            if (dialog == m_dialog)
                return;
            m_dialog = dialog;
            ++captures;
            if (whileCapturing)
                whileCapturing();
            // Splits the packed value: the modifier bits become the click's modifiers, and the
            // rest is the key.
            if (key)
                QTest::keyClick(dialog, Qt::Key(key & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
            else
                dialog->close();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Skips a box already answered and one not yet shown, so each box gets exactly one answer.
        if (!box || box == m_box || !box->isVisible())
            return;
        m_box = box;
        boxes << box->windowTitle() + " | " + box->text();
        // With the list used up, a box is cancelled. If the box has no such button, nothing is
        // clicked and the box stays open.
        const QMessageBox::StandardButton answer = answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
        if (QAbstractButton* button = box->button(answer))
            button->click();
    }

    QTimer m_timer;
    // QPointer becomes null once the dialog or box is deleted, so the next one is never mistaken
    // for it.
    QPointer<QActionShortcutDialog> m_dialog;
    QPointer<QMessageBox> m_box;
};

class ShortcutConfigPageTest : public ::testing::Test
{
protected:
    // Registers two categories: "Ptz" with zoom in/out and "PtzPresets" with ten recall actions.
    // The server connects before the page is built, so the page opens on loaded tables.
    void SetUp() override
    {
        m_rig.addProbe(QStringLiteral("PtzZoom"), QStringLiteral("Ptz"),
                       {{"PtzZoom.zoom_in", "Zoom in"}, {"PtzZoom.zoom_out", "Zoom out"}});
        QList<QPair<QString, QString>> presets;
        for (int i = 0; i < 10; ++i)
            presets.append({QStringLiteral("PtzPreset.recall.%1").arg(i), QStringLiteral("Recall preset %1").arg(i)});
        m_rig.addProbe(QStringLiteral("PtzPreset"), QStringLiteral("PtzPresets"), presets);
        m_rig.connectServer();
        // Shown and exposed, so the tree's cells have real geometry for the mouse clicks in
        // doubleClick.
        m_page = std::make_unique<QActionShortcutConfigView>(&m_rig.kov, QStringLiteral("ShortcutConfigView"), nullptr,
                                                             nullptr, QVariantHash(), nullptr);
        m_page->resize(700, 500);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    QActionShortcutConfigSubView* editor(int tab) const
    {
        return qobject_cast<QActionShortcutConfigSubView*>(m_page->tabs()->widget(tab));
    }

    // Chooses the category in the editor and finds the row of the object.
    QTreeWidgetItem* row(QActionShortcutConfigSubView* editor, const QString& category, const QString& object)
    {
        // Choosing the category refills the tree. itemByObject gives null when the object is not
        // listed in it.
        editor->findChild<QXmlComboBox*>("categoryCombo")->setSelectedObject(category);
        return tree(editor)->itemByObject(object);
    }

    static QXmlTreeWidget* tree(QActionShortcutConfigSubView* editor)
    {
        return editor->findChild<QXmlTreeWidget*>("actionTree");
    }

    // A double click into the cell of the row's column, as the operator does.
    static void doubleClick(QXmlTreeWidget* tree, QTreeWidgetItem* item, int column)
    {
        // Scrolls first, since visualItemRect of a row out of view would not be under the click.
        tree->scrollToItem(item);
        QRect cell = tree->visualItemRect(item);
        // The header gives the column's x position within the viewport, so the click lands in the
        // middle of that cell, not of the whole row.
        cell.setLeft(tree->header()->sectionViewportPosition(column));
        cell.setWidth(tree->header()->sectionSize(column));
        const QPoint at = cell.center();
        // A real double click is a click, then the double-click press: the
        // view only reports a double click on the row the first press chose.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The rig owns the settings, contexts, registries and server the page works on; it must
    // outlive the page declared after it.
    ShortcutRig m_rig;
    std::unique_ptr<QActionShortcutConfigView> m_page;
};

TEST_F(ShortcutConfigPageTest, TabsEditTheirContexts)
{
    EXPECT_EQ(QStringLiteral("Shortcuts"), m_page->windowTitle());
    QTabWidget* tabs = m_page->tabs();
    // Four editors, one per context, followed by the used list at index 4.
    ASSERT_EQ(5, tabs->count());
    EXPECT_EQ(0, tabs->currentIndex());
    const struct
    {
        const char* title;
        InputContext context;
    } editors[] = {{"Global shortcuts", InputContextDefault},
                   {"View mode", InputContextView},
                   {"PTZ mode", InputContextPtz},
                   {"Zoom mode", InputContextZoom}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QString::fromLatin1(editors[i].title), tabs->tabText(i));
        ASSERT_NE(nullptr, editor(i));
        EXPECT_EQ(editors[i].context, editor(i)->context());
    }
    EXPECT_EQ(QStringLiteral("Used shortcut list"), tabs->tabText(4));

    // The zoom editor shows and changes the zoom set only.
    m_rig.set(InputContextZoom)->setShortcut(Qt::Key_Z, QStringLiteral("PtzZoom.zoom_out"));
    QTreeWidgetItem* zoomOut = row(editor(3), "Ptz", "PtzZoom.zoom_out");
    ASSERT_NE(nullptr, zoomOut);
    EXPECT_EQ(QStringLiteral("Z"), zoomOut->text(1));
    QTreeWidgetItem* globalZoomOut = row(editor(0), "Ptz", "PtzZoom.zoom_out");
    ASSERT_NE(nullptr, globalZoomOut);
    EXPECT_EQ(QStringLiteral("-"), globalZoomOut->text(1));

    tree(editor(3))->setCurrentObject(QStringLiteral("PtzZoom.zoom_out"));
    // Deleting empties only the zoom set. The change is written as the zoom table with no actions
    // and a modified flag of 1.
    editor(3)->findChild<QAbstractButton*>("deleteShortcutButton")->click();
    EXPECT_EQ(0, m_rig.set(InputContextZoom)->shortcut(QStringLiteral("PtzZoom.zoom_out")));
    EXPECT_EQ(int(Qt::Key_Minus), m_rig.set(InputContextDefault)->shortcut(QStringLiteral("PtzZoom.zoom_out")));
    EXPECT_EQ(1, m_rig.storedModified("zoom").toInt());
    EXPECT_TRUE(m_rig.storedActions("zoom").isEmpty());
}

TEST_F(ShortcutConfigPageTest, EachEditorOpensWithItsFirstGroupsActionsShown)
{
    // "Server" is the first group; the page made now lists its action at once.
    m_rig.addProbe(QStringLiteral("Logs"), QStringLiteral("Server"), {{"Logs.view", "Logs"}});
    m_rig.set(InputContextView)->setShortcut(Qt::Key_F6, QStringLiteral("Logs.view"));
    QActionShortcutConfigView page(&m_rig.kov, QStringLiteral("ShortcutConfigView"), nullptr, nullptr,
                                   QVariantHash(), nullptr);
    for (int tab = 0; tab < 4; ++tab) {
        auto* shown = qobject_cast<QActionShortcutConfigSubView*>(page.tabs()->widget(tab));
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(QStringLiteral("Server"), shown->findChild<QXmlComboBox*>("categoryCombo")->currentObject());
        QTreeWidgetItem* logs = tree(shown)->itemByObject(QStringLiteral("Logs.view"));
        ASSERT_NE(nullptr, logs) << "tab " << tab;
        // Only the View tab (index 1) shows F6, because the key was set in the View context alone.
        EXPECT_EQ(tab == 1 ? QStringLiteral("F6") : QString(), logs->text(1)) << "tab " << tab;
    }
}

// A camera or layout name as long as the control shows one: the actions'
// column stops at 40 average characters, the name ends in "…" and the
// shortcuts' column stays in view.
TEST_F(ShortcutConfigPageTest, ALongActionNameLeavesTheShortcutsInView)
{
    // A 256-character name of wide letters, far past the column limit.
    const QString name(256, 'W');
    m_rig.addProbe(QStringLiteral("Long"), QStringLiteral("Long"), {{"Long.action", name}});
    QActionShortcutConfigView page(&m_rig.kov, QStringLiteral("ShortcutConfigView"), nullptr, nullptr,
                                   QVariantHash(), nullptr);
    page.resize(700, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* shown = qobject_cast<QActionShortcutConfigSubView*>(page.tabs()->widget(0));
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, row(shown, QStringLiteral("Long"), QStringLiteral("Long.action")));
    QXmlTreeWidget* actions = tree(shown);
    QHeaderView* header = actions->header();
    // Allows 100 pixels beyond 40 average characters, for the column's margins and icon.
    EXPECT_LE(header->sectionSize(0), 40 * actions->fontMetrics().averageCharWidth() + 100);
    // Passes while at least the middle of the shortcuts' column lies inside the viewport.
    EXPECT_LE(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, actions->viewport()->width());
}

TEST_F(ShortcutConfigPageTest, ATakenKeyIsMovedOnlyWhenTheOperatorAgrees)
{
    QActionShortcuts* set = m_rig.set(InputContextDefault);
    QXmlTreeWidget* actions = tree(editor(0));
    Operator op;
    op.key = KeyF5;
    // While the pop-up is open, the manager is disabled and ignores keys, so the captured key
    // fires no action.
    op.whileCapturing = [&] {
        EXPECT_FALSE(m_rig.manager->isEnabled());
        EXPECT_FALSE(m_rig.manager->keyPressed(Qt::Key_F1)) << "a shortcut key does nothing while capturing";
    };

    // The first column opens nothing (a pop-up would be answered before the
    // click returns).
    doubleClick(actions, row(editor(0), "Ptz", "PtzZoom.zoom_in"), 0);
    EXPECT_EQ(0, op.captures);

    // Cancel: both tables as they were, nothing written.
    op.answers = {QMessageBox::Cancel};
    doubleClick(actions, row(editor(0), "Ptz", "PtzZoom.zoom_in"), 1);
    ASSERT_EQ(1, op.captures);
    EXPECT_TRUE(m_rig.manager->isEnabled()) << "the capture pop-up is gone";
    // F5 belongs to recall 4 in the default set. Before that action exists, the box can only name
    // its id.
    ASSERT_EQ(1, op.boxes.size());
    EXPECT_EQ(QStringLiteral("Shortcut F5 already exists | This shortcut is already assigned for action "
                             "\"PtzPreset.recall.4\". If you continue, it will be replaced."),
              op.boxes.at(0));
    EXPECT_EQ(QStringLiteral("PtzPreset.recall.4"), set->actionId(KeyF5));
    EXPECT_EQ(0x2B, set->shortcut(QStringLiteral("PtzZoom.zoom_in")));
    EXPECT_TRUE(m_rig.storedActions("default").isEmpty());

    // Once the holder's action was made, the box names its text.
    ASSERT_TRUE(set->keyPressed(KeyF5));
    op.answers = {QMessageBox::Ok};
    doubleClick(actions, row(editor(0), "Ptz", "PtzZoom.zoom_in"), 1);
    ASSERT_EQ(2, op.captures);
    ASSERT_EQ(2, op.boxes.size());
    EXPECT_TRUE(op.boxes.at(1).contains("\"Recall preset 4\"")) << op.boxes.at(1).toStdString();
    EXPECT_EQ(QStringLiteral("PtzZoom.zoom_in"), set->actionId(KeyF5));
    EXPECT_EQ(0, set->shortcut(QStringLiteral("PtzPreset.recall.4")));
    const QVariantHash stored = m_rig.storedActions("default");
    // The stored hash is keyed by the decimal key code: "16777268" is KeyF5.
    EXPECT_EQ(QStringLiteral("PtzZoom.zoom_in"), stored.value("16777268").toString());
    EXPECT_FALSE(stored.values().contains(QStringLiteral("PtzPreset.recall.4")));
    // One fewer than the 26 rows the used list shows for the default context.
    EXPECT_EQ(25, stored.size());
    EXPECT_EQ(1, m_rig.storedModified("default").toInt());
    // Every editor follows: the row shows its new key, the preset none.
    EXPECT_EQ(QStringLiteral("F5"), row(editor(0), "Ptz", "PtzZoom.zoom_in")->text(1));
    EXPECT_EQ(QString(), row(editor(0), "PtzPresets", "PtzPreset.recall.4")->text(1));

    // A free key goes without a question; closing the pop-up changes nothing.
    op.key = Qt::ControlModifier | Qt::Key_Return;
    doubleClick(actions, row(editor(0), "Ptz", "PtzZoom.zoom_out"), 1);
    // No new box: a free key is assigned without a question.
    EXPECT_EQ(2, op.boxes.size());
    EXPECT_EQ(QStringLiteral("PtzZoom.zoom_out"), set->actionId(Qt::ControlModifier | Qt::Key_Return));
    EXPECT_EQ(QStringLiteral("Ctrl+Return"), row(editor(0), "Ptz", "PtzZoom.zoom_out")->text(1));
    op.key = 0;
    doubleClick(actions, row(editor(0), "Ptz", "PtzZoom.zoom_out"), 1);
    // The third and fourth double clicks each opened a pop-up. The fourth was closed without a
    // key, and the assignment stayed.
    EXPECT_EQ(4, op.captures);
    EXPECT_EQ(QStringLiteral("PtzZoom.zoom_out"), set->actionId(Qt::ControlModifier | Qt::Key_Return));

    // Disconnect and connect again: the table is back as stored.
    m_rig.disconnectServer();
    m_rig.connectServer();
    EXPECT_EQ(QStringLiteral("PtzZoom.zoom_in"), set->actionId(KeyF5));
    EXPECT_EQ(QStringLiteral("F5"), row(editor(0), "Ptz", "PtzZoom.zoom_in")->text(1));
}

TEST_F(ShortcutConfigPageTest, TheCapturePopupWaitsForAKeyBeyondTheModifiers)
{
    QActionShortcutDialog dialog(&m_rig.kov);
    // Constructing the pop-up disables the manager; the test did not open it through the editor.
    EXPECT_FALSE(m_rig.manager->isEnabled());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(QSize(243, 32), dialog.size());
    dialog.show();
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt}) {
        QTest::keyPress(&dialog, key);
        EXPECT_EQ(0, dialog.result()) << key;
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    // Escape with Alt is captured as a key, not taken as a cancel; the pop-up accepts and keeps
    // modifier and key together.
    QTest::keyClick(&dialog, Qt::Key_Escape, Qt::AltModifier);
    EXPECT_EQ(int(QDialog::Accepted), dialog.result());
    EXPECT_EQ(int(Qt::AltModifier) | Qt::Key_Escape, dialog.capturedKey());
}

TEST_F(ShortcutConfigPageTest, TheUsedListShowsEveryKeyOfItsContextAndRemovesAfterAQuestion)
{
    auto* used = qobject_cast<QActionShortcutUsedView*>(m_page->tabs()->widget(4));
    ASSERT_NE(nullptr, used);
    auto* contexts = used->findChild<QComboBox*>("contextCombo");
    auto* list = used->findChild<QTreeWidget*>("usedTree");
    ASSERT_EQ(5, contexts->count());
    QStringList names;
    for (int i = 0; i < contexts->count(); ++i)
        names << contexts->itemText(i) + "=" + contexts->itemData(i).toString();
    // Each item's data is the numeric InputContext, in value order 0 to 4.
    EXPECT_EQ(QStringList({"default=0", "PTZ=1", "View=2", "Zoom=3", "Text=4"}), names);
    EXPECT_EQ(26, list->topLevelItemCount()) << "the default context shows first";

    QActionShortcuts* text = m_rig.set(InputContextText);
    // "Gone.away" has no registered action, so the list shows its id, suffixed and in italics.
    text->setShortcut(Qt::Key_F2, QStringLiteral("Gone.away"));
    text->setShortcut(Qt::Key_B, QStringLiteral("PtzZoom.zoom_in"));
    text->setShortcut(Qt::Key_A, QStringLiteral("PtzPreset.recall.1"));
    contexts->setCurrentIndex(4);
    EXPECT_EQ(InputContextText, used->context());
    ASSERT_EQ(3, list->topLevelItemCount());
    const struct
    {
        const char* key;
        const char* action;
        bool italic;
    } rows[] = {{"A", "Recall preset 1", false}, {"B", "Zoom in", false}, {"F2", "Gone.away [inactive or removed]", true}};
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        EXPECT_EQ(QString::fromLatin1(rows[i].key), item->text(0));
        EXPECT_EQ(QString::fromLatin1(rows[i].action), item->text(1));
        EXPECT_EQ(rows[i].italic, item->font(1).italic()) << rows[i].key;
    }
    EXPECT_TRUE(used->findChildren<QAction*>().isEmpty()) << "the temporary actions are gone";

    // No: nothing removed. Yes: the row's key goes from the shown context.
    Operator op;
    // The button click gets No, so all three shortcuts stay. The Delete key gets Yes, which
    // removes F2.
    op.answers = {QMessageBox::No, QMessageBox::Yes};
    list->setCurrentItem(list->topLevelItem(2));
    used->findChild<QAbstractButton*>("deleteShortcutButton")->click();
    EXPECT_EQ(3, text->shortcuts().size());
    list->setCurrentItem(list->topLevelItem(2));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(2, op.boxes.size());
    EXPECT_EQ(QStringLiteral("Remove shortcut | Do you really want to remove this shortcut?"), op.boxes.at(1));
    EXPECT_FALSE(text->hasShortcut(Qt::Key_F2));
    EXPECT_EQ(2, list->topLevelItemCount());
    // The written text table holds the key codes of B (66) and A (65) in decimal.
    EXPECT_EQ((QVariantHash{{"66", "PtzZoom.zoom_in"}, {"65", "PtzPreset.recall.1"}}), m_rig.storedActions("text"));
}

} // namespace
