// The shared bookmark list of the browser views: adding through the view's
// button and by name, its order and error messages, the manager dialog, the
// rights it takes, and two views changing the list at the same time.
#include "BrowserTestRig.h"

#include "GlobalSettingsInterface.h"
#include "QBrowserViewWidget.h"
#include "QSettingsManager.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The per-server save comes 3000 ms after a change.
const int SaveTimeout = 5000;

// Calls the two-argument addToFavorites through the meta-object system and returns its result;
// false also covers a call that did not run.
bool addByName(QBrowserViewWidget* view, const QString& name, const QString& url)
{
    bool added = false;
    QMetaObject::invokeMethod(view, "addToFavorites", Q_RETURN_ARG(bool, added), Q_ARG(QString, name),
                              Q_ARG(QString, url));
    return added;
}

QStringList entries(const QStringList& names)
{
    // The menu lists the names, then a separator and the manager entry; {"A"} gives {"A", "-",
    // "Manage bookmarks ..."}.
    return names + QStringList{"-", "Manage bookmarks ..."};
}

QTableWidget* tableOf(QWidget* dialog)
{
    // Finds the bookmark table by object name inside the manager dialog.
    return dialog->findChild<QTableWidget*>("favoritesTableWidget");
}

void clickButtonBox(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // Clicks a standard button of the dialog's button box, found by object name.
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
}

int rowOf(QTableWidget* table, const QString& name)
{
    // Gives the first row whose first column matches, or -1 when none matches.
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == name)
            return row;
    return -1;
}

// The rig is one shared instance, so each test starts and ends with an empty stored list; the
// administrator is logged in only during the test.
class BrowserBookmarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Empties the stored list before logging in, so the test starts without old bookmarks.
        rig().storeFavorites({});
        rig().logIn();
    }
    void TearDown() override
    {
        rig().logOut();
        rig().storeFavorites({});
    }
};

} // namespace

TEST_F(BrowserBookmarks, AddBookmarkOffersThePageTitleAndTheListIsKeptPerServer)
{
    {
        // Gives the view a local group and no global group.
        auto view = rig().makeView("bookmarkPage", QString());
        QMetaObject::invokeMethod(view.get(), "connectWithUrl", Q_ARG(QString, rig().pageB()));
        EXPECT_SOON(showsPage(view.get(), rig().pageB()), kBrowserLoadTimeout);

        {
            ModalScript script;
            QString offered;
            script.then([&](QWidget* modal) {
                offered = dialogText(modal);
                // Accepts the prompt with its offered text unchanged, so the bookmark is named
                // after the page title.
                acceptInput(modal, offered);
            });
            view->findChild<QToolButton*>("favoritesToolButton")->click();
            EXPECT_EQ(offered, "Page B");
            EXPECT_EQ(bookmarkMenu(view.get()), entries({"Page B"}));
            EXPECT_EQ(script.unexpected(), 0) << qPrintable(script.unexpectedTexts().join('|'));
        }
        // The save runs on a timer, so the stored map is polled rather than read once.
        EXPECT_SOON(rig().storedFavorites().value("Page B").toString() == rig().pageB(), SaveTimeout);

        // Listed by name, upper case first.
        for (const char* name : {"b", "A", "a"})
            EXPECT_TRUE(addByName(view.get(), name, rig().pageA())) << name;
        // Names are sorted by character code, so "A" and "Page B" come before "a" and "b".
        EXPECT_EQ(bookmarkMenu(view.get()), entries({"A", "Page B", "a", "b"}));

        // Choosing one navigates there.
        for (QAction* action : view->findChild<QToolButton*>("goToToolButton")->menu()->actions())
            if (action->text() == "A")
                action->trigger();
        EXPECT_SOON(showsPage(view.get(), rig().pageA()), kBrowserLoadTimeout);

        // The three refusals of the prompt, and a cancelled prompt.
        struct Case
        {
            const char* what;
            QString answer;
            bool confirm;
            QString message;
        };
        // Each case scripts the name prompt, then the message box; the cancelled case opens no
        // message box, so its message stays empty.
        const Case cases[] = {
            {"empty name", "", true, "Bookmark name is empty !"},
            {"taken name", "a", true, "Bookmark with this name already exists !"},
            {"cancelled", "Whatever", false, ""},
        };
        for (const Case& c : cases) {
            ModalScript errors;
            QString message;
            errors.then([&](QWidget* modal) {
                // Confirming cases type the answer and accept; the cancelled case rejects the
                // prompt.
                c.confirm ? acceptInput(modal, c.answer) : rejectDialog(modal);
            });
            errors.then([&](QWidget* modal) {
                message = dialogText(modal);
                pressMessageButton(modal, QMessageBox::Ok);
            });
            // The overload without arguments opens the name prompt for the current page.
            view->addToFavorites();
            EXPECT_EQ(message, c.message) << c.what;
            EXPECT_EQ(errors.unexpected(), 0) << c.what;
            // None of the refusals or the cancel changes the list.
            EXPECT_EQ(bookmarkMenu(view.get()), entries({"A", "Page B", "a", "b"})) << c.what;
        }
    }
    {
        // A blank page has no address.
        auto blank = rig().makeView(QString(), QString());
        ModalScript script;
        QString message;
        // The name is accepted, but the blank view has no address, so the second modal is the
        // error message.
        script.then([](QWidget* modal) { acceptInput(modal, "Blank"); });
        script.then([&](QWidget* modal) {
            message = dialogText(modal);
            pressMessageButton(modal, QMessageBox::Ok);
        });
        blank->addToFavorites();
        EXPECT_EQ(message, "URL is empty !");
    }
    // The view went with its change saved; a view made later lists it all.
    EXPECT_EQ(rig().storedFavorites().keys(), QStringList({"A", "Page B", "a", "b"}));
    auto later = rig().makeView(QString(), QString());
    EXPECT_EQ(bookmarkMenu(later.get()), entries({"A", "Page B", "a", "b"}));

    // Without an administrator the list is there to choose from, and nothing
    // changes it, by name or through the manager.
    rig().logOut();
    // Without rights the manager entry is hidden; bookmarkMenu skips hidden actions, so only the
    // separator stays after the names.
    EXPECT_EQ(bookmarkMenu(later.get()), QStringList({"A", "Page B", "a", "b", "-"}));
    EXPECT_FALSE(addByName(later.get(), "Sneaky", rig().pageA()));
    QMetaObject::invokeMethod(later.get(), "removeFromFavorites", Q_ARG(QString, "A"));
    // With no handlers queued, any modal that opens is counted as unexpected, so zero means
    // neither call opened a dialog.
    ModalScript none;
    later->manageFavorites();
    later->addToFavorites();
    EXPECT_EQ(none.unexpected(), 0);
    EXPECT_EQ(bookmarkMenu(later.get()), QStringList({"A", "Page B", "a", "b", "-"}));
    // A fresh handle that can lock after validate shows no other holder is keeping the list's
    // lock.
    std::unique_ptr<GlobalSettingsInterface> probe(rig().settings()->globalSettings("browserFavorites"));
    probe->validate();
    EXPECT_TRUE(probe->canLock()) << "nothing waits to be saved";
}

