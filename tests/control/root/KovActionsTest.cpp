// The root's actions on the real core: the registry it fills and hands out,
// invokeAction through the container's path, and the application-wide
// event filter with its mouse signals and key rules.
#include "QKov.h"

#include "ActionFactoryInterface.h"
#include "KovRootFixture.h"
#include "ModalDriver.h"
#include "QAxDynamicCall.h"
#include "TextInput.h"

#include <QAction>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts the events of the given types that reach the watched object after
// the application's filters.
class EventCounter : public QObject
{
public:
    // Installs itself as an event filter on the watched object when it is constructed; destroying
    // the counter removes the filter again, so a counter made inside a loop counts only that
    // iteration.
    explicit EventCounter(QObject* watched)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts by event type, converted to int, for every event, whatever its kind.
        ++counts[event->type()];
        // Returning false lets every event go on to the target, so the counter only observes.
        return false;
    }
    QHash<int, int> counts;
};

// A test family whose actions record their triggers, so a test can see which id was actually
// invoked.
class CountingFactory : public ActionFactoryInterface
{
public:
    bool hasFlags(int mask) override
    {
        // True only when every bit of the mask lies in 1|2: mask 2 gives true, 4 gives false, and
        // 0 gives true.
        return (3 & mask) == mask;
    }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        auto* action = new QAction(id, parent);
        // The lambda captures this, so the factory must outlive every action it has made.
        QObject::connect(action, &QAction::triggered, [this, id] { triggered << id; });
        return action;
    }
    // Without items, listItems adds nothing, so the family appears in no listing.
    bool hasItems() override
    {
        return false;
    }
    void listItems(QDomNode&) override {}

    QStringList triggered;
};

