// The "Add a new tab" dialog against the real view and window managers: the
// types listed per mode, the rows each type shows, the archive list, and the
// context values of a run.
#include "KovRegistrations.h"
#include "MetaObjectCheck.h"
#include "QControlDialog.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "QXmlTreeWidgetItem.h"
#include "RegisteredViews.h"
#include "TestWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Helpers reading the dialog's children; the kov object comes from the registered-views fixture.
class ControlDialogTest : public RegisteredViewsTest
{
protected:

    template <class T>
    static T* child(QControlDialog& dialog, const char* name)
    {
        // A missing child counts as a test failure, and null is returned.
        T* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QSet<QString> listedTypes(QControlDialog& dialog)
    {
        QSet<QString> types;
        // The type list's popup is a tree; items without an object are skipped, so only types are
        // gathered.
        auto* tree = static_cast<QXmlTreeWidget*>(child<QXmlComboBox>(dialog, "tabTypeComboBox")->view());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString object = static_cast<QXmlTreeWidgetItem*>(*it)->object();
            if (!object.isEmpty())
                types << object;
        }
        return types;
    }

    static QSet<QString> typesWithFlag(int flag)
    {
        QSet<QString> types;
        for (const ViewRegistration& row : viewRegistrations()) {
            // Rows with an empty category are left out, and a row needs every bit of flag.
            if (*row.category && (row.flags & flag) == flag)
                types << QString::fromLatin1(row.type);
        }
        return types;
    }

    // Which of the window, stream and player rows are shown (label and list
    // alike).
    static QString rows(QControlDialog& dialog)
    {
        QString shown;
        // Each row is a label, its list and the letter it adds: W window, M stream, N player.
        const char* const pairs[][3] = {{"windowLabel", "windowComboBox", "W"},
                                        {"archiveModeLabel", "archiveModeComboBox", "M"},
                                        {"archiveNoLabel", "archiveNoComboBox", "N"}};
        for (const auto& pair : pairs) {
            const bool label = !child<QLabel>(dialog, pair[0])->isHidden();
            const bool list = !child<QComboBox>(dialog, pair[1])->isHidden();
            // A label shown without its list, or the reverse, fails here.
            EXPECT_EQ(label, list) << pair[0];
            if (label)
                shown += pair[2];
        }
        return shown;
    }

    // Runs the dialog modally; `answer` acts on it once it is up.
    static int run(QControlDialog& dialog, std::function<void()> answer)
    {
        // The zero timer fires only once exec() runs its loop, so answer acts on the dialog while
        // it is modal; answer is copied into the lambda.
        QTimer::singleShot(0, [&dialog, answer] {
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
            answer();
        });
        // exec() blocks until answer closes the dialog and returns its result code.
        return dialog.exec();
    }
};

} // namespace

TEST_F(ControlDialogTest, TabModeListsTheTabTypesWithLiveViewChosenOnTheOptionsPage)
{
    // Mode 0 is tab mode: its list must equal the registered types carrying flag 4.
    QControlDialog dialog(&kov, nullptr, 0);
    EXPECT_EQ(dialog.windowTitle(), "Add a new tab");
    EXPECT_EQ(listedTypes(dialog), typesWithFlag(4));
    EXPECT_FALSE(listedTypes(dialog).contains("MainView")) << "types without a category are never listed";
    EXPECT_EQ(dialog.type(), "LiveView");
    EXPECT_EQ(child<QXmlComboBox>(dialog, "tabTypeComboBox")->currentText(), "Live View");
    // Index 0 is the options page.
    EXPECT_EQ(child<QTabWidget>(dialog, "tabWidget")->currentIndex(), 0);
    EXPECT_EQ(child<QLabel>(dialog, "label")->text(), "Choose tab type:");
    EXPECT_EQ(child<QLabel>(dialog, "textLabel")->text(), "Enter name of a new tab:");
    EXPECT_EQ(rows(dialog), "") << "a live view has no context rows";

    // Typing into the name field is read back by name().
    QTest::keyClicks(child<QLineEdit>(dialog, "tabNameEdit"), "Entrance");
    EXPECT_EQ(dialog.name(), "Entrance");
}

TEST_F(ControlDialogTest, PanelModeListsThePanelTypesAndTheRowsFollowTheChosenType)
{
    // Mode 1 lists the types with flag 1, and no type is chosen at first.
    QControlDialog dialog(&kov, nullptr, 1);
    EXPECT_EQ(dialog.windowTitle(), "Add a new tab");
    EXPECT_EQ(listedTypes(dialog), typesWithFlag(1));
    EXPECT_EQ(child<QLabel>(dialog, "label")->text(), "Choose panel items type:");
    EXPECT_EQ(child<QLabel>(dialog, "textLabel")->text(), "Enter name of a new panel item");
    EXPECT_EQ(dialog.type(), QString()) << "a live view may not stand in a panel";

    auto* types = child<QXmlComboBox>(dialog, "tabTypeComboBox");
    struct Case
    {
        const char* type;
        const char* rows;
    };
    // Rows per type: an archive player view shows all three, the tool area and e-map only the
    // window, a log view none.
    const Case cases[] = {{"ArchPlayerView", "WMN"}, {"ToolAreaView", "W"}, {"LogView", ""}, {"EmapView", "W"}};
    for (const Case& c : cases) {
        types->setSelectedObject(c.type);
        // Choosing a type by object makes it the dialog's type and updates the rows at once.
        EXPECT_EQ(dialog.type(), c.type);
        EXPECT_EQ(rows(dialog), c.rows) << c.type;
    }
}