TEST_F(BrowserBookmarks, ManagerAddsEditsRenamesAndRemovesOnlyWhenAccepted)
{
    // The two names differ only by case, so the rows have to be told apart exactly.
    rig().storeFavorites({{"A", "http://127.0.0.1:1/a"}, {"a", "http://127.0.0.1:1/small"}});
    auto view = rig().makeView(QString(), QString());
    ASSERT_EQ(bookmarkMenu(view.get()), entries({"A", "a"}));

    // Cancel drops everything done in the dialog.
    {
        ModalScript script;
        script.then([&](QWidget* dialog) {
            QTableWidget* table = tableOf(dialog);
            // Edits the address cell of row "A", then cancels the dialog.
            table->item(rowOf(table, "A"), 1)->setText("http://127.0.0.1:1/dropped");
            clickButtonBox(dialog, QDialogButtonBox::Cancel);
        });
        view->manageFavorites();
        // Exactly one modal, the manager dialog, was handed to the script.
        EXPECT_EQ(script.handled(), 1);
        EXPECT_EQ(script.unexpected(), 0);
    }
    // OK without a change stores nothing: the list's lock stays free.
    {
        ModalScript script;
        script.then([&](QWidget* dialog) { clickButtonBox(dialog, QDialogButtonBox::Ok); });
        view->manageFavorites();
        std::unique_ptr<GlobalSettingsInterface> probe(rig().settings()->globalSettings("browserFavorites"));
        probe->validate();
        EXPECT_TRUE(probe->canLock());
    }
    // The cancelled edit left the stored address as it was.
    EXPECT_EQ(rig().storedFavorites().value("A").toString(), "http://127.0.0.1:1/a");

    // Add, edit an address, rename, refuse bad edits, remove; then OK.
    ModalScript script;
    QStringList messages;
    // Records a message box's text and closes it with OK.
    auto note = [&](QWidget* modal) {
        messages << dialogText(modal);
        pressMessageButton(modal, QMessageBox::Ok);
    };
    script.then([&](QWidget* dialog) {
        QTableWidget* table = tableOf(dialog);
        auto* add = dialog->findChild<QPushButton*>("addNewPushButton");
        auto* remove = dialog->findChild<QPushButton*>("removePushButton");
        EXPECT_EQ(table->rowCount(), 2);
        EXPECT_FALSE(remove->isEnabled());

        // A cancelled name prompt, a taken name, a cancelled address prompt.
        script.then([](QWidget* input) { rejectDialog(input); });
        script.then(note);
        add->click();
        script.then([](QWidget* input) { acceptInput(input, "a"); });
        script.then(note);
        add->click();
        script.then([](QWidget* input) { acceptInput(input, "New"); });
        // A cancelled address prompt leads to the empty-field message and adds no row.
        script.then([](QWidget* input) { rejectDialog(input); });
        script.then(note);
        add->click();
        EXPECT_EQ(table->rowCount(), 2);
        // Added for good.
        script.then([](QWidget* input) { acceptInput(input, "New"); });
        script.then([](QWidget* input) { acceptInput(input, "http://127.0.0.1:1/new"); });
        add->click();
        EXPECT_EQ(table->rowCount(), 3);

        table->item(rowOf(table, "A"), 1)->setText("http://127.0.0.1:1/edited");
        // Emptied cells are put back at once.
        table->item(rowOf(table, "A"), 1)->setText("");
        EXPECT_EQ(table->item(rowOf(table, "A"), 1)->text(), "http://127.0.0.1:1/edited");
        // Same for a name cell: the row keeps its name.
        table->item(rowOf(table, "a"), 0)->setText("");
        EXPECT_NE(rowOf(table, "a"), -1);
        // A renamed row moves its bookmark; a taken name is refused.
        table->item(rowOf(table, "a"), 0)->setText("z");
        // Renaming "z" to the taken "A" shows the message, and the row keeps "z".
        script.then(note);
        table->item(rowOf(table, "z"), 0)->setText("A");
        EXPECT_NE(rowOf(table, "z"), -1);

        // Remove the current row, once confirmed; declined first.
        table->setCurrentCell(rowOf(table, "New"), 1);
        EXPECT_TRUE(remove->isEnabled());
        // Declining the confirmation keeps the row; the confirmation window stays on top.
        script.then([](QWidget* question) {
            EXPECT_EQ(dialogText(question), "Are you sure you want to remove this bookmark?");
            EXPECT_TRUE(question->windowFlags() & Qt::WindowStaysOnTopHint);
            pressMessageButton(question, QMessageBox::Cancel);
        });
        remove->click();
        EXPECT_NE(rowOf(table, "New"), -1);
        table->setCurrentCell(rowOf(table, "New"), 1);
        script.then([](QWidget* question) { pressMessageButton(question, QMessageBox::Ok); });
        remove->click();
        EXPECT_EQ(rowOf(table, "New"), -1);
        clickButtonBox(dialog, QDialogButtonBox::Ok);
    });
    view->manageFavorites();
    EXPECT_EQ(script.unexpected(), 0) << qPrintable(script.unexpectedTexts().join('|'));
    // The messages, in order: cancelled name, taken name, cancelled address, taken rename.
    EXPECT_EQ(messages, QStringList({"This field should not be empty !", "A bookmark with this name already exists !",
                                     "This field should not be empty !",
                                     "A bookmark with this name already exists !"}));
    EXPECT_EQ(bookmarkMenu(view.get()), entries({"A", "z"}));
    const QVariantMap expected{{"A", "http://127.0.0.1:1/edited"}, {"z", "http://127.0.0.1:1/small"}};
    // "New" was removed and "a" renamed to "z", so only the edited "A" and "z" are stored.
    EXPECT_SOON(rig().storedFavorites() == expected, SaveTimeout);
}

TEST_F(BrowserBookmarks, TwoViewsAddingAtOnceKeepBothBookmarks)
{
    auto first = rig().makeView(QString(), QString());
    auto second = rig().makeView(QString(), QString());
    EXPECT_TRUE(addByName(first.get(), "One", rig().pageA()));
    EXPECT_TRUE(addByName(second.get(), "Two", rig().pageB()));
    // Each view's change is local until it is saved, so the second view does not yet list "One".
    EXPECT_EQ(bookmarkMenu(second.get()), entries({"Two"}));

    // The first view saves after 3 s, the second, whose change waited for the
    // lock, 3 s after that.
    const QVariantMap both{{"One", rig().pageA()}, {"Two", rig().pageB()}};
    // Allows 3 x 5000 ms, which covers both saves running one after the other.
    EXPECT_SOON(rig().storedFavorites() == both, 3 * SaveTimeout);
    EXPECT_EQ(bookmarkMenu(second.get()), entries({"One", "Two"}));
    // The first view picks up the second view's bookmark after both saves.
    EXPECT_SOON(bookmarkMenu(first.get()) == entries({"One", "Two"}), 5000);
}
