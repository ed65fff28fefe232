// The quick access manager and its pop-up, driven by keys and the mouse: the
// registry, the stored delay, choosing rows by Enter (also while the pop-up is
// not the active window, and with its list closed), by the timer and by a
// key that is no digit (which then reaches the current window), and the
// pop-up's place, kept across managers and pulled back onto the screen.
#include "LocalSettingsInterface.h"
#include "QQuickAccessCompleter.h"
#include "QQuickAccessDialog.h"
#include "QQuickAccessManager.h"
#include "QSettingsManager.h"
#include "QWindowManager.h"
#include "QuickAccessItemInterface.h"
#include "TestKov.h"
#include "TestWait.h"
#include "TextInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDomElement>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A list of `rows` entries "Entry 0" ...; records every row it is asked to
// act on.
class RowList : public QuickAccessItemInterface
{
public:
    explicit RowList(int rows, QPointer<QObject>* alive = nullptr) : m_rows(rows), m_alive(alive) {}
    ~RowList() override
    {
        if (m_alive)
            m_alive->clear();
    }
    QString title() override { return QStringLiteral("Row list"); }
    QString id() override { return QStringLiteral("preset_recall"); }
    void fillItems(QDomNode& parent) override
    {
        for (int i = 0; i < m_rows; ++i) {
            QDomElement item = parent.ownerDocument().createElement("item");
            item.setAttribute("object", QString("row.%1").arg(i));
            item.setAttribute("text", QString("Entry %1").arg(i));
            item.setAttribute("icon", "preset_recall");
            parent.appendChild(item);
        }
    }
    bool invoke(int index) override
    {
        invoked << index;
        return index >= 0 && index < m_rows;
    }
    QList<int> invoked;

private:
    int m_rows;
    QPointer<QObject>* m_alive;
};

// Counts the key presses that reach it.
class KeyTarget : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

class QuickAccessDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings.setSettingsPath(m_dir.path());
        m_kov.parts.settingsManager = &m_settings;
        m_kov.parts.settings = &m_settings;
        m_kov.parts.windowManager = &m_windows;
        m_kov.parts.windows = &m_windows;
    }

    std::unique_ptr<QQuickAccessManager> makeManager()
    {
        auto manager = std::make_unique<QQuickAccessManager>(nullptr, &m_kov);
        manager->init();
        return manager;
    }

    QVariant stored(const QString& key)
    {
        std::unique_ptr<LocalSettingsInterface> group(m_settings.localSettings("quickAccessDialog"));
        return group->value(key);
    }

    // Opens the pop-up on the key and waits until its list shows.
    void open(QQuickAccessManager& manager, const QString& key)
    {
        manager.edit(key);
        QQuickAccessDialog* dialog = manager.dialog();
        ASSERT_TRUE(dialog->isOpen());
        ASSERT_SOON(dialog->completer()->popup()->isVisible(), 10000);
        // Xvfb has no window manager to activate the new window.
        QApplication::setActiveWindow(dialog);
        dialog->lineEdit()->setFocus();
        ASSERT_SOON(dialog->lineEdit()->hasFocus(), 10000);
    }

    // Types into the list, which has the keyboard while it shows.
    static void type(QQuickAccessDialog* dialog, Qt::Key key, const QString& text = QString())
    {
        QWidget* target = dialog->completer()->popup()->isVisible() ? dialog->completer()->popup()
                                                                     : static_cast<QWidget*>(dialog->lineEdit());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }

    QTemporaryDir m_dir;
    QSettingsManager m_settings;
    TestKov m_kov;
    QWindowManager m_windows{&m_kov, nullptr};
};

} // namespace