TEST_F(ControlDialogTest, ChoosingAnArchiveBrowserInThePopupShowsOnlyThePlayerRow)
{
    QControlDialog dialog(&kov, nullptr, 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* types = child<QXmlComboBox>(dialog, "tabTypeComboBox");
    auto* tree = static_cast<QXmlTreeWidget*>(types->view());
    types->showPopup();
    // The popup is a separate window; its show and hide are awaited for up to 5000 ms.
    ASSERT_SOON(tree->window()->isVisible(), 5000);
    // A click at the centre of the ArchView row's rectangle, in viewport coordinates, picks it as
    // a user would.
    const QRect row = tree->visualItemRect(tree->itemByObject("ArchView"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    // Closing the popup confirms the click was taken as a choice.
    ASSERT_SOON(!tree->window()->isVisible(), 5000);
    EXPECT_EQ(dialog.type(), "ArchView");
    EXPECT_EQ(rows(dialog), "N");
}

TEST_F(ControlDialogTest, TheListsHoldTheDefaultsThenTheWindowsAndArchivePlayers)
{
    QControlDialog dialog(&kov, nullptr, 0);
    auto* numbers = child<QComboBox>(dialog, "archiveNoComboBox");
    QStringList texts;
    for (int i = 0; i < numbers->count(); ++i)
        texts << numbers->itemText(i);
    // The player list opens with the default entry, then one per archive player.
    EXPECT_EQ(texts, QStringList({"Default for the current window", "Archive 1", "Archive 2", "Archive 3"}));
    auto* modes = child<QComboBox>(dialog, "archiveModeComboBox");
    EXPECT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->itemText(0), "Default for the current tab");

    auto* windowList = child<QXmlComboBox>(dialog, "windowComboBox");
    EXPECT_EQ(windowList->currentText(), "Default monitor");
    QStringList windowTexts;
    for (int i = 0; i < windowList->count(); ++i)
        windowTexts << windowList->itemText(i);
    EXPECT_EQ(windowTexts, QStringList({"Default monitor", "Left monitor", "Right monitor"}));

    // Without an archive interface only the default entry is left.
    kov.parts.archiveInterface = nullptr;
    QControlDialog withoutArchive(&kov, nullptr, 0);
    EXPECT_EQ(child<QComboBox>(withoutArchive, "archiveNoComboBox")->count(), 1);
}

TEST_F(ControlDialogTest, ContextValuesOfARunAreWrittenWhateverRowsWereShown)
{
    struct Case
    {
        int number;
        int mode;
        const char* window;
        int archnum;
        int archmode;
        const char* result;
    };
    // Each case: player index, mode index, window, then expected archnum, archmode and window;
    // index 0 means -1, so index 2 gives archnum 1 and mode 2 gives archmode 1.
    const Case cases[] = {
        {0, 0, nullptr, -1, -1, ""},
        {2, 0, "window1", 1, -1, "window1"},
        {1, 1, "DefaultMonitor", 0, 0, ""},
        {3, 2, "window2", 2, 1, "window2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // A new dialog per case, so no choice carries over.
        QControlDialog dialog(&kov, nullptr, 0);
        const int result = run(dialog, [&dialog, c] {
            dialog.findChild<QComboBox*>("archiveNoComboBox")->setCurrentIndex(c.number);
            dialog.findChild<QComboBox*>("archiveModeComboBox")->setCurrentIndex(c.mode);
            if (c.window)
                dialog.findChild<QXmlComboBox*>("windowComboBox")->setSelectedObject(c.window);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        const QVariantHash values = dialog.contextValues();
        // All three keys are written even though a live view shows no context rows.
        EXPECT_EQ(values.size(), 3);
        EXPECT_EQ(values.value("archnum"), QVariant(c.archnum));
        EXPECT_EQ(values.value("archmode"), QVariant(c.archmode));
        // Choosing DefaultMonitor writes the same empty window as choosing none.
        EXPECT_EQ(values.value("window"), QVariant(QString::fromLatin1(c.result)));
        EXPECT_EQ(dialog.type(), "LiveView");
    }

    // Cancel ends the run as rejected.
    QControlDialog cancelled(&kov, nullptr, 0);
    EXPECT_EQ(run(cancelled, [&cancelled] {
                  cancelled.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
              }),
              QDialog::Rejected);
}

TEST(ControlDialogMetaObject, TheTypeSlotIsItsOnlyMember)
{
    // The dialog's meta-object adds only this private slot and no other method.
    expectOwnMethods(QControlDialog::staticMetaObject, {
        {QMetaMethod::Slot, QMetaMethod::Private, "onSelectedTypeChanged(QString)", {"type"}, "void"},
    });
}
