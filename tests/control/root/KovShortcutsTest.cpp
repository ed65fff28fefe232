// Keyboard shortcuts through the root: the manager it registers, keys sent
// through the application to its event filter, held keys with their
// auto-repeats in the shapes the window system sends them, keys that carry
// Shift or the keypad bit, text fields and completer lists, modal dialogs,
// the quick access list, input contexts, and the sets following a local
// profile's connection with their tables in that profile's settings.
#include "QKov.h"

#include "ActionFactoryInterface.h"
#include "KovRootFixture.h"
#include "ModalDriver.h"
#include "QActionShortcutManager.h"
#include "QActionShortcuts.h"
#include "QQuickAccessCompleter.h"
#include "QQuickAccessDialog.h"
#include "QQuickAccessManager.h"
#include "QuickAccessItemInterface.h"
#include "GlobalSettingsInterface.h"
#include "ShortcutKeyFilter.h"
#include "TestWait.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QDomElement>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <vector>

#include <gtest/gtest.h>

#include <memory>

namespace {

// "Probe.<name>hold" gives an action held by its key; others a plain one.
// Records the checked states and triggers in order.
class HoldFactory : public ActionFactoryInterface
{
public:
    bool hasFlags(int mask) override { return (1 & mask) == mask; }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        auto* action = new QAction(id, parent);
        if (id.endsWith("hold")) {
            action->setCheckable(true);
            action->setProperty("uncheckAfterRelease", true);
            QObject::connect(action, &QAction::toggled,
                             [this, id](bool on) { log << id + (on ? " on" : " off"); });
        } else {
            QObject::connect(action, &QAction::triggered, [this, id] { log << id; });
        }
        ++made;
        return action;
    }
    bool hasItems() override { return false; }
    void listItems(QDomNode&) override {}

    QStringList log;
    int made = 0;
};

// Counts the key events that reach the watched object after the application's
// filters.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(QObject* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++keys;
        return false;
    }
    int keys = 0;
};

