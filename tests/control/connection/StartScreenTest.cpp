// The start screen and its profile list without core: geometry, tiles,
// clicks, the editor for missing data, removal, reordering and the lock.
#include "ControlResources.h"
#include "QAdminLoginDialog.h"
#include "QAdminManager.h"
#include "QConnectionAddressBook.h"
#include "QConnectionEditWidget.h"
#include "QConnectionListItemWidget.h"
#include "QConnectionListWidget.h"
#include "QConnectionManager.h"
#include "QConnectionView.h"
#include "QIconManager.h"
#include "QSettingsManager.h"
#include "QStoredPassword.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestUserFolder.h"
#include "TestWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QConnectionAddress startScreenLocal(const QString& id)
{
    return QConnectionAddress(id, true, QString(), 0, QString(), QString(), "Local " + id, QString());
}

// Runs `answer` on the next modal widget of type T that shows up.
template <class T>
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(T*)> answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!widget || widget == m_seen || !widget->isVisible())
                return;
            m_seen = widget;
            ++seen;
            m_answer(widget);
        });
        m_timer.start(20);
    }
    int seen = 0;

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
};

// A drop outside a running drag never reaches a widget through the
// application's event delivery: the list's handler is called as the view
// calls it.
struct DropAccess : QConnectionListWidget
{
    static void drop(QConnectionListWidget* list, QDropEvent* event) { (list->*(&DropAccess::dropEvent))(event); }
};

class StartScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings.setSettingsPath(m_dir.path());
        startManager();
    }

    void startManager()
    {
        m_manager = std::make_unique<QConnectionManager>(nullptr, &m_settings);
        m_kov.parts.connection = m_manager.get();
        m_kov.parts.connectionManager = m_manager.get();
        m_kov.parts.adminManager = &m_admin;
        m_manager->init(&m_kov);
    }

    // A book of that many local profiles "p0", "p1", ..., stored as the book
    // stores them and loaded at the manager's start, as a large book is.
    void startWithStoredBook(int profiles)
    {
        m_manager.reset();
        QStoredPassword passwords;
        QVariantList list;
        list.reserve(profiles);
        for (int i = 0; i < profiles; ++i)
            list.append(startScreenLocal(QStringLiteral("p%1").arg(i)).toVariant(passwords));
        QSettings stored(m_dir.path() + "/kov.ini", QSettings::IniFormat);
        stored.setValue("connectionAddressBook/addressList", list);
        stored.sync();
        startManager();
        // The loaded book writes itself back from the event loop: done before
        // a screen comes, which waits for its first layout.
        QTest::qWait(0);
    }

    void TearDown() override
    {
        m_view.reset();
        m_manager.reset();
    }

    QConnectionAddressBook* book() { return m_manager->addressBook(); }

    QConnectionView* makeView(QSize size = QSize(1400, 1000))
    {
        m_view = std::make_unique<QConnectionView>(&m_kov, QString(), nullptr, nullptr, QVariantHash(), nullptr);
        // The built-in style sheet gives the tiles their size.
        QFile sheet(KOV_SOURCE_DIR "/resources/data/default_style.qss");
        EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
        m_view->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        m_view->resize(size);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // The list lays its items out from the event loop.
        // The list lays its items out from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !list()->visualItemRect(list()->item(0)).isEmpty(); }, 10000));
        return m_view.get();
    }

    QConnectionListWidget* list() { return m_view->findChild<QConnectionListWidget*>("connectAddressBookWidget"); }

    QConnectionListItemWidget* tile(int row)
    {
        return qobject_cast<QConnectionListItemWidget*>(list()->itemWidget(list()->item(row)));
    }

    // Every row under a point of the viewport has its own tile over it,
    // shown, and no more tiles live than fit the viewport: whole columns of
    // tiles on either side of the ones in view at most. When `faded`, the
    // tiles come up (nearly) faded in: the rows after the first screen take
    // their turn 50 ms after its last one, so at most that much of a fade-in
    // is left once the first screen has faded in.
    void checkTilesInView(int profiles, bool faded)
    {
        QWidget* viewport = list()->viewport();
        QSet<int> rows;
        for (int x = 0; x < viewport->width(); x += 40) {
            for (int y = 0; y < viewport->height(); y += 40) {
                if (QListWidgetItem* item = list()->itemAt(x, y))
                    rows.insert(list()->row(item));
            }
        }
        ASSERT_FALSE(rows.isEmpty());
        for (int row : rows) {
            SCOPED_TRACE(row);
            QConnectionListItemWidget* made = tile(row);
            ASSERT_NE(nullptr, made);
            if (row == profiles)
                EXPECT_TRUE(made->isAddItem());
            else
                EXPECT_EQ(QStringLiteral("p%1").arg(row), made->address().id());
            EXPECT_TRUE(made->isVisible());
            if (faded)
                EXPECT_GE(made->alpha(), 0.9);
            EXPECT_EQ(list()->visualItemRect(list()->item(row)), made->geometry());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int fit = (viewport->width() / 310 + 2) * (viewport->height() / 160 + 1);
        EXPECT_LE(list()->findChildren<QConnectionListItemWidget*>().size(), fit);
    }

    QStringList ids()
    {
        QStringList all;
        for (int i = 0; i < book()->count(); ++i)
            all << book()->address(i).id();
        return all;
    }

    static void click(QWidget* widget, QPoint press, QPoint release)
    {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, release);
    }

    TestUserFolder m_dir;
    QSettingsManager m_settings;
    QAdminManager m_admin;
    TestKov m_kov;
    std::unique_ptr<QConnectionManager> m_manager;
    std::unique_ptr<QConnectionView> m_view;
};

} // namespace

