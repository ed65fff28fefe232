// The icon chooser: which icon names it lists for an object, and what OK,
// "Restore default" and Cancel hand back.
#include "IconManagerInterface.h"
#include "ModalDriver.h"
#include "QGetIconDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Icon names as the icon manager lists them; icons are blank.
class ChooserIcons : public IconManagerInterface
{
public:
    // The names mix an exact "layout", names that only begin with it, one that differs only in
    // case, and unrelated ones, so each filter case below has something to leave out.
    QStringList names{"delete", "layout", "layout_big", "layoutGroup", "Layout_upper", "video", "video_ptz"};
    QStringList iconNames() override { return names; }
    void setIcon(const QString&, const QIcon&) override {}
    void setIcon(const QString&, const QString&) override {}
    void resetIcon(const QString&) override {}
    // Every icon is a null QIcon, so only the names matter to these tests.
    QIcon icon(const QString&, int) override { return QIcon(); }
};

// Reads the entries of the dialog's combo box named "comboBox" in order; with no such box the list
// comes back empty.
QStringList listed(QGetIconDialog& dialog)
{
    auto* box = dialog.findChild<QComboBox*>("comboBox");
    QStringList result;
    for (int i = 0; box && i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

TEST(IconChooser, ListsTheNamesOfTheObjectsKindUnlessAllAreAsked)
{
    ChooserIcons icons;
    struct Case
    {
        const char* object;
        bool showAll;
        QStringList expected;
    };
    const QStringList all = icons.names;
    // The cases expect the names that begin with the object's text before its first dot, with case
    // counting. So "layout.x" keeps "layout", "layout_big" and "layoutGroup" but not
    // "Layout_upper", and "layoutGroup.root" keeps only "layoutGroup". An empty object lists every
    // name, and a checked box lists every name whatever the object.
    const Case cases[] = {
        {"layout.x", false, {"layout", "layout_big", "layoutGroup"}},
        {"layout.x", true, all},
        {"video.live.0.ovra.001.0", false, {"video", "video_ptz"}},
        {"layoutGroup.root", false, {"layoutGroup"}},
        {"", false, all},
        {"nothing.matches", false, {}},
    };
    for (const Case& c : cases) {
        QGetIconDialog dialog(&icons, nullptr, c.object);
        auto* showAll = dialog.findChild<QCheckBox*>("showAllIcons");
        ASSERT_NE(showAll, nullptr);
        showAll->setChecked(c.showAll);
        EXPECT_EQ(listed(dialog), c.expected) << c.object << (c.showAll ? " (all)" : "");
    }
}

TEST(IconChooser, ClearingTheBoxNarrowsTheListAgain)
{
    ChooserIcons icons;
    QGetIconDialog dialog(&icons, nullptr, "video.x");
    auto* showAll = dialog.findChild<QCheckBox*>("showAllIcons");
    showAll->setChecked(true);
    ASSERT_EQ(listed(dialog).size(), icons.names.size());
    showAll->setChecked(false);
    EXPECT_EQ(listed(dialog), QStringList({"video", "video_ptz"}));
}

TEST(IconChooser, WithoutAnIconManagerItListsNothing)
{
    // A null icon manager still gives a dialog with its title, only with nothing to list.
    QGetIconDialog dialog(nullptr, nullptr, "layout.x");
    EXPECT_TRUE(listed(dialog).isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QString("Choose icon"));
}

TEST(IconChooser, OkGivesTheChosenNameRestoreAnEmptyOneCancelRejects)
{
    ChooserIcons icons;
    struct Case
    {
        const char* button;
        int result;
        QString icon;
    };
    const Case cases[] = {
        {"okButton", QDialog::Accepted, "layout_big"},
        {"restoreDefaultButton", QDialog::Accepted, ""},
        {"cancelButton", QDialog::Rejected, ""},
    };
    for (const Case& c : cases) {
        QGetIconDialog dialog(&icons, nullptr, "layout.x");
        // The callback gets the shown dialog while exec() runs. It picks "layout_big" first, so
        // the restore and cancel cases show that their empty result ignores the combo box's
        // choice.
        ModalDriver<QGetIconDialog> driver([&c](QGetIconDialog* shown) {
            shown->findChild<QComboBox*>("comboBox")->setCurrentText("layout_big");
            // The buttons act when pressed.
            QTest::mousePress(shown->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), c.result) << c.button;
        // Each exec() reaches the driver exactly once.
        EXPECT_EQ(driver.seen, 1);
        EXPECT_EQ(dialog.selectedIcon(), c.icon) << c.button;
    }
}

} // namespace