// Fills a detached root element and collects the "object" attribute two levels down, one level for
// category elements and one for their items; the mask is passed to fillItems unchanged.
QStringList itemObjects(QActionManager* actions, const QString& category, int mask)
{
    QDomDocument document;
    QDomElement root = document.createElement("root");
    QDomNode node = root;
    actions->fillItems(node, category, mask);
    QStringList out;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        for (QDomElement i = c.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
            out << i.attribute("object");
    return out;
}

// The root's surroundings, for the root's actions.
class KovActionsTest : public KovRootTest
{
};

TEST_F(KovActionsTest, RegistersTheCategoriesAndFamiliesInTableOrder)
{
    // With presets set to 3, the PtzPresets category lists recall and save for indices 0 to 2, as
    // checked below.
    writeOptions({{"presets", 3}});
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    QActionManager* actions = kov.actions();
    ASSERT_NE(nullptr, actions);
    // The same manager is reachable through the typed accessor, the interface accessor and the
    // "actions" property.
    EXPECT_EQ(static_cast<ActionManagerInterface*>(actions), kov.actionManager());
    EXPECT_EQ(static_cast<InputDeviceContextInterface*>(kov.input()), kov.inputDeviceContext());
    EXPECT_EQ(actions, kov.property("actions").value<QObject*>());
    EXPECT_EQ(kov.input(), kov.property("input").value<QObject*>());
    EXPECT_EQ(InputContextDefault, kov.input()->context());

    QDomDocument document;
    QDomElement root = document.createElement("root");
    QDomNode node = root;
    // fillCategories writes one element per category, with its category id and display text, in
    // the order the categories were registered.
    ASSERT_TRUE(actions->fillCategories(node));
    QStringList categories;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        categories << c.attribute("category") + "=" + c.attribute("text");
    EXPECT_EQ(categories, QStringList({"Server=Server", "Windows=Application windows", "Layouts=Layouts",
                                       "Input=Input context", "IO=Inputs/Outputs", "QuickAccess=Quick access",
                                       "Ptz=PTZ", "PtzPresets=PTZ presets", "Audio=Audio", "Archive=Archive"}));

    // Under mask 2 the Ptz category lists 17 items, family by family in table order, with each
    // family's suffixes in their own fixed order.
    EXPECT_EQ(itemObjects(actions, "Ptz", 2),
              QStringList({"PtzMove.left", "PtzMove.right", "PtzMove.up", "PtzMove.down", "PtzMove.up_left",
                           "PtzMove.up_right", "PtzMove.down_left", "PtzMove.down_right", "PtzZoom.zoom_in",
                           "PtzZoom.zoom_out", "PtzFocus.focus_near", "PtzFocus.focus_far", "PtzIris.iris_open",
                           "PtzIris.iris_close", "PtzSpeed.slow", "PtzSpeed.normal", "PtzSpeed.fast"}));
    EXPECT_EQ(itemObjects(actions, "PtzPresets", 1),
              QStringList({"PtzPreset.recall.0", "PtzPreset.recall.1", "PtzPreset.recall.2", "PtzPreset.save.0",
                           "PtzPreset.save.1", "PtzPreset.save.2"}));
    EXPECT_EQ(itemObjects(actions, "Archive", 2).size(), 7);
    EXPECT_EQ(itemObjects(actions, "Input", 2).size(), 3);
    // The audio category shows only its folder item while no device is connected.
    EXPECT_EQ(itemObjects(actions, "Audio", 2), QStringList{"audioGroup"}) << "the folder, empty while unconnected";
    // IO is empty under mask 1 because no device is connected, and under mask 2 because outputs
    // and inputs are listed only for keys.
    EXPECT_TRUE(itemObjects(actions, "IO", 1).isEmpty()) << "no device connected";
    EXPECT_TRUE(itemObjects(actions, "IO", 2).isEmpty()) << "outputs and inputs are for keys only";

    QObject window;
    // A registered window adds a current.* item and a window.* item; it is removed again so later
    // checks do not see it.
    ASSERT_TRUE(kov.windows()->addWindow("window1", {}, &window));
    EXPECT_EQ(itemObjects(actions, "Windows", 2), QStringList({"current.window1", "window.window1"}));
    kov.windows()->removeWindow("window1");

    // Ids count as registered through their family: "layoutGroup.x" and "output.ovra.001.0" pass
    // although no such group or device exists, while the category name "Ptz" and an unknown family
    // do not.
    const struct
    {
        const char* id;
        bool registered;
    } ids[] = {{"PtzMove.up_left", true},    {"PtzMove", true},        {"Ptz", false},
               {"ArchiveAction.play", true}, {"window.window1", true}, {"layoutGroup.x", true},
               {"output.ovra.001.0", true},  {"Nope.x", false}};
    for (const auto& row : ids)
        EXPECT_EQ(actions->isRegistered(row.id), row.registered) << row.id;

    // Unregistering a category removes its listing but keeps its families: PtzMove.up is still
    // registered afterwards.
    EXPECT_TRUE(actions->unregisterCategory("Ptz"));
    EXPECT_TRUE(itemObjects(actions, "Ptz", 0).isEmpty());
    EXPECT_TRUE(actions->isRegistered("PtzMove.up"));
}

TEST_F(KovActionsTest, TheMainMenuListsTheApplicationEntriesInOrderAndTheyAct)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    QStringList entries;
    QAction* logs = nullptr;
    // Separators are recorded as "-" so the menu's layout can be compared as one list.
    for (QAction* action : kov.menu()->actions()) {
        entries << (action->isSeparator() ? QString("-") : action->text());
        if (action->text() == "Application logs")
            logs = action;
    }
    EXPECT_EQ(entries, QStringList({"Auto show side panels", "-", "Application logs", "UI Toolbox", "PTZ Control"}));

    // The log window is the root's own top-level window.
    ASSERT_NE(logs, nullptr);
    ASSERT_NE(kov.logWindow(), nullptr);
    EXPECT_FALSE(kov.logWindow()->isVisible());
    logs->trigger();
    EXPECT_TRUE(kov.logWindow()->isVisible());

    // Exit closes the application once the operator says OK.
    std::unique_ptr<QAction> exit(kov.actions()->createAction(nullptr, "KovExitApp", {}));
    ASSERT_NE(exit, nullptr);
    {
        // The driver answers the next QMessageBox by clicking Cancel; its scope ends before the OK
        // driver is made, so each trigger meets exactly one handler.
        ModalDriver<QMessageBox> cancel([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
        exit->trigger();
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_FALSE(kov.isClosing());
    }
    ModalDriver<QMessageBox> ok([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    exit->trigger();
    EXPECT_EQ(ok.seen, 1);
    // Once closing starts, the log window that was shown earlier is hidden.
    EXPECT_TRUE(kov.isClosing());
    EXPECT_FALSE(kov.logWindow()->isVisible());
}

TEST_F(KovActionsTest, ContainersInvokeActionsByNameThroughTheRoot)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    // The factory keeps the list of triggered ids that is read after the calls.
    auto* factory = new CountingFactory;
    ASSERT_TRUE(kov.actions()->registerAction("Probe", "", "", "", factory));

    // The call walks the path from the root: first the "actions" property, then invokeAction on
    // that object with the id as its argument.
    QAxDynamicCall call(&kov);
    const struct
    {
        const char* id;
        bool result;
    } cases[] = {{"Probe.recall.3", true}, {"Nope.x", false}};
    for (const auto& c : cases) {
        QVariant result;
        // invoke reports whether the call could be made at all, while result holds invokeAction's
        // own bool; an unknown family therefore still invokes successfully but returns false.
        ASSERT_TRUE(call.invoke({"actions", "invokeAction"}, {QString(c.id)}, &result))
            << call.errorString().toStdString();
        EXPECT_EQ(result.toBool(), c.result) << c.id;
    }
    // Only the registered id triggered, and "Nope.x" triggered nothing.
    EXPECT_EQ(factory->triggered, QStringList{"Probe.recall.3"});
    // The action made for the invocation does not stay among the manager's children.
    EXPECT_TRUE(kov.actions()->findChildren<QAction*>().isEmpty()) << "the invoked action is gone";
}

TEST_F(KovActionsTest, MouseEventsAreAnnouncedAndPassedOn)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    // Qt drops moves over widgets without tracking before any filter sees
    // them, and hands drag moves only to the target of a real drag: drags
    // are sent to a plain object.
    QWidget widget;
    widget.setMouseTracking(true);
    QObject plain;
    EventCounter widgetEvents(&widget);
    EventCounter plainEvents(&plain);
    // What each signal announced: (kind, widget).
    QList<QPair<QString, QWidget*>> announced;
    // Returns a slot that tags each announcement with its kind, so one list records all four
    // signals in order.
    const auto record = [&announced](const char* kind) {
        return [&announced, kind](QWidget* w, QEvent*) { announced.append({QString(kind), w}); };
    };
    QObject::connect(&kov, &QKov::mouseMoved, record("move"));
    QObject::connect(&kov, &QKov::mouseDragMoved, record("drag"));
    QObject::connect(&kov, &QKov::mousePressed, record("press"));
    QObject::connect(&kov, &QKov::mouseReleased, record("release"));

    QMimeData mime;
    const struct
    {
        const char* name;
        std::function<QEvent*()> make;
    } cases[] = {
        {"move",
         [] {
             return new QMouseEvent(QEvent::MouseMove, {1, 1}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
         }},
        {"press",
         [] {
             return new QMouseEvent(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         }},
        {"release",
         [] {
             return new QMouseEvent(QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
         }},
        {"drag",
         [&] {
             return new QDragMoveEvent({1, 1}, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
         }},
    };
    for (const auto& c : cases) {
        // Each event goes once to the widget and once to the plain object, except drag moves,
        // which go only to the plain object.
        for (QObject* target : {static_cast<QObject*>(&widget), &plain}) {
            if (target == &widget && QLatin1String(c.name) == QLatin1String("drag"))
                continue;
            std::unique_ptr<QEvent> event(c.make());
            const QEvent::Type type = event->type();
            announced.clear();
            // sendEvent is synchronous, so the application filter has already emitted by the next
            // line.
            QCoreApplication::sendEvent(target, event.get());
            ASSERT_EQ(announced.size(), 1) << c.name;
            EXPECT_EQ(announced.at(0).first, c.name);
            // The widget is announced for the widget target and nullptr for a plain object, which
            // is not a widget.
            EXPECT_EQ(announced.at(0).second, target == &widget ? &widget : nullptr) << c.name;
            EventCounter& counter = target == &widget ? widgetEvents : plainEvents;
            // A count of exactly 1 at the target's own filter shows that the application filter
            // let the event through.
            EXPECT_EQ(counter.counts.value(type), 1) << c.name << ": never consumed";
            // The counts are cleared so the next case starts from zero.
            counter.counts.clear();
        }
    }
}

TEST_F(KovActionsTest, KeysPassWhileNoShortcutManagerTakesThem)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    QLineEdit line;
    QTextEdit text;
    QPlainTextEdit plainText;
    QWidget completer;
    completer.setObjectName("my_scriptCompleterPopup");
    QWidget quick;
    quick.setObjectName("quickAccessDialog");
    QWidget other;
    other.setObjectName("QuickAccessDialog");
    // Text inputs are the three edit classes and objects named "my_scriptCompleterPopup" or
    // "quickAccessDialog"; "QuickAccessDialog" does not count, so the name match is
    // case-sensitive.
    const struct
    {
        QObject* target;
        bool textInput;
    } cases[] = {{&line, true},  {&text, true},   {&plainText, true}, {&completer, true},
                 {&quick, true}, {&other, false}, {&kov, false}};

    // Without any object "ShortcutsKeyboard", then with an object that is no
    // shortcut manager: every key reaches its target either way.
    ASSERT_TRUE(kov.plugins()->unregisterObject("ShortcutsKeyboard"));
    for (bool withObject : {false, true}) {
        if (withObject) {
            // A plain QObject is registered under the shortcut manager's name, so there is an
            // object but it cannot act as a shortcut manager.
            ASSERT_TRUE(kov.plugins()->registerObject("ShortcutsKeyboard", new QObject));
        }
        for (const auto& c : cases) {
            EXPECT_EQ(isTextInput(c.target), c.textInput) << c.target->objectName().toStdString();
            EventCounter counter(c.target);
            // A plain press and release and an auto-repeated pair are sent, so each target expects
            // 2 presses and 2 releases.
            for (bool autoRepeat : {false, true}) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a", autoRepeat);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, "a", autoRepeat);
                QCoreApplication::sendEvent(c.target, &press);
                QCoreApplication::sendEvent(c.target, &release);
            }
            EXPECT_EQ(counter.counts.value(QEvent::KeyPress), 2) << withObject;
            EXPECT_EQ(counter.counts.value(QEvent::KeyRelease), 2) << withObject;
        }
    }
    // A null object counts as no text input.
    EXPECT_FALSE(isTextInput(nullptr));
}

} // namespace
