// Keyboard shortcuts through the root: the manager it registers, keys sent
// through the application to its event filter, held keys with their
// auto-repeats, text fields, input contexts, and the sets following a local
// profile's connection with their tables in that profile's settings.
#include "QKov.h"

#include "ActionFactoryInterface.h"
#include "KovRootFixture.h"
#include "QActionShortcutManager.h"
#include "QActionShortcuts.h"
#include "GlobalSettingsInterface.h"
#include "TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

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
    EXPECT_EQ(QStringList({"Probe.ptzhold on", "Probe.ptzhold off", "Probe.uphold on", "Probe.uphold off"}),
              probe->log);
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
    EXPECT_EQ(QStringList({"Probe.lefthold on", "Probe.lefthold off"}), probe->log);
    ASSERT_TRUE(connection->disconnect());
    ASSERT_SOON(connection->state() == 0, 5000);
}

} // namespace