TEST_F(StartScreen, TheListGrowsBySquaresOfTilesAndTheBandsNeed700Pixels)
{
    const struct
    {
        int profiles;
        QSize list;
    } cases[] = {{0, {330, 200}}, {3, {640, 360}}, {4, {950, 520}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profiles);
        while (book()->count() < c.profiles)
            ASSERT_TRUE(book()->add(startScreenLocal(QStringLiteral("p%1").arg(book()->count()))));
        QConnectionView* view = makeView();
        EXPECT_EQ(c.profiles + 1, list()->count());
        EXPECT_EQ(c.list, list()->size());
        // Centred in the background between the two bands.
        QWidget* background = view->findChild<QWidget*>("connectBackground");
        // The top band is 121 pixels high (inclusive edges), the bottom one
        // is fixed at 120.
        EXPECT_EQ(QRect(0, 121, 1400, 1000 - 241), background->geometry());
        EXPECT_EQ(QRect(QPoint(0, 0), background->size()).center(), list()->geometry().center());
    }
    const struct
    {
        QSize size;
        bool bands;
    } sizes[] = {{{699, 900}, false}, {{900, 699}, false}, {{700, 700}, true}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.size.width() * 10000 + s.size.height());
        m_view->resize(s.size);
        ASSERT_EQ_SOON(s.size, m_view->size(), 10000);
        EXPECT_EQ(s.bands, m_view->findChild<QWidget*>("connectTop")->isVisibleTo(m_view.get()));
        EXPECT_EQ(s.bands, m_view->findChild<QWidget*>("connectBottom")->isVisibleTo(m_view.get()));
        QWidget* background = m_view->findChild<QWidget*>("connectBackground");
        EXPECT_EQ(s.bands ? 700 - 241 : s.size.height(), background->height());
        // Cut to the background when that is smaller.
        EXPECT_LE(list()->width(), background->width());
        EXPECT_LE(list()->height(), background->height());
    }
    // Not full screen at construction: no exit button.
    EXPECT_FALSE(m_view->findChild<QToolButton*>("connectExitButton")->isVisibleTo(m_view.get()));
}

TEST_F(StartScreen, AClickConnectsButAMoveOfTenPixelsDoesNot)
{
    ASSERT_TRUE(book()->add(startScreenLocal("first")));
    makeView();
    QSignalSpy clicks(list(), &QConnectionListWidget::connectAddress);
    const struct
    {
        QPoint release;
        bool click;
    } cases[] = {{{56, 54}, false}, {{53, 56}, true}, {{47, 48}, true}, {{60, 50}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release.x() * 1000 + c.release.y());
        const int before = clicks.size();
        click(tile(0), QPoint(50, 50), c.release);
        EXPECT_EQ(before + (c.click ? 1 : 0), clicks.size());
    }
    // The connection is made from the event loop, with the clicked profile.
    EXPECT_EQ("first", m_view->pendingAddress().id());
}

