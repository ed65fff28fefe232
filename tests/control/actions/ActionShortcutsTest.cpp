// The keyboard shortcut sets and their manager: dispatch per input context,
// held, toggled and plain actions, disabled actions, keys found without
// their keypad bit or Shift, activation with the connection, the built-in
// keys, moving keys between actions, and what is written to the server's
// settings.
#include "GlobalSettingsInterface.h"
#include "QActionShortcutManager.h"
#include "QActionShortcuts.h"
#include "ShortcutRig.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Folds the Shift bit and the F1 key code into one int, the form every set here uses for a key; it
// is the sampled built-in key for saving preset 0.
constexpr int ShiftF1 = Qt::ShiftModifier | Qt::Key_F1;

// Lets the actions a set gave up go.
void flushDeletes()
{
    // Objects handed to deleteLater die only when their DeferredDelete event is delivered, and a
    // null receiver delivers these events for every object, so the QPointer checks later in the
    // move test see the deletions without an event loop running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lookup tries the set of the current input context first and then the default set, never the
// other way round, and hasShortcut, keyPressed and keyReleased must all agree on whether a key is
// handled.
TEST(ActionShortcutsTest, DispatchFollowsTheContextThenTheDefaultSet)
{
    ShortcutRig rig;
    ProbeActionFactory* probe = rig.addProbe(QStringLiteral("Probe"));
    // Connecting activates the sets; before it, a set handles no key, as the test without a server
    // shows.
    rig.connectServer();
    QActionShortcuts* fallback = rig.set(InputContextDefault);
    QActionShortcuts* ptz = rig.set(InputContextPtz);
    // Left is bound in both sets, Up only in the default one, X only in ptz.
    fallback->setShortcut(Qt::Key_Left, QStringLiteral("Probe.default_left_hold"));
    ptz->setShortcut(Qt::Key_Left, QStringLiteral("Probe.ptz_left_hold"));
    fallback->setShortcut(Qt::Key_Up, QStringLiteral("Probe.up_toggle"));
    ptz->setShortcut(Qt::Key_X, QStringLiteral("Probe.x"));

    // View binds nothing itself, so its Left falls back to the default set's binding; the unnamed
    // context 7 reaches the default set's Up the same way; X in the default context stays
    // unhandled because the ptz set is never consulted there; B is bound in no set.
    const struct
    {
        InputContext context;
        int key;
        bool handled;
        const char* made; // the id whose action handled the key
    } cases[] = {
        {InputContextPtz, Qt::Key_Left, true, "Probe.ptz_left_hold"},
        {InputContextPtz, Qt::Key_Up, true, "Probe.up_toggle"},
        {InputContextPtz, Qt::Key_X, true, "Probe.x"},
        {InputContextDefault, Qt::Key_Left, true, "Probe.default_left_hold"},
        {InputContextDefault, Qt::Key_X, false, ""},
        {InputContextView, Qt::Key_Left, true, "Probe.default_left_hold"},
        {InputContextPtz, Qt::Key_B, false, ""},
        {InputContext(7), Qt::Key_Up, true, "Probe.up_toggle"},
    };
    for (const auto& c : cases) {
        rig.input.setContext(c.context);
        ASSERT_EQ(c.context, rig.manager->currentContext()) << "the manager follows the input context";
        // Cleared per case so that only the actions made during this case are checked.
        probe->made.clear();
        EXPECT_EQ(c.handled, rig.manager->hasShortcut(c.key)) << c.context << " " << c.key;
        EXPECT_EQ(c.handled, rig.manager->keyPressed(c.key)) << c.context << " " << c.key;
        EXPECT_EQ(c.handled, rig.manager->keyReleased(c.key)) << c.context << " " << c.key;
        // An empty expected id becomes an empty list, not a list holding one empty string, so
        // unhandled cases expect nothing to be made.
        const QStringList made = QString::fromLatin1(c.made).isEmpty() ? QStringList() : QStringList{c.made};
        // Each action is made once, on its key's first use.
        EXPECT_TRUE(probe->made.isEmpty() || probe->made == made) << c.context << " " << c.key;
    }
    // The ptz set never asked the default set for Left, and vice versa.
    EXPECT_NE(nullptr, ptz->action(Qt::Key_Left));
    EXPECT_NE(nullptr, fallback->action(Qt::Key_Left));
    // The default set returns no action for a key it does not bind, even though the ptz set made
    // one for X.
    EXPECT_EQ(nullptr, fallback->action(Qt::Key_X));

    // Disabled, nothing is handled and nothing is known; the tables stay.
    rig.manager->setEnabled(false);
    EXPECT_FALSE(rig.manager->hasShortcut(Qt::Key_Up));
    EXPECT_FALSE(rig.manager->keyPressed(Qt::Key_Up));
    rig.manager->setEnabled(true);
    // Re-enabling restores handling without any key having to be bound again.
    EXPECT_TRUE(rig.manager->keyPressed(Qt::Key_Up));
    // Asking for the set of a context returns null, whereas dispatch in context 7 above still
    // reached the default set, so the fallback belongs to key handling only.
    EXPECT_EQ(nullptr, rig.manager->shortcuts(InputContext(5)));
    EXPECT_EQ(nullptr, rig.manager->shortcutsObject(InputContext(-1)));
    // shortcuts() returns the interface type, so the ptz set is converted to it before the
    // pointers are compared.
    EXPECT_EQ(static_cast<ActionShortcutsInterface*>(ptz), rig.manager->shortcuts(InputContextPtz));
}

// Traced: key 1 checks on press and unchecks on release; key 2 checks on its first press, stays
// checked on release and unchecks on the next press; key 3 counts one trigger per press and none
// per release, reaching 2 after its second press.
TEST(ActionShortcutsTest, HeldToggledAndPlainActionsFollowPressAndRelease)
{
    ShortcutRig rig;
    ProbeActionFactory* probe = rig.addProbe(QStringLiteral("Probe"));
    rig.connectServer();
    QActionShortcuts* set = rig.set(InputContextDefault);
    set->setShortcut(Qt::Key_1, QStringLiteral("Probe.hold"));
    set->setShortcut(Qt::Key_2, QStringLiteral("Probe.toggle"));
    set->setShortcut(Qt::Key_3, QStringLiteral("Probe.plain"));

    // (key, press or release, checked afterwards, triggers of the id afterwards)
    const struct
    {
        int key;
        bool press;
        bool checked;
        int triggers;
    } steps[] = {
        {Qt::Key_1, true, true, 0},  {Qt::Key_1, false, false, 0}, {Qt::Key_2, true, true, 0},
        {Qt::Key_2, false, true, 0}, {Qt::Key_2, true, false, 0},  {Qt::Key_2, false, false, 0},
        {Qt::Key_3, true, false, 1}, {Qt::Key_3, false, false, 1}, {Qt::Key_3, true, false, 2},
    };
    for (const auto& s : steps) {
        const bool handled = s.press ? set->keyPressed(s.key) : set->keyReleased(s.key);
        EXPECT_TRUE(handled) << s.key << s.press << ": a release counts as handled as well";
        // The action is made on the key's first press, so it exists after every step, including
        // the first release.
        QAction* action = set->action(s.key);
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(s.checked, action->isChecked()) << s.key << s.press;
        // triggers.value gives 0 for an id never counted, which is what the held and toggled ids
        // must show.
        EXPECT_EQ(s.triggers, probe->triggers.value(set->actionId(s.key))) << s.key << s.press;
    }
}

// When an action cannot be made, the key is still bound but is neither pressed nor released, so
// the key goes on to other handlers.
TEST(ActionShortcutsTest, AnActionTheRegistryDoesNotMakeLeavesTheKeyUnhandled)
{
    ShortcutRig rig;
    ProbeActionFactory* probe = rig.addProbe(QStringLiteral("Probe"));
    // Ids in refused are declined by the probe, and Nope.x has no factory registered at all.
    probe->refused << QStringLiteral("Probe.later");
    rig.connectServer();
    QActionShortcuts* set = rig.set(InputContextDefault);
    set->setShortcut(Qt::Key_9, QStringLiteral("Probe.later"));
    set->setShortcut(Qt::Key_8, QStringLiteral("Nope.x"));
    for (int key : {Qt::Key_9, Qt::Key_8}) {
        EXPECT_TRUE(set->hasShortcut(key));
        EXPECT_FALSE(set->keyPressed(key));
        EXPECT_FALSE(set->keyReleased(key));
        EXPECT_EQ(nullptr, set->action(key));
    }
    // The next press asks the registry again.
    probe->refused.clear();
    // A failed creation is not remembered: once the probe stops refusing, the next press makes the
    // action and handles the key.
    EXPECT_TRUE(set->keyPressed(Qt::Key_9));
    EXPECT_NE(nullptr, set->action(Qt::Key_9));
}

// Binding F1 to PtzMove.up frees Up, which held that id, and takes F1 away from
// PtzPreset.recall.0, so both ids change keys in a single change.
TEST(ActionShortcutsTest, AKeyMovesToItsNewActionAndTakesAlongWhatWasMade)
{
    ShortcutRig rig;
    rig.addProbe(QStringLiteral("PtzMove"));
    rig.addProbe(QStringLiteral("PtzPreset"));
    rig.connectServer();
    QActionShortcuts* set = rig.set(InputContextDefault);
    ASSERT_EQ(QStringLiteral("PtzPreset.recall.0"), set->actionId(Qt::Key_F1));
    ASSERT_EQ(int(Qt::Key_Up), set->shortcut(QStringLiteral("PtzMove.up")));
    // Pressing makes both actions first, so the test can see what happens to actions made before
    // the move.
    ASSERT_TRUE(set->keyPressed(Qt::Key_F1));
    ASSERT_TRUE(set->keyPressed(Qt::Key_Up));
    // QPointer becomes null once its action is deleted, which is how the checks below see that
    // neither made action survives the move.
    QPointer<QAction> madeForF1 = set->action(Qt::Key_F1);
    QPointer<QAction> madeForUp = set->action(Qt::Key_Up);
    QSignalSpy changed(set, &QActionShortcuts::shortcutsChanged);

    set->setShortcut(Qt::Key_F1, QStringLiteral("PtzMove.up"));
    flushDeletes();
    EXPECT_EQ(QStringLiteral("PtzMove.up"), set->actionId(Qt::Key_F1));
    EXPECT_EQ(int(Qt::Key_F1), set->shortcut(QStringLiteral("PtzMove.up")));
    // shortcut() returns 0 for an id without a key.
    EXPECT_EQ(0, set->shortcut(QStringLiteral("PtzPreset.recall.0")));
    EXPECT_FALSE(set->hasShortcut(Qt::Key_Up));
    EXPECT_EQ(QString(), set->actionId(Qt::Key_Up));
    EXPECT_TRUE(madeForF1.isNull());
    EXPECT_TRUE(madeForUp.isNull());
    // The whole move is reported once, not once per key or id it touches.
    EXPECT_EQ(1, changed.count());
    // 26 built-in keys minus the freed Up leaves 25.
    EXPECT_EQ(25, set->shortcuts().size());
    // Key and id tables stay inverse to each other.
    for (int key : set->shortcuts())
        EXPECT_EQ(key, set->shortcut(set->actionId(key))) << key;

    // The stored table holds exactly the keys in memory, and is marked.
    QVariantHash expected;
    // Keys are stored as decimal strings, so F1 (0x01000030) is stored under "16777264".
    for (int key : set->shortcuts())
        expected.insert(QString::number(key), set->actionId(key));
    EXPECT_EQ(expected, rig.storedActions("default"));
    // Any change marks the stored table with modified set to 1.
    EXPECT_EQ(1, rig.storedModified("default").toInt());

    // A key without a shortcut still saves and reports.
    set->removeShortcut(Qt::Key_B);
    // Removing B, which has no shortcut, still counts as a change, taking the count from 1 to 2.
    EXPECT_EQ(2, changed.count());
}

TEST(ActionShortcutsTest, FirstConnectionGivesTheDefaultSetTheBuiltInKeysWithoutWriting)
{
    ShortcutRig rig;
    rig.connectServer();
    QActionShortcuts* set = rig.set(InputContextDefault);
    const struct
    {
        int key;
        const char* id;
    } samples[] = {{Qt::Key_Left, "PtzMove.left"},      {Qt::Key_Right, "PtzMove.right"},
                   {Qt::Key_Down, "PtzMove.down"},      {0x2B, "PtzZoom.zoom_in"},
                   {0x2D, "PtzZoom.zoom_out"},          {Qt::Key_F10, "PtzPreset.recall.9"},
                   {ShiftF1, "PtzPreset.save.0"},       {0x03000039, "PtzPreset.save.9"}};
    // 4 arrow keys, 2 zoom keys, 10 recall keys and 10 save keys give 26 built-in keys.
    EXPECT_EQ(26, set->shortcuts().size());
    for (const auto& s : samples)
        EXPECT_EQ(QString::fromLatin1(s.id), set->actionId(s.key)) << s.key;
    // Only the default set receives built-in keys.
    for (InputContext context : {InputContextPtz, InputContextView, InputContextZoom, InputContextText})
        EXPECT_TRUE(rig.set(context)->shortcuts().isEmpty()) << context;
    // Built-in keys live in memory only; nothing is written until a change, so each group has
    // neither a table nor a modified value.
    for (const char* id : {"default", "ptz", "view", "zoom", "text"}) {
        EXPECT_TRUE(rig.storedActions(id).isEmpty()) << id;
        EXPECT_FALSE(rig.storedModified(id).isValid()) << id;
    }
}

TEST(ActionShortcutsTest, StoredTablesComeBackAndAnEmptiedDefaultStaysEmpty)
{
    ShortcutRig rig;
    rig.addProbe(QStringLiteral("Probe"));
    rig.connectServer();
    QActionShortcuts* fallback = rig.set(InputContextDefault);
    QActionShortcuts* zoom = rig.set(InputContextZoom);
    zoom->setShortcut(Qt::ControlModifier | Qt::Key_Z, QStringLiteral("Probe.zoom"));
    // Removing every key leaves the default set empty.
    for (int key : fallback->shortcuts())
        fallback->removeShortcut(key);
    // An empty table is still written and marked with modified 1; the fresh start below relies on
    // this to keep the default set empty instead of filling it with the 26 built-in keys again.
    EXPECT_TRUE(rig.storedActions("default").isEmpty());
    EXPECT_EQ(1, rig.storedModified("default").toInt());
    ASSERT_TRUE(zoom->keyPressed(Qt::ControlModifier | Qt::Key_Z));

    // Disconnecting deactivates the sets.
    rig.disconnectServer();
    // Inactive sets know no key and have no actions, but keep their tables.
    EXPECT_FALSE(zoom->isActivated());
    EXPECT_FALSE(zoom->hasShortcut(Qt::ControlModifier | Qt::Key_Z));
    EXPECT_FALSE(rig.manager->hasShortcut(Qt::ControlModifier | Qt::Key_Z));
    EXPECT_EQ(nullptr, zoom->action(Qt::ControlModifier | Qt::Key_Z));
    EXPECT_FALSE(zoom->keyPressed(Qt::ControlModifier | Qt::Key_Z));
    // actionId still answers from the table kept in memory.
    EXPECT_EQ(QStringLiteral("Probe.zoom"), zoom->actionId(Qt::ControlModifier | Qt::Key_Z));

    // A fresh start with the same settings folder: what was stored comes back.
    ShortcutRig next;
    // Pointing the new rig at the first rig's folder makes it read what the first rig wrote.
    next.settings.setSettingsPath(rig.dir.path());
    next.connectServer();
    EXPECT_TRUE(next.set(InputContextDefault)->shortcuts().isEmpty()) << "an emptied default set stays empty";
    EXPECT_EQ(QStringLiteral("Probe.zoom"), next.set(InputContextZoom)->actionId(Qt::ControlModifier | Qt::Key_Z));
}

TEST(ActionShortcutsTest, LoadingAppliesEachStoredEntryAndSkipsKeysThatAreNoNumbers)
{
    ShortcutRig rig;
    // Only the settings are connected, so the test writes the stored table first and activates the
    // ptz set itself below.
    rig.settings.connectServer(QStringLiteral("site"));
    {
        // What an earlier run stored, written by a handle of its own.
        std::unique_ptr<GlobalSettingsInterface> group(rig.settings.globalSettings(QStringLiteral("keyboardShortcuts")));
        std::unique_ptr<GlobalSettingsInterface> ptz(group->child(QStringLiteral("ptz")));
        // The group is validated and locked before it is written, then unlocked, in this order.
        ptz->validate();
        ASSERT_TRUE(ptz->lock());
        // Only decimal keys load: 16777234 is Left and 67108933 is Control+E, as the checks below
        // confirm, while "left" and "0x20" are skipped.
        ptz->setValue(QStringLiteral("actions"), QVariantHash{{"16777234", "PtzMove.right"},
                                                             {"left", "PtzMove.left"},
                                                             {"0x20", "PtzMove.up"},
                                                             {"67108933", "Probe.e"}});
        ptz->setValue(QStringLiteral("modified"), 1);
        ptz->unlock();
    }
    QActionShortcuts* ptz = rig.set(InputContextPtz);
    QSignalSpy changed(rig.manager, &QActionShortcutManager::shortcutsChanged);
    ptz->changeActivationState(true);
    // The two loaded entries give two reports; the skipped entries give none.
    EXPECT_EQ(2, changed.count()) << "one report per loaded entry";
    EXPECT_EQ(QStringLiteral("PtzMove.right"), ptz->actionId(Qt::Key_Left));
    EXPECT_EQ(QStringLiteral("Probe.e"), ptz->actionId(Qt::ControlModifier | Qt::Key_E));
    // Loading replaces nothing with built-in keys: the ptz set holds only the two loaded keys.
    EXPECT_EQ(2, ptz->shortcuts().size());
    EXPECT_EQ(QString(), ptz->actionId(0));
    // Loading wrote nothing: the keys that are no numbers are still stored
    // until the next change.
    EXPECT_EQ(4, rig.storedActions("ptz").size());
    ptz->setShortcut(Qt::Key_P, QStringLiteral("Probe.p"));
    // The first change rewrites the whole table from memory, which drops the skipped entries and
    // adds P as "80".
    EXPECT_EQ((QVariantHash{{"16777234", "PtzMove.right"}, {"67108933", "Probe.e"}, {"80", "Probe.p"}}),
              rig.storedActions("ptz"));
    // Activating twice loads nothing more.
    changed.clear();
    // A second activation does not load the table again.
    ptz->changeActivationState(true);
    EXPECT_EQ(0, changed.count());
}

TEST(ActionShortcutsTest, WhileNoServerIsConnectedChangesStayInMemory)
{
    ShortcutRig rig;
    // The set exists and takes bindings before any server is connected, but it is not active yet.
    QActionShortcuts* set = rig.set(InputContextView);
    set->setShortcut(Qt::Key_V, QStringLiteral("Probe.v"));
    EXPECT_EQ(QStringLiteral("Probe.v"), set->actionId(Qt::Key_V));
    EXPECT_FALSE(set->isActivated());
    EXPECT_FALSE(set->keyPressed(Qt::Key_V));
    // On connection the stored table (none) is applied on top and the
    // in-memory key is written with the next change.
    rig.connectServer();
    EXPECT_EQ(QStringLiteral("Probe.v"), set->actionId(Qt::Key_V));
    // Connecting writes nothing, even though the set holds a binding in memory.
    EXPECT_TRUE(rig.storedActions("view").isEmpty());
    set->setShortcut(Qt::Key_W, QStringLiteral("Probe.w"));
    // V and W are stored as 86 and 87.
    EXPECT_EQ((QVariantHash{{"86", "Probe.v"}, {"87", "Probe.w"}}), rig.storedActions("view"));
    EXPECT_EQ(QStringLiteral("keyboard"), set->deviceName());
}

// Per the table, the keypad bit always falls back to the bare key; Shift falls back for + and Left
// but not for 5, F2 or A; and with Control nothing falls back.
TEST(ActionShortcutsTest, KeysFindTheBareBindingWithoutKeypadBitOrAShiftThatOnlyMakesTheCharacter)
{
    ShortcutRig rig;
    ProbeActionFactory* probe = rig.addProbe(QStringLiteral("Probe"));
    rig.connectServer();
    QActionShortcuts* set = rig.set(InputContextPtz);
    set->setShortcut(Qt::Key_Plus, QStringLiteral("Probe.plus"));
    set->setShortcut(Qt::Key_Minus, QStringLiteral("Probe.minus"));
    set->setShortcut(Qt::Key_Left, QStringLiteral("Probe.left"));
    set->setShortcut(Qt::Key_5, QStringLiteral("Probe.five"));
    set->setShortcut(Qt::Key_F2, QStringLiteral("Probe.f2"));
    set->setShortcut(Qt::Key_A, QStringLiteral("Probe.a"));
    // Shift+Minus is bound separately, so it must win over the fallback to Minus.
    set->setShortcut(Qt::ShiftModifier | Qt::Key_Minus, QStringLiteral("Probe.shiftminus"));

    const int shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    const struct
    {
        int key;
        const char* runs; // empty: the key has no shortcut
    } cases[] = {
        {shift | Qt::Key_Plus, "Probe.plus"},
        {keypad | Qt::Key_Plus, "Probe.plus"},
        {shift | keypad | Qt::Key_Plus, "Probe.plus"},
        {keypad | Qt::Key_Minus, "Probe.minus"},
        {shift | Qt::Key_Minus, "Probe.shiftminus"}, // its own binding first
        {keypad | Qt::Key_Left, "Probe.left"},
        {shift | Qt::Key_Left, "Probe.left"},
        {keypad | Qt::Key_5, "Probe.five"},
        {shift | Qt::Key_5, ""},
        {shift | Qt::Key_F2, ""},
        {shift | Qt::Key_A, ""},
        {Qt::ControlModifier | Qt::Key_Plus, ""},
        {shift | Qt::ControlModifier | Qt::Key_Plus, ""},
    };
    for (const auto& c : cases) {
        const QString runs = QString::fromLatin1(c.runs);
        probe->triggers.clear();
        EXPECT_EQ(!runs.isEmpty(), set->hasShortcut(c.key)) << std::hex << c.key;
        EXPECT_EQ(!runs.isEmpty(), set->keyPressed(c.key)) << std::hex << c.key;
        EXPECT_EQ(!runs.isEmpty(), set->keyReleased(c.key)) << std::hex << c.key;
        // Exactly one id is triggered for a found key and none for a key that is not found, so a
        // fallback never runs two bindings.
        EXPECT_EQ(runs.isEmpty() ? 0 : 1, probe->triggers.value(runs)) << std::hex << c.key;
        EXPECT_EQ(runs.isEmpty() ? 0 : 1, probe->triggers.size()) << std::hex << c.key;
    }

    // The manager asks with the same lookup, so the repeats of a shifted "+"
    // are swallowed as well; the built-in "+" of the default set serves it.
    rig.input.setContext(InputContextDefault);
    EXPECT_TRUE(rig.manager->hasShortcut(shift | Qt::Key_Plus));
    EXPECT_TRUE(rig.manager->hasShortcut(keypad | Qt::Key_Minus));
    // F11 has no built-in binding, so Shift+F11 finds nothing.
    EXPECT_FALSE(rig.manager->hasShortcut(shift | Qt::Key_F11));
}

// A disabled action is still made, but its key is passed on as if unbound. An action disabled
// while held still has its release handled, so it does not stay checked.
TEST(ActionShortcutsTest, ADisabledActionsKeyGoesOnButWhatItsPressCheckedEndsOnRelease)
{
    ShortcutRig rig;
    ProbeActionFactory* probe = rig.addProbe(QStringLiteral("Probe"));
    // The probe makes these ids disabled.
    probe->disabled << QStringLiteral("Probe.locked") << QStringLiteral("Probe.locked_hold");
    rig.connectServer();
    QActionShortcuts* set = rig.set(InputContextDefault);
    set->setShortcut(Qt::Key_L, QStringLiteral("Probe.locked"));
    set->setShortcut(Qt::Key_K, QStringLiteral("Probe.locked_hold"));
    set->setShortcut(Qt::Key_H, QStringLiteral("Probe.hold"));

    for (int key : {Qt::Key_L, Qt::Key_K}) {
        EXPECT_FALSE(set->keyPressed(key)) << key;
        EXPECT_FALSE(set->keyReleased(key)) << key;
        EXPECT_FALSE(rig.manager->keyPressed(key)) << key << ": passed on as if unbound";
        ASSERT_NE(nullptr, set->action(key));
        EXPECT_FALSE(set->action(key)->isChecked()) << key;
    }
    EXPECT_EQ(0, probe->triggers.value(QStringLiteral("Probe.locked")));

    // Disabled while held: the release still unchecks; after that the key
    // runs nothing.
    ASSERT_TRUE(set->keyPressed(Qt::Key_H));
    QAction* held = set->action(Qt::Key_H);
    ASSERT_TRUE(held->isChecked());
    held->setEnabled(false);
    // The release is handled and unchecks the action, even though the action is now disabled.
    EXPECT_TRUE(set->keyReleased(Qt::Key_H));
    EXPECT_FALSE(held->isChecked());
    // From now on the press is refused and checks nothing.
    EXPECT_FALSE(set->keyPressed(Qt::Key_H));
    EXPECT_FALSE(held->isChecked());
}

} // namespace
