// The action registry: registrations and their refusals, resolution of ids
// by their first part, listings by category and flag mask, removal, and the
// container's invokeAction.
#include "ActionFactoryInterface.h"
#include "QActionManager.h"
#include "QAxDynamicCall.h"

#include <QAction>
#include <QDomDocument>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what it is asked; lists `items` as its own when it has any.
class RecordingFactory : public ActionFactoryInterface
{
public:
    // When `makes` is false, createAction still records the call but returns null, as a factory
    // that cannot build the action would.
    RecordingFactory(int flags, QStringList items = {}, bool makes = true)
        : m_flags(flags)
        , m_items(std::move(items))
        , m_makes(makes)
    {}
    // Reports through `deleted`, so a test can tell whether the manager deleted the factory or
    // handed it back.
    ~RecordingFactory() override
    {
        if (deleted)
            *deleted = true;
    }

    // True only when every bit of `mask` is set, so mask 0 is always true. Flags 3 with mask 2: 3
    // & 2 = 2, true; flags 1 with mask 2: 1 & 2 = 0, false.
    bool hasFlags(int mask) override
    {
        return (m_flags & mask) == mask;
    }
    // Records the id and parameters before anything else, so refused and barren calls are still
    // seen. The action is a child of `parent`, and `made` is a QPointer that turns null once the
    // action is deleted.
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override
    {
        ids.append(id);
        lastParams = params;
        if (!m_makes)
            return nullptr;
        auto* action = new QAction(id, parent);
        made = action;
        action->setEnabled(!disabled);
        if (held) {
            action->setCheckable(true);
            action->setProperty("uncheckAfterRelease", true);
        }
        // Triggers and toggles are counted on the factory, where a test can still read them after
        // the action is gone.
        QObject::connect(action, &QAction::triggered, [this] { ++triggered; });
        QObject::connect(action, &QAction::toggled, [this](bool on) { toggles << on; });
        return action;
    }
    bool hasItems() override
    {
        // listsNothing makes a factory claim items while listing none, as "Output" does in the
        // listing test.
        return !m_items.isEmpty() || listsNothing;
    }
    void listItems(QDomNode& parent) override
    {
        // Each element is created by the parent's own document, then appended in the order of
        // `m_items`.
        for (const QString& object : m_items) {
            QDomElement item = parent.ownerDocument().createElement("item");
            item.setAttribute("object", object);
            parent.appendChild(item);
        }
    }

    QStringList ids;
    QVariantHash lastParams;
    QPointer<QAction> made;
    int triggered = 0;
    QList<bool> toggles;
    // Makes disabled actions, or actions held while their key is down.
    bool disabled = false;
    bool held = false;
    bool* deleted = nullptr;
    bool listsNothing = false;

private:
    int m_flags;
    QStringList m_items;
    bool m_makes;
};

// The objects of the items under each listed category, "category: a b c".
QStringList listing(QActionManager& manager, const QString& category, int mask)
{
    QDomDocument document;
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    QDomNode node = root;
    // fillItems must report success even when nothing matches, such as the unknown category
    // "Missing".
    EXPECT_TRUE(manager.fillItems(node, category, mask));
    QStringList out;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        QStringList objects;
        for (QDomElement i = c.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
            objects << i.attribute("object");
        // One string per category element, for example "Server: Admin Logs".
        out << c.attribute("category") + ": " + objects.join(' ');
    }
    return out;
}

// A fresh manager, initialised anew for every test. The tests register under "Server" without
// registering that category, and fillCategories lists it first, so init is what provides it.
class ActionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.init();
    }

    // Derives the text and icon from the name, so "Exit" gets "Exit text" and "Exit icon". Once
    // registered, the factory belongs to the manager, which deletes the factories it still holds.
    RecordingFactory* add(const QString& name, const QString& category, int flags, QStringList items = {})
    {
        auto* factory = new RecordingFactory(flags, std::move(items));
        EXPECT_TRUE(m_manager.registerAction(name, category, name + " text", name + " icon", factory))
            << name.toStdString();
        return factory;
    }

    QActionManager m_manager;
};

} // namespace