TEST_F(StartScreen, ARemoteProfileWithoutPasswordIsCompletedForOneConnectionOnly)
{
    ASSERT_TRUE(book()->add(QConnectionAddress("remote1", false, "10.1.1.1", 4100, "op", "", "Hall", "")));
    makeView();
    ModalAnswerer<QConnectionEditWidget> answerer([](QConnectionEditWidget* editor) {
        for (const char* hidden : {"addressLineEdit", "loginLineEdit", "portSpinBox", "descriptionLineEdit"})
            EXPECT_FALSE(editor->findChild<QWidget*>(hidden)->isVisibleTo(editor)) << hidden;
        auto* password = editor->findChild<QLineEdit*>("passwordLineEdit");
        EXPECT_TRUE(password->isVisibleTo(editor));
        QTest::keyClicks(password, "typed-pw");
        QTest::mouseClick(editor->findChild<QToolButton*>("connectConnectButton"), Qt::LeftButton);
    });
    click(tile(0), QPoint(50, 50), QPoint(50, 50));
    EXPECT_EQ(1, answerer.seen);
    EXPECT_EQ("typed-pw", m_view->pendingAddress().password());
    EXPECT_EQ("remote1", m_view->pendingAddress().id());
    // The book keeps the profile as it was, on disk too.
    EXPECT_EQ(QString(), book()->address(0).password());
    QConnectionAddressBook reread;
    reread.init(&m_settings);
    EXPECT_EQ(QString(), reread.address(0).password());
}

TEST_F(StartScreen, TheDeleteButtonRemovesAfterConfirmationAndNeverConnects)
{
    ASSERT_TRUE(book()->add(startScreenLocal("a")));
    ASSERT_TRUE(book()->add(startScreenLocal("b")));
    makeView();
    QSignalSpy clicks(list(), &QConnectionListWidget::connectAddress);
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    ModalAnswerer<QMessageBox> boxes([&answer](QMessageBox* box) {
        EXPECT_EQ("Are you sure you want to remove this item ?", box->text());
        EXPECT_EQ(nullptr, box->defaultButton());
        box->button(answer)->click();
    });
    const QPoint del = tile(0)->deleteButtonRect().center();
    click(tile(0), del, del);
    EXPECT_EQ(1, boxes.seen);
    EXPECT_EQ(QStringList({"a", "b"}), ids());
    answer = QMessageBox::Ok;
    click(tile(0), del, del);
    EXPECT_EQ(2, boxes.seen);
    EXPECT_EQ(QStringList({"b"}), ids());
    EXPECT_EQ(2, list()->count());
    EXPECT_EQ(0, clicks.size());
}

TEST_F(StartScreen, ADropOnTheAddTileMovesTheProfileLast)
{
    for (const char* id : {"a", "b", "c"})
        ASSERT_TRUE(book()->add(startScreenLocal(id)));
    makeView();
    // A drag as the view would start it: its own data of the pressed row,
    // entering, moving and dropping on the viewport.
    auto drop = [this](int fromRow, QPoint at) {
        QWidget* viewport = list()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                          list()->visualItemRect(list()->item(fromRow)).center());
        std::unique_ptr<QMimeData> data(list()->model()->mimeData({list()->model()->index(fromRow, 0)}));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent event(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        DropAccess::drop(list(), &event);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    };
    drop(0, list()->visualItemRect(list()->item(3)).center());
    EXPECT_EQ(QStringList({"b", "c", "a"}), ids());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !list()->visualItemRect(list()->item(0)).isEmpty(); }, 10000));
    // The list shows the book's order again.
    EXPECT_EQ("b", tile(0)->address().id());
    EXPECT_TRUE(tile(3)->isAddItem());
    // Outside any item: no change.
    drop(0, QPoint(list()->viewport()->width() - 2, list()->viewport()->height() - 2));
    EXPECT_EQ(QStringList({"b", "c", "a"}), ids());
    // A stored reorder.
    QSettings stored(m_dir.path() + "/kov.ini", QSettings::IniFormat);
    EXPECT_EQ(3, stored.value("connectionAddressBook/addressList").toList().size());
}