// Sends a key through the application; true when it reached the target.
bool send(QObject* target, QEvent::Type type, int code, bool autoRepeat = false)
{
    KeyCounter counter(target);
    QKeyEvent event(type, code & ~Qt::KeyboardModifierMask, Qt::KeyboardModifiers(code & Qt::KeyboardModifierMask),
                    QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
    return counter.keys > 0;
}

class KovShortcutsTest : public KovRootTest
{
};

TEST_F(KovShortcutsTest, KeysReachTheSetsOfTheConnectedProfileThroughTheFilter)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    auto* manager = qobject_cast<QActionShortcutManager*>(kov.plugins()->object("ShortcutsKeyboard"));
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(kov.plugins(), manager->parent());
    auto* probe = new HoldFactory;
    ASSERT_TRUE(kov.actions()->registerAction("Probe", "", "", "", probe));
    auto* fallback = qobject_cast<QActionShortcuts*>(manager->shortcutsObject(InputContextDefault));
    auto* ptz = qobject_cast<QActionShortcuts*>(manager->shortcutsObject(InputContextPtz));
    ASSERT_NE(nullptr, fallback);
    ASSERT_NE(nullptr, ptz);
    EXPECT_FALSE(fallback->isActivated());

    QConnectionManager* connection = kov.connection();
    ASSERT_TRUE(connection->connect("site", "Site", QString(), 0, "op", "pw"));
    ASSERT_SOON(connection->isConnected(), 5000);
    ASSERT_TRUE(fallback->isActivated());
    EXPECT_EQ(26, fallback->shortcuts().size());
    EXPECT_TRUE(ptz->shortcuts().isEmpty());

    const int shiftF3 = Qt::ShiftModifier | Qt::Key_F3;
    fallback->setShortcut(Qt::Key_Left, "Probe.lefthold");
    fallback->setShortcut(Qt::Key_Up, "Probe.uphold");
    fallback->setShortcut(shiftF3, "Probe.save");

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(&window);
    layout->addWidget(line);
    window.show();

    // A held key: one press, swallowed repeats, one release.
    EXPECT_FALSE(send(&window, QEvent::KeyPress, Qt::Key_Left));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(send(&window, QEvent::KeyRelease, Qt::Key_Left, true));
        EXPECT_FALSE(send(&window, QEvent::KeyPress, Qt::Key_Left, true));
    }
    EXPECT_FALSE(send(&window, QEvent::KeyRelease, Qt::Key_Left));
    EXPECT_FALSE(send(&window, QEvent::KeyPress, shiftF3));
    EXPECT_FALSE(send(&window, QEvent::KeyRelease, shiftF3));
    EXPECT_EQ(QStringList({"Probe.lefthold on", "Probe.lefthold off", "Probe.save"}), probe->log);
    // Keys without a shortcut, and their repeats, go on to the window.
    EXPECT_TRUE(send(&window, QEvent::KeyPress, Qt::Key_A));
    EXPECT_TRUE(send(&window, QEvent::KeyPress, Qt::Key_A, true));
    // Typed into the text field, bound keys reach it and run nothing, also
    // when the field passes them on to its window.
    probe->log.clear();
    for (int code : {int(Qt::Key_Left), shiftF3}) {
        EXPECT_TRUE(send(line, QEvent::KeyPress, code));
        EXPECT_TRUE(send(line, QEvent::KeyRelease, code));
    }
    EXPECT_TRUE(probe->log.isEmpty()) << probe->log.join(", ").toStdString();
    // Keys from the window system come to the top-level window first and on
    // to its focus widget: typed into the field they stay text, elsewhere
    // they run their action once.
    ASSERT_NE(nullptr, window.windowHandle());
    line->setFocus();
    ASSERT_EQ(line, window.focusWidget());
    {
        KeyCounter atLine(line);
        send(window.windowHandle(), QEvent::KeyPress, Qt::Key_Left);
        send(window.windowHandle(), QEvent::KeyRelease, Qt::Key_Left);
        EXPECT_EQ(2, atLine.keys);
    }
    EXPECT_TRUE(probe->log.isEmpty()) << probe->log.join(", ").toStdString();
    line->clearFocus();
    send(window.windowHandle(), QEvent::KeyPress, shiftF3);
    send(window.windowHandle(), QEvent::KeyRelease, shiftF3);
    EXPECT_EQ(QStringList{"Probe.save"}, probe->log);
    probe->log.clear();

    // In the PTZ context its own binding wins; the default set still serves Up.
    ptz->setShortcut(Qt::Key_Left, "Probe.ptzhold");
    kov.input()->setContext(InputContextPtz);
    for (int code : {int(Qt::Key_Left), int(Qt::Key_Up)}) {
        EXPECT_FALSE(send(&window, QEvent::KeyPress, code));
        EXPECT_FALSE(send(&window, QEvent::KeyRelease, code));
    }
    // A release runs once no press of an auto-repeat pair follows it.
    ASSERT_EQ_SOON(QStringList({"Probe.ptzhold on", "Probe.ptzhold off", "Probe.uphold on", "Probe.uphold off"}),
                   probe->log, 5000);
    kov.input()->setContext(InputContextDefault);

    // What the default set stored, read by a fresh handle.
    {
        std::unique_ptr<GlobalSettingsInterface> group(kov.settings()->globalSettings("keyboardShortcuts"));
        std::unique_ptr<GlobalSettingsInterface> stored(group->child("default"));
        const QVariantHash actions = stored->value("actions").toHash();
        EXPECT_EQ(26, actions.size());
        EXPECT_EQ("Probe.lefthold", actions.value(QString::number(Qt::Key_Left)).toString());
        EXPECT_EQ(1, stored->value("modified").toInt());
    }

    // Disconnected, every key passes, repeats included, and nothing is made.
    ASSERT_TRUE(connection->disconnect());
    ASSERT_SOON(connection->state() == 0, 5000);
    EXPECT_FALSE(manager->hasShortcut(Qt::Key_Left));
    EXPECT_EQ(nullptr, fallback->action(Qt::Key_Left));
    probe->log.clear();
    EXPECT_TRUE(send(&window, QEvent::KeyPress, Qt::Key_Left));
    EXPECT_TRUE(send(&window, QEvent::KeyPress, Qt::Key_Left, true));
    EXPECT_TRUE(send(&window, QEvent::KeyRelease, Qt::Key_Left));
    EXPECT_TRUE(probe->log.isEmpty());

    // Connected again: the stored table is back, the first press makes the action anew.
    const int madeBefore = probe->made;
    ASSERT_TRUE(connection->connect("site", "Site", QString(), 0, "op", "pw"));
    ASSERT_SOON(connection->isConnected(), 5000);
    EXPECT_EQ("Probe.lefthold", fallback->actionId(Qt::Key_Left));
    EXPECT_FALSE(send(&window, QEvent::KeyPress, Qt::Key_Left));
    EXPECT_FALSE(send(&window, QEvent::KeyRelease, Qt::Key_Left));
    EXPECT_EQ(madeBefore + 1, probe->made);
    ASSERT_EQ_SOON(QStringList({"Probe.lefthold on", "Probe.lefthold off"}), probe->log, 5000);
    ASSERT_TRUE(connection->disconnect());
    ASSERT_SOON(connection->state() == 0, 5000);
}