// A registration under an unknown category, or under a name already taken, is refused and changes
// nothing. The first "y" keeps answering and is listed once. Categories refuse duplicates too, and
// removing an unknown category fails.
TEST_F(ActionManagerTest, RefusedRegistrationsStoreNothing)
{
    // On the stack: the refused registration must leave its ownership with the caller, or the
    // manager would delete it a second time.
    RecordingFactory orphan(3);
    EXPECT_FALSE(m_manager.registerAction("x", "NoSuchCategory", "", "", &orphan));
    EXPECT_FALSE(m_manager.isRegistered("x"));
    EXPECT_EQ(m_manager.createAction(nullptr, "x", {}), nullptr);

    RecordingFactory* first = add("y", "Server", 3);
    RecordingFactory second(3);
    EXPECT_FALSE(m_manager.registerAction("y", "Server", "", "", &second));
    std::unique_ptr<QAction> action(m_manager.createAction(nullptr, "y", {}));
    EXPECT_EQ(first->ids, QStringList{"y"});
    EXPECT_TRUE(second.ids.isEmpty());
    EXPECT_EQ(listing(m_manager, "Server", 0), QStringList{"Server: y"}) << "one item only";

    EXPECT_TRUE(m_manager.registerCategory("Extra", "Extra text", "folder"));
    EXPECT_FALSE(m_manager.registerCategory("Extra", "Other", ""));
    EXPECT_FALSE(m_manager.unregisterCategory("Missing"));
}

// An id resolves by its text up to the first dot, matched exactly: "x.anything.at.all" reaches x,
// while "Ptz", "PtzMoveX.up", ".x", "" and "X.param" do not. The factory gets the whole id and the
// parameters.
TEST_F(ActionManagerTest, IdsResolveByTheirFirstPartAndFactoriesGetTheWholeId)
{
    // Registered with an empty category: its ids resolve, but there is no item to find or list.
    RecordingFactory* plain = add("x", "", 3);
    add("PtzMove", "Server", 3);
    EXPECT_TRUE(m_manager.findItem("x").isNull()) << "no category, no item";

    const struct
    {
        const char* id;
        bool registered;
    } ids[] = {{"x", true},       {"x.anything.at.all", true}, {"PtzMove", true}, {"PtzMove.up_left", true},
               {"Ptz", false},    {"PtzMoveX.up", false},      {".x", false},     {"", false},
               {"X.param", false}};
    for (const auto& row : ids)
        EXPECT_EQ(m_manager.isRegistered(row.id), row.registered) << row.id;

    QObject owner;
    QAction* action = m_manager.createAction(&owner, "x.p.q", {{"archnum", 2}});
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->parent(), &owner);
    EXPECT_EQ(plain->ids.last(), "x.p.q");
    EXPECT_EQ(plain->lastParams.value("archnum").toInt(), 2);
    EXPECT_EQ(m_manager.createAction(&owner, "Nope.x", {}), nullptr);
}