TEST_F(StartScreen, TheLockedScreenChangesNothing)
{
    for (const char* id : {"a", "b"})
        ASSERT_TRUE(book()->add(startScreenLocal(id)));
    m_admin.setEnabled(true);
    m_admin.logOut();
    makeView();
    ModalAnswerer<QMessageBox> boxes([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    ModalAnswerer<QConnectionEditWidget> editors([](QConnectionEditWidget* e) { e->accept(); });
    // Each change asks for the administrator password; the operator cancels.
    ModalAnswerer<QAdminLoginDialog> password([](QAdminLoginDialog* dialog) { dialog->reject(); });
    const QPoint del = tile(0)->deleteButtonRect().center();
    click(tile(0), del, del);
    click(tile(2), QPoint(50, 50), QPoint(50, 50)); // the add tile
    list()->onEditAddress(book()->address(0));
    QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list()->visualItemRect(list()->item(0)).center());
    const QPoint at = list()->visualItemRect(list()->item(2)).center();
    std::unique_ptr<QMimeData> data(list()->model()->mimeData({list()->model()->index(0, 0)}));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &enter);
    QDropEvent event(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    DropAccess::drop(list(), &event);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton);
    EXPECT_EQ(0, boxes.seen);
    EXPECT_EQ(0, editors.seen);
    EXPECT_GE(password.seen, 1);
    EXPECT_EQ(QStringList({"a", "b"}), ids());
}