// Sends a key as the window system would, with its native scan code and time
// stamp; true when it reached the target.
bool sendNative(QObject* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                unsigned long timestamp, quint32 scanCode = 0)
{
    KeyCounter counter(target);
    QKeyEvent event(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(target, &event);
    return counter.keys > 0;
}

// A list of `rows` entries for the quick access pop-up; records the rows it
// is asked to act on.
class ProbeRows : public QuickAccessItemInterface
{
public:
    explicit ProbeRows(int rows) : m_rows(rows) {}
    QString title() override { return QStringLiteral("Probe rows"); }
    QString id() override { return QStringLiteral("preset_recall"); }
    void fillItems(QDomNode& parent) override
    {
        for (int i = 0; i < m_rows; ++i) {
            QDomElement item = parent.ownerDocument().createElement("item");
            item.setAttribute("object", QString("row.%1").arg(i));
            item.setAttribute("text", QString("Row %1").arg(i));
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
};

// A root connected to a local profile, the probe registered as "Probe" and a
// shown window that keys are sent to.
class KovKeyRouteTest : public KovRootTest
{
protected:
    void SetUp() override
    {
        KovRootTest::SetUp();
        if (HasFatalFailure())
            return;
        m_kov = std::make_unique<QKov>(QCoreApplication::instance());
        ASSERT_NE(nullptr, m_kov->app());
        m_probe = new HoldFactory;
        ASSERT_TRUE(m_kov->actions()->registerAction("Probe", "", "", "", m_probe));
        auto* manager = qobject_cast<QActionShortcutManager*>(m_kov->plugins()->object("ShortcutsKeyboard"));
        ASSERT_NE(nullptr, manager);
        m_default = qobject_cast<QActionShortcuts*>(manager->shortcutsObject(InputContextDefault));
        ASSERT_TRUE(m_kov->connection()->connect("site", "Site", QString(), 0, "op", "pw"));
        ASSERT_SOON(m_kov->connection()->isConnected(), 5000);
        ASSERT_TRUE(m_default->isActivated());
        m_default->setShortcut(Qt::Key_Right, "Probe.righthold");
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    void TearDown() override
    {
        m_window.hide();
        if (m_kov && m_kov->connection()->isConnected()) {
            m_kov->connection()->disconnect();
            EXPECT_SOON(m_kov->connection()->state() == 0, 5000);
        }
        m_kov.reset();
        KovRootTest::TearDown();
    }

    std::unique_ptr<QKov> m_kov;
    HoldFactory* m_probe = nullptr;
    QActionShortcuts* m_default = nullptr;
    QWidget m_window;
};

TEST_F(KovKeyRouteTest, AHeldKeyStartsOnceAndStopsOnceWhateverShapeItsRepeatsTake)
{
    struct Step
    {
        QEvent::Type type;
        bool autoRepeat;
        unsigned long timestamp;
    };
    const QEvent::Type press = QEvent::KeyPress;
    const QEvent::Type release = QEvent::KeyRelease;
    // Between the first press (time 100) and the last release (time 300).
    const struct
    {
        const char* shape;
        std::vector<Step> repeats;
    } shapes[] = {
        {"pairs flagged as repeats", {{release, true, 200}, {press, true, 200}, {release, true, 233}, {press, true, 233}}},
        {"only the press flagged", {{release, false, 200}, {press, true, 200}, {release, false, 233}, {press, true, 233}}},
        {"nothing flagged, one time stamp per pair",
         {{release, false, 200}, {press, false, 200}, {release, false, 233}, {press, false, 233}}},
    };
    const QStringList started{"Probe.righthold on"};
    const QStringList stopped{"Probe.righthold on", "Probe.righthold off"};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        m_probe->log.clear();
        EXPECT_FALSE(sendNative(&m_window, press, Qt::Key_Right, Qt::NoModifier, false, 100));
        for (const Step& step : shape.repeats)
            EXPECT_FALSE(sendNative(&m_window, step.type, Qt::Key_Right, Qt::NoModifier, step.autoRepeat, step.timestamp))
                << "a repeat is swallowed";
        // Well past the moment a release waits for its pair: the key is still down.
        QTest::qWait(ShortcutKeyFilter::RepeatPairMs * 4);
        EXPECT_EQ(started, m_probe->log);
        EXPECT_FALSE(sendNative(&m_window, release, Qt::Key_Right, Qt::NoModifier, false, 300));
        ASSERT_EQ_SOON(stopped, m_probe->log, 5000);
    }

    // Let go and pressed again, however quickly, the key runs twice.
    m_probe->log.clear();
    sendNative(&m_window, press, Qt::Key_Right, Qt::NoModifier, false, 400);
    sendNative(&m_window, release, Qt::Key_Right, Qt::NoModifier, false, 410);
    sendNative(&m_window, press, Qt::Key_Right, Qt::NoModifier, false, 420);
    sendNative(&m_window, release, Qt::Key_Right, Qt::NoModifier, false, 430);
    ASSERT_EQ_SOON(stopped + stopped, m_probe->log, 5000);
}

TEST_F(KovKeyRouteTest, PlusAndMinusRunFromShiftedAndKeypadKeysWhileShiftedLettersAndFunctionKeysKeepTheirOwn)
{
    m_default->setShortcut(Qt::Key_Plus, "Probe.plushold");
    m_default->setShortcut(Qt::Key_Minus, "Probe.minushold");
    m_default->setShortcut(Qt::Key_F11, "Probe.f11");
    m_default->setShortcut(Qt::Key_K, "Probe.k");
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* id;
    } clicks[] = {
        {Qt::Key_Plus, Qt::ShiftModifier, "Probe.plushold"},
        {Qt::Key_Plus, Qt::KeypadModifier, "Probe.plushold"},
        {Qt::Key_Minus, Qt::KeypadModifier, "Probe.minushold"},
        {Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier, "Probe.plushold"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.id);
        m_probe->log.clear();
        QTest::keyClick(&m_window, c.key, c.modifiers);
        const QString id = QString::fromLatin1(c.id);
        ASSERT_EQ_SOON(QStringList({id + " on", id + " off"}), m_probe->log, 5000);
    }

    // Shift let go before the key: the same key comes back as "=", or as
    // "+" without Shift; the release ends what the press started.
    m_probe->log.clear();
    EXPECT_FALSE(sendNative(&m_window, QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, false, 100, 21));
    EXPECT_FALSE(sendNative(&m_window, QEvent::KeyRelease, Qt::Key_Equal, Qt::NoModifier, false, 110, 21));
    ASSERT_EQ_SOON(QStringList({"Probe.plushold on", "Probe.plushold off"}), m_probe->log, 5000);
    m_probe->log.clear();
    QTest::keyPress(&m_window, Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyRelease(&m_window, Qt::Key_Plus, Qt::NoModifier);
    ASSERT_EQ_SOON(QStringList({"Probe.plushold on", "Probe.plushold off"}), m_probe->log, 5000);

    // Shift+F11 and Shift+K are keys of their own, which nothing binds.
    m_probe->log.clear();
    for (Qt::Key key : {Qt::Key_F11, Qt::Key_K}) {
        EXPECT_TRUE(sendNative(&m_window, QEvent::KeyPress, key, Qt::ShiftModifier, false, 0)) << key;
        EXPECT_TRUE(sendNative(&m_window, QEvent::KeyRelease, key, Qt::ShiftModifier, false, 0)) << key;
    }
    QTest::keyClick(&m_window, Qt::Key_F11);
    EXPECT_EQ(QStringList{"Probe.f11"}, m_probe->log);
}

TEST_F(KovKeyRouteTest, AModalDialogKeepsItsKeysAndAKeyHeldBeforeItStillEndsThere)
{
    m_default->setShortcut(Qt::Key_F3, "Probe.f3");
    EXPECT_FALSE(sendNative(&m_window, QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, false, 100));
    QDialog dialog;
    auto* list = new QListWidget(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    bool pressReached = false;
    bool repeatReached = false;
    ModalDriver<QDialog> driver([&](QDialog* shown) {
        pressReached = sendNative(list, QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, false, 200);
        sendNative(list, QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier, false, 210);
        repeatReached = sendNative(list, QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, true, 220);
        sendNative(list, QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier, false, 230);
        sendNative(list, QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, false, 240);
        shown->accept();
    });
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    EXPECT_EQ(1, driver.seen);
    EXPECT_TRUE(pressReached) << "the dialog's list gets the key";
    EXPECT_TRUE(repeatReached);
    ASSERT_EQ_SOON(QStringList({"Probe.righthold on", "Probe.righthold off"}), m_probe->log, 5000);

    // Closed, the key runs its shortcut again.
    EXPECT_FALSE(sendNative(&m_window, QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, false, 300));
    EXPECT_EQ(QStringList({"Probe.righthold on", "Probe.righthold off", "Probe.f3"}), m_probe->log);
}

TEST_F(KovKeyRouteTest, KeysTypedWhileACompletersListIsOpenStayText)
{
    m_default->setShortcut(Qt::Key_Minus, "Probe.minushold");
    auto* layout = new QVBoxLayout(&m_window);
    auto* line = new QLineEdit(&m_window);
    layout->addWidget(line);
    auto* completer = new QCompleter(QStringList{"north-gate", "north-yard"}, line);
    line->setCompleter(completer);
    QApplication::setActiveWindow(&m_window);
    line->setFocus();
    QTest::keyClicks(line, "north");
    ASSERT_SOON(completer->popup()->isVisible(), 5000);
    // The list has the keyboard and hands typed keys on to the field.
    QTest::keyClick(completer->popup(), Qt::Key_Minus);
    EXPECT_EQ("north-", line->text());
    QTest::qWait(ShortcutKeyFilter::RepeatPairMs * 4);
    EXPECT_TRUE(m_probe->log.isEmpty()) << m_probe->log.join(", ").toStdString();
    completer->popup()->hide();
}

TEST_F(KovKeyRouteTest, ALetterTypedInTheQuickAccessListAppliesTheRowAndRunsItsShortcut)
{
    m_default->setShortcut(Qt::Key_L, "Probe.l");
    ASSERT_TRUE(m_kov->windows()->addWindow("keysWindow", {}, &m_window));
    m_kov->windows()->setCurrent("keysWindow");
    auto* quick = qobject_cast<QQuickAccessManager*>(m_kov->plugins()->object("QuickAccessManager"));
    ASSERT_NE(nullptr, quick);
    auto* rows = new ProbeRows(3);
    ASSERT_TRUE(quick->registerItem("probeRows", rows));
    quick->edit("probeRows");
    QQuickAccessDialog* dialog = quick->dialog();
    ASSERT_NE(nullptr, dialog);
    QAbstractItemView* list = dialog->completer()->popup();
    ASSERT_SOON(list->isVisible(), 5000);
    QTest::keyClick(list, Qt::Key_2);
    QTest::keyClick(list, Qt::Key_L);
    EXPECT_EQ(QList<int>{1}, rows->invoked);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QStringList{"Probe.l"}, m_probe->log);
    m_kov->windows()->removeWindow("keysWindow");
}

} // namespace