TEST_F(QuickAccessDialogTest, RegistryEditsOnlyKnownKeysAndOwnsItsLists)
{
    QPointer<QObject> alive(new QObject);
    std::unique_ptr<QObject> marker(alive.data());
    auto manager = std::make_unique<QQuickAccessManager>(nullptr, &m_kov);
    auto* list = new RowList(3, &alive);
    EXPECT_FALSE(manager->registerItem("null", nullptr));
    EXPECT_TRUE(manager->registerItem("rows", list));
    auto* other = new RowList(1);
    EXPECT_FALSE(manager->registerItem("rows", other));
    delete other;
    EXPECT_EQ(QStringList({"rows"}), manager->itemIds());
    EXPECT_EQ(list, manager->item("rows"));
    EXPECT_EQ(nullptr, manager->item("missing"));
    EXPECT_EQ(nullptr, manager->dialog());
    EXPECT_EQ(5000, manager->delay());

    QSignalSpy edits(manager.get(), &QQuickAccessManager::startEdit);
    manager->edit("missing");
    manager->edit("rows");
    ASSERT_EQ(1, edits.size());
    EXPECT_EQ("rows", edits.at(0).at(0).toString());

    QuickAccessManagerInterface* table = manager.get();
    EXPECT_EQ(table, manager->qt_metacast("com.ordex.Kov.QuickAccessManagerInterface/1.0"));
    EXPECT_EQ(table, manager->qt_metacast("QuickAccessManagerInterface"));
    manager.reset();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(QuickAccessDialogTest, DelayIsStoredLocallyAndAStoredZeroMeansTheDefault)
{
    auto manager = makeManager();
    EXPECT_EQ(5000, manager->delay());
    QSignalSpy changes(manager.get(), &QQuickAccessManager::delayChanged);
    manager->setDelay(2000);
    ASSERT_EQ(1, changes.size());
    EXPECT_EQ(2000, changes.at(0).at(0).toInt());
    EXPECT_EQ(2000, stored("delay").toInt());

    auto again = std::make_unique<QQuickAccessManager>(nullptr, &m_kov);
    QSignalSpy loaded(again.get(), &QQuickAccessManager::delayChanged);
    again->init();
    EXPECT_EQ(2000, again->delay());
    EXPECT_EQ(1, loaded.size());

    again->setDelay(0);
    auto zero = makeManager();
    EXPECT_EQ(5000, zero->delay());
}

TEST_F(QuickAccessDialogTest, PopUpShowsTheNumberedRowsAndEnterAppliesTheTypedOne)
{
    auto manager = makeManager();
    auto* list = new RowList(12);
    ASSERT_TRUE(manager->registerItem("rows", list));
    QQuickAccessDialog* dialog = manager->dialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("quickAccessDialog", dialog->objectName());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);

    open(*manager, "rows");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ("Row list", dialog->findChild<QLabel*>("quickAccessDialogInfo")->text());
    QAbstractItemModel* rows = dialog->completer()->model();
    ASSERT_EQ(12, rows->rowCount());
    EXPECT_EQ("1. Entry 0", rows->index(0, 0).data().toString());
    EXPECT_EQ("12. Entry 11", rows->index(11, 0).data().toString());
    EXPECT_EQ("quickAccessDialogCompleterPopup", dialog->completer()->popup()->objectName());

    // Only digits go into the field; neither the field nor the list takes
    // part in keyboard shortcuts.
    EXPECT_TRUE(isTextInput(dialog));
    EXPECT_TRUE(isTextInput(dialog->completer()->popup()));
    type(dialog, Qt::Key_2, "2");
    EXPECT_EQ("2", dialog->lineEdit()->text());
    type(dialog, Qt::Key_Return);
    EXPECT_EQ(QList<int>({1}), list->invoked);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isOpen());

    // Two digits pick the row of that number.
    open(*manager, "rows");
    EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());
    type(dialog, Qt::Key_1, "1");
    type(dialog, Qt::Key_1, "1");
    type(dialog, Qt::Key_Enter);
    EXPECT_EQ(QList<int>({1, 10}), list->invoked);

    // Nothing typed: applying hides the pop-up and acts on nothing.
    open(*manager, "rows");
    dialog->chooseCurrentElement();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QList<int>({1, 10}), list->invoked);
}