TEST_F(StartScreen, AddingStoresTheProfileAndConnectsItMarkedNew)
{
    makeView();
    ModalAnswerer<QConnectionEditWidget> editor([](QConnectionEditWidget* e) {
        EXPECT_EQ("Editing: New profile ...", e->windowTitle());
        auto* description = e->findChild<QLineEdit*>("descriptionLineEdit");
        description->selectAll();
        QTest::keyClicks(description, "Depot");
        QTest::mouseClick(e->findChild<QWidget*>("isRemoteCheckBox"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::keyClicks(e->findChild<QLineEdit*>("addressLineEdit"), "127.0.0.1");
        e->findChild<QSpinBox*>("portSpinBox")->setValue(4100);
        QTest::keyClicks(e->findChild<QLineEdit*>("loginLineEdit"), "admin");
        QTest::keyClicks(e->findChild<QLineEdit*>("passwordLineEdit"), "pw-Start-1");
        QTest::mouseClick(e->findChild<QToolButton*>("connectSaveButton"), Qt::LeftButton);
    });
    click(tile(0), QPoint(50, 50), QPoint(50, 50));
    ASSERT_EQ(1, editor.seen);
    ASSERT_EQ(1, book()->count());
    const QConnectionAddress added = book()->address(0);
    EXPECT_TRUE(added.id().startsWith("connection"));
    EXPECT_EQ("Depot", added.description());
    EXPECT_FALSE(added.local);
    EXPECT_TRUE(m_manager->isNewProfile());
    EXPECT_EQ(added.id(), m_view->pendingAddress().id());
    // The password is stored protected, never as typed.
    QSettings stored(m_dir.path() + "/kov.ini", QSettings::IniFormat);
    const QVariantList list = stored.value("connectionAddressBook/addressList").toList();
    ASSERT_EQ(1, list.size());
    for (const QVariant& field : list.first().toHash())
        EXPECT_NE(QString("pw-Start-1"), field.toString());
    QConnectionAddressBook reread;
    reread.init(&m_settings);
    EXPECT_EQ("pw-Start-1", reread.address(0).password());
}

TEST_F(StartScreen, ScreenshotShowsTheBandsAndAProfileTile)
{
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = m_dir.path() + "/hall.png";
    ASSERT_TRUE(picture.save(path));
    ASSERT_TRUE(book()->add(QConnectionAddress("hall", true, "", 0, "", "", "Hall", path)));
    makeView(QSize(1200, 900));
    ASSERT_TRUE(QTest::qWaitFor([this] { return tile(0)->alpha() == 1.0; }, 10000));
    const QImage shot = m_view->grab().toImage();

    // The bands' gradients.
    EXPECT_TRUE(pixelNear(shot, {5, 1}, QColor("#444444"), 8));
    EXPECT_TRUE(pixelNear(shot, {5, 119}, QColor("#333333"), 8));
    EXPECT_TRUE(pixelNear(shot, {5, 900 - 119}, QColor("#333333"), 8));
    EXPECT_TRUE(pixelNear(shot, {5, 898}, QColor("#444444"), 8));
    // The tile: the profile's picture, and the caption band over its bottom
    // third (black of alpha 160 over red).
    const QRect tileRect(tile(0)->mapTo(m_view.get(), QPoint(0, 0)), tile(0)->size());
    const QRect inner = tileRect.adjusted(5, 5, -5, -5);
    EXPECT_TRUE(pixelNear(shot, inner.topLeft() + QPoint(inner.width() / 2, 10), Qt::red, 8));
    EXPECT_TRUE(pixelNear(shot, QPoint(inner.left() + 4, inner.bottom() - 4), QColor(95, 0, 0), 10));
    saveTestImageOnFailure(shot, "start-screen");
}

TEST_F(StartScreen, TheContextMenuEditsAProfileAndKeepsItsId)
{
    ASSERT_TRUE(book()->add(startScreenLocal("a")));
    makeView();
    QSignalSpy changed(list(), &QConnectionListWidget::contentChanged);
    QSignalSpy clicks(list(), &QConnectionListWidget::connectAddress);
    QTimer menuWatch;
    int menus = 0;
    QObject::connect(&menuWatch, &QTimer::timeout, [&menus] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        ++menus;
        EXPECT_EQ("Edit properties ...", menu->actions().first()->text());
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuWatch.start(20);
    ModalAnswerer<QConnectionEditWidget> editor([](QConnectionEditWidget* e) {
        EXPECT_EQ("Editing: Local a", e->windowTitle());
        auto* description = e->findChild<QLineEdit*>("descriptionLineEdit");
        description->selectAll();
        QTest::keyClicks(description, "Renamed");
        QTest::mouseClick(e->findChild<QToolButton*>("connectSaveButton"), Qt::LeftButton);
    });
    QTest::mousePress(tile(0), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(tile(0), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(1, menus);
    EXPECT_EQ(1, editor.seen);
    EXPECT_EQ(1, changed.size());
    EXPECT_EQ(0, clicks.size());
    ASSERT_EQ(1, book()->count());
    EXPECT_EQ("a", book()->address(0).id());
    EXPECT_EQ("Renamed", book()->address(0).description());
}

TEST_F(StartScreen, HoverLightsTheTileAndTheExitNeedsRights)
{
    ASSERT_TRUE(book()->add(startScreenLocal("a")));
    makeView();
    QConnectionListItemWidget* profile = tile(0);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(profile, &enter);
    EXPECT_TRUE(QTest::qWaitFor([profile] { return profile->buttonAlpha() == 1.0; }, 10000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(profile, &leave);
    EXPECT_TRUE(QTest::qWaitFor([profile] { return profile->buttonAlpha() == 0.0; }, 10000));

    // With the lock on and nobody logged in, the password is asked first:
    // cancelled, no question follows.
    m_admin.setEnabled(true);
    m_admin.logOut();
    ModalAnswerer<QMessageBox> boxes([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    ModalAnswerer<QAdminLoginDialog> password([](QAdminLoginDialog* dialog) { dialog->reject(); });
    m_view->exit();
    EXPECT_EQ(1, password.seen);
    EXPECT_EQ(0, boxes.seen);
}

TEST_F(StartScreen, TheExitButtonIsThereOnlyInAWindowFullScreenAtTheStart)
{
    QWidget full;
    full.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&full));
    QConnectionView inFull(&m_kov, QString(), nullptr, nullptr, QVariantHash(), &full);
    EXPECT_FALSE(inFull.findChild<QToolButton*>("connectExitButton")->isHidden());

    QWidget plain;
    plain.show();
    QConnectionView inPlain(&m_kov, QString(), nullptr, nullptr, QVariantHash(), &plain);
    plain.showFullScreen();
    EXPECT_TRUE(inPlain.findChild<QToolButton*>("connectExitButton")->isHidden());
}

TEST_F(StartScreen, TheAddTileReadsAtRestAndWhileHovered)
{
    // The tile's plus is the control's built-in icon.
    registerControlResources();
    QDir::setSearchPaths("icons", {":/icons"});
    QIconManager icons;
    m_kov.parts.iconManager = &icons;
    makeView(QSize(1200, 900));
    QConnectionListItemWidget* add = tile(0);
    ASSERT_TRUE(add && add->isAddItem());
    const QRect tileRect(add->mapTo(m_view.get(), QPoint(0, 0)), add->size());
    const QRect inner = tileRect.adjusted(5, 5, -5, -5);
    const QRect caption = inner.adjusted(115, 5, -15, -5);
    const QRect plus(tileRect.topLeft() + QPoint(30, 30), QSize(96, 96));

    for (const qreal hover : {0.0, 1.0}) {
        add->setButtonAlpha(hover);
        const QImage shot = m_view->grab().toImage();
        const std::string state = hover > 0 ? "hovered" : "at rest";
        EXPECT_GE(strongestContrast(shot, caption), 4.5) << "the caption reads " << state;
        EXPECT_GE(strongestContrast(shot, plus), 3.0) << "the plus shows " << state;
        saveTestImageOnFailure(shot, QString::fromStdString("add-tile-" + state));
    }
    m_view.reset();
    m_kov.parts.iconManager = nullptr;
}

TEST_F(StartScreen, ALargeBookMakesTilesOnlyForTheRowsInView)
{
    constexpr int profiles = 100000;
    startWithStoredBook(profiles);
    ASSERT_EQ(profiles, book()->count());
    makeView(QSize(1280, 800));
    ASSERT_EQ(profiles + 1, list()->count());
    ASSERT_NO_FATAL_FAILURE(checkTilesInView(profiles, false));
    EXPECT_EQ("p0", tile(0)->address().id());
    const auto allFadedIn = [this] {
        const QList<QConnectionListItemWidget*> tiles = list()->findChildren<QConnectionListItemWidget*>();
        return std::all_of(tiles.begin(), tiles.end(), [](QConnectionListItemWidget* t) { return t->alpha() == 1.0; });
    };
    ASSERT_SOON(allFadedIn(), 10000);

    // Scrolled through, by the bar and by the keys: the tiles follow the rows
    // in view and those scrolled out go. Rows are shown at once once the
    // first screen has faded in.
    QScrollBar* bar = list()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int value : {bar->maximum() / 2, bar->maximum() / 2 + 155, bar->maximum(), 0}) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        QTest::qWait(0);
        ASSERT_NO_FATAL_FAILURE(checkTilesInView(profiles, true));
    }
    // The first key takes the first row, the next ones move from there.
    QTest::keyClick(list(), Qt::Key_Right);
    ASSERT_EQ(0, list()->currentRow());
    QTest::keyClick(list(), Qt::Key_End);
    ASSERT_SOON(tile(profiles) && tile(profiles)->isVisible(), 10000);
    ASSERT_NO_FATAL_FAILURE(checkTilesInView(profiles, true));
    // A far tile connects its own profile.
    click(tile(profiles - 1), QPoint(50, 50), QPoint(50, 50));
    EXPECT_EQ(QStringLiteral("p%1").arg(profiles - 1), m_view->pendingAddress().id());
    QTest::keyClick(list(), Qt::Key_Home);
    ASSERT_SOON(tile(0) && tile(0)->isVisible(), 10000);
    ASSERT_NO_FATAL_FAILURE(checkTilesInView(profiles, true));
}

TEST_F(StartScreen, ATileScrolledOutWhileItsMenuIsOpenStaysUntilTheMenuCloses)
{
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(book()->add(startScreenLocal(QStringLiteral("p%1").arg(i))));
    makeView(QSize(1280, 800));
    QPointer<QConnectionListItemWidget> first = tile(0);
    ASSERT_FALSE(first.isNull());
    QScrollBar* bar = list()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The list scrolls the tile out of view under its open menu (as a
    // resize would), the loop runs on, then the entry is chosen.
    QTimer menuWatch;
    int ticks = 0;
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        if (++ticks == 1) {
            bar->setValue(bar->maximum());
            return;
        }
        if (ticks < 5)
            return;
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuWatch.start(20);
    ModalAnswerer<QConnectionEditWidget> editor([](QConnectionEditWidget* e) {
        EXPECT_EQ("Editing: Local p0", e->windowTitle());
        e->reject();
    });
    QTest::mousePress(first, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(1, editor.seen);
    ASSERT_FALSE(first.isNull());
    QTest::mouseRelease(first, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    // Out of view, it goes at the next scroll.
    bar->setValue(bar->maximum() - 1);
    EXPECT_SOON(first.isNull(), 10000);
    ASSERT_NO_FATAL_FAILURE(checkTilesInView(40, false));
}