// Listings follow the order in which categories and then actions were registered, and they keep
// only factories that pass hasFlags(mask). Server with mask 1 keeps Admin (3 & 1) and Exit (1) but
// drops Logs (2 & 1 = 0). A category with nothing listed, such as Keys under mask 2 or Devices
// always, is left out, and an empty category name lists every category.
TEST_F(ActionManagerTest, ListsByCategoryAndMaskInRegistrationOrder)
{
    m_manager.registerCategory("Ptz", "PTZ", "");
    m_manager.registerCategory("Keys", "Keys only", "");
    m_manager.registerCategory("Devices", "Devices", "");
    add("Admin", "Server", 3);
    add("Exit", "Server", 1);
    add("Move", "Ptz", 3, {"Move.left", "Move.right"});
    add("Zoom", "Ptz", 3, {"Zoom.in"});
    add("Shortcut", "Keys", 1);
    add("Output", "Devices", 1)->listsNothing = true;
    add("Logs", "Server", 2);
    // No category, so it never appears in any listing.
    add("hidden", "", 0);

    const struct
    {
        const char* category;
        int mask;
        QStringList expected;
    } cases[] = {
        {"Ptz", 2, {"Ptz: Move.left Move.right Zoom.in"}},
        {"Server", 2, {"Server: Admin Logs"}},
        {"Server", 1, {"Server: Admin Exit"}},
        {"Keys", 2, {}},
        {"Devices", 0, {}},
        {"Missing", 0, {}},
        {"", 2, {"Server: Admin Logs", "Ptz: Move.left Move.right Zoom.in"}},
        {"", 0, {"Server: Admin Exit Logs", "Ptz: Move.left Move.right Zoom.in", "Keys: Shortcut"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listing(m_manager, c.category, c.mask), c.expected) << c.category << " mask " << c.mask;

    QDomDocument document;
    QDomElement holder = document.createElement("all");
    document.appendChild(holder);
    QDomNode holderNode = holder;
    EXPECT_TRUE(m_manager.fillAllItems(holderNode));
    // Three children, for Server, Ptz and Keys: Devices is left out because its only factory lists
    // nothing.
    EXPECT_EQ(holder.childNodes().count(), 3);

    QDomDocument categories;
    QDomElement root = categories.createElement("root");
    categories.appendChild(root);
    QDomNode rootNode = root;
    // Every registered category is listed here, Devices included though it lists no items, in
    // registration order and with Server first.
    EXPECT_TRUE(m_manager.fillCategories(rootNode));
    QStringList names;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        EXPECT_FALSE(c.hasChildNodes()) << "attributes only";
        names << c.attribute("category") + "=" + c.attribute("text");
    }
    EXPECT_EQ(names, QStringList({"Server=Server", "Ptz=PTZ", "Keys=Keys only", "Devices=Devices"}));
    EXPECT_EQ(m_manager.itemText("Exit"), "Exit text");
    EXPECT_EQ(m_manager.itemIcon("Exit"), "Exit icon");
    EXPECT_EQ(m_manager.itemText("Nope"), QString());
}

TEST_F(ActionManagerTest, RemovalKeepsFactoriesWhereTheyBelong)
{
    m_manager.registerCategory("Ptz", "PTZ", "");
    RecordingFactory* move = add("PtzMove", "Ptz", 3, {"PtzMove.up"});
    // Removing the category takes its listings away, but the factories under it still build
    // actions by id.
    EXPECT_TRUE(m_manager.unregisterCategory("Ptz"));
    EXPECT_TRUE(listing(m_manager, "", 0).isEmpty());
    std::unique_ptr<QAction> action(m_manager.createAction(nullptr, "PtzMove.up", {}));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(move->ids, QStringList{"PtzMove.up"});

    bool deleted = false;
    RecordingFactory* logs = add("Logs", "Server", 3);
    logs->deleted = &deleted;
    // unregisterAction hands the factory back undeleted; a second call for the same name fails.
    EXPECT_TRUE(m_manager.unregisterAction("Logs"));
    EXPECT_FALSE(deleted) << "handed back to the caller";
    EXPECT_TRUE(m_manager.findItem("Logs").isNull());
    EXPECT_FALSE(m_manager.isRegistered("Logs"));
    EXPECT_FALSE(m_manager.unregisterAction("Logs"));
    // The caller now owns it and must delete it.
    delete logs;
    EXPECT_TRUE(deleted);

    bool kept = false;
    {
        QActionManager manager;
        auto* factory = new RecordingFactory(0);
        factory->deleted = &kept;
        ASSERT_TRUE(manager.registerAction("z", "", "", "", factory));
    }
    EXPECT_TRUE(kept) << "the manager deletes the factories it still holds";
}

// invokeAction builds the action, triggers it once only if it is enabled, deletes it, and returns
// whether it triggered. A null from the factory, an empty or unknown id, or a disabled action all
// return false, though the factory has still been asked.
TEST_F(ActionManagerTest, InvokeActionTriggersOnceDeletesAndReportsWhetherItActed)
{
    RecordingFactory* plain = add("Logs", "Server", 3);
    auto* barren = new RecordingFactory(3, {}, false);
    ASSERT_TRUE(m_manager.registerAction("Barren", "", "", "", barren));
    RecordingFactory* locked = add("Locked", "", 3);
    locked->disabled = true;
    RecordingFactory* held = add("Held", "", 3);
    held->held = true;

    // The way containers call it: by name through the published surface.
    QAxDynamicCall call(&m_manager);
    const struct
    {
        const char* id;
        bool result;
    } cases[] = {{"Logs.x", true}, {"Nope.x", false}, {"Barren", false}, {"", false}, {"Locked", false}, {"Held.x", true}};
    for (const auto& c : cases) {
        QVariant result;
        // The call itself must succeed for every id; the answer of invokeAction comes back in
        // `result`.
        ASSERT_TRUE(call.invoke({"invokeAction"}, {QString(c.id)}, &result)) << call.errorString().toStdString();
        EXPECT_EQ(result.toBool(), c.result) << c.id;
    }
    EXPECT_EQ(plain->ids, QStringList{"Logs.x"});
    EXPECT_EQ(plain->triggered, 1);
    // The QPointer is null, so the action was deleted during the call.
    EXPECT_TRUE(plain->made.isNull()) << "deleted right after the trigger";
    EXPECT_EQ(barren->ids, QStringList{"Barren"});
    // What the operator may not do, the container may not either.
    EXPECT_EQ(locked->ids, QStringList{"Locked"});
    EXPECT_EQ(locked->triggered, 0);
    // The disabled action was still built and then deleted, never triggered.
    EXPECT_TRUE(locked->made.isNull());
    // A held action is pressed and let go, never left running.
    EXPECT_EQ(held->toggles, QList<bool>({true, false}));
    // The checkable action was toggled on and then off, and deleted after that.
    EXPECT_TRUE(held->made.isNull());
}