TEST_F(QuickAccessDialogTest, EnterAppliesTheTypedRowAtOnceAlsoBeforeThePopUpIsActive)
{
    // The operator's main window has the focus, as when the quick access
    // key was pressed; the window system has not made the pop-up active yet.
    KeyTarget window;
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    window.setFocus();
    auto manager = makeManager();
    auto* list = new RowList(10);
    ASSERT_TRUE(manager->registerItem("rows", list));
    manager->edit("rows");
    QQuickAccessDialog* dialog = manager->dialog();
    QAbstractItemView* rows = dialog->completer()->popup();
    ASSERT_SOON(rows->isVisible(), 10000);
    QApplication::setActiveWindow(&window);

    // Keys go where the window system sends them: to the open list.
    QWidget* nowhere = nullptr;
    QTest::keyClick(nowhere, Qt::Key_3);
    EXPECT_EQ("3", dialog->lineEdit()->text());
    EXPECT_TRUE(rows->isVisible()) << "the list stays open while typing";
    QTest::keyClick(nowhere, Qt::Key_Return);
    EXPECT_EQ(QList<int>({2}), list->invoked);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(window.keys.isEmpty());

    // With the list closed, Enter in the number field applies the row.
    open(*manager, "rows");
    type(dialog, Qt::Key_4, "4");
    rows->hide();
    QTest::keyClick(dialog->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(QList<int>({2, 3}), list->invoked);
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(QuickAccessDialogTest, TheTimerAppliesTheRowAfterTheDelay)
{
    auto manager = makeManager();
    auto* list = new RowList(10);
    ASSERT_TRUE(manager->registerItem("rows", list));
    manager->setDelay(300);
    open(*manager, "rows");
    QQuickAccessDialog* dialog = manager->dialog();
    type(dialog, Qt::Key_3, "3");
    EXPECT_TRUE(list->invoked.isEmpty());
    ASSERT_EQ_SOON(QList<int>({2}), list->invoked, 10000);
    EXPECT_FALSE(dialog->isVisible());

    // A new edit while open applies the pending choice first.
    open(*manager, "rows");
    type(dialog, Qt::Key_5, "5");
    manager->edit("rows");
    EXPECT_EQ(QList<int>({2, 4}), list->invoked);
    EXPECT_TRUE(dialog->isOpen());
    dialog->chooseCurrentElement();
}

TEST_F(QuickAccessDialogTest, ALetterAppliesTheRowAndThenReachesTheCurrentWindow)
{
    KeyTarget window;
    ASSERT_TRUE(m_windows.addWindow("window1", {}, &window));
    m_windows.setCurrent("window1");
    auto manager = makeManager();
    auto* list = new RowList(4);
    ASSERT_TRUE(manager->registerItem("rows", list));
    open(*manager, "rows");
    QQuickAccessDialog* dialog = manager->dialog();
    type(dialog, Qt::Key_4, "4");
    type(dialog, Qt::Key_L, "l");
    EXPECT_EQ(QList<int>({3}), list->invoked);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QList<int>({Qt::Key_L}), window.keys);
}

TEST_F(QuickAccessDialogTest, ADraggedPopUpKeepsItsPlaceOnScreen)
{
    auto manager = makeManager();
    ASSERT_TRUE(manager->registerItem("rows", new RowList(2)));
    open(*manager, "rows");
    QQuickAccessDialog* dialog = manager->dialog();
    const QPoint start = dialog->frameGeometry().topLeft();
    const QPoint grip(5, 5);
    const QPoint target = start + QPoint(120, 80);
    {
        QMouseEvent press(QEvent::MouseButtonPress, grip, dialog->mapToGlobal(grip), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &press);
        QMouseEvent move(QEvent::MouseMove, grip, target + grip, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, grip, target + grip, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &release);
    }
    EXPECT_EQ(target, dialog->pos());
    // Written once the pop-up has rested for a moment.
    EXPECT_FALSE(stored("position").isValid());
    ASSERT_SOON(stored("position").isValid(), 10000);
    EXPECT_EQ(dialog->frameGeometry().topLeft(), stored("position").toPoint());
    dialog->chooseCurrentElement();

    // A new manager opens the pop-up there.
    manager.reset();
    auto again = makeManager();
    ASSERT_TRUE(again->registerItem("rows", new RowList(2)));
    open(*again, "rows");
    EXPECT_EQ(stored("position").toPoint(), again->dialog()->pos());
    again->dialog()->chooseCurrentElement();
    again.reset();

    // A place off the screen is pulled back onto it.
    {
        std::unique_ptr<LocalSettingsInterface> group(m_settings.localSettings("quickAccessDialog"));
        group->setValue("position", QPoint(100000, 100000));
    }
    auto far = makeManager();
    ASSERT_TRUE(far->registerItem("rows", new RowList(2)));
    open(*far, "rows");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(far->dialog()->frameGeometry())) << far->dialog()->frameGeometry().x();
    far->dialog()->chooseCurrentElement();
}
