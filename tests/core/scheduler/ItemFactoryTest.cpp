/*
 * Unit tests of QSchedulerItemFactory, the registry of scheduler event and action types, and of
 * the QSchedulerEventFactory1 and QSchedulerActionFactory1 templates. Types are registered into
 * named groups with addGroup, addEvent and addAction, after which the registry owns their
 * factories. factoryList and writeItems render the listed types of one kind as XML by group, and
 * createEvent and createAction build items by type name alone. dispatch routes configuration
 * commands only after onConnected has called each factory's registerCommands hook, which binds
 * command ids back through registerCommand; onDisconnected reaches each factory as well. The last
 * two tests use a second thread, and LockProbe, to check that the hooks copy the tables under the
 * registry's lock and call the factories outside it.
 */
#include "QIoAllocator.h"
#include "QSchedulerActionFactory1.h"
#include "QSchedulerCommands.h"
#include "QSchedulerEventFactory1.h"
#include "QSchedulerItemFactory.h"
#include "SchedulerFakes.h"
#include "CoreTestPrint.h"

#include <QDomDocument>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>

using namespace schedtest;

namespace {

using OutputEventFactory = QSchedulerEventFactory1<FakeEvent, IfSetSchedulerOutputEvent, IfGetSchedulerOutputEvent>;
using PlainEventFactory = QSchedulerEventFactory<FakeEvent>;
using OutputActionFactory =
    QSchedulerActionFactory1<IfApp, FakeAction, IfSetSchedulerOutputAction, IfGetSchedulerOutputAction>;
using LayoutActionFactory =
    QSchedulerActionFactory1<FakeApp, FakeAction, IfSetLayoutAction, IfGetLayoutAction>;
using PlainActionFactory = QSchedulerActionFactory<IfApp, FakeAction>;

// An action factory that counts the connection hooks.
class CountingActionFactory final : public PlainActionFactory
{
public:
    // The app is null because nothing is created here; each instance increments the counters it is
    // given, so several factories can share one pair.
    CountingActionFactory(std::atomic<int>* registrations, std::atomic<int>* disconnections)
        : PlainActionFactory(nullptr, "Counting", "count", "CountingConfig")
        , m_registrations(registrations)
        , m_disconnections(disconnections)
    {
    }
    // Counts the call without binding any command id.
    void registerCommands(IfSchedulerItemFactoryEx*) override { ++*m_registrations; }
    void onDisconnected() override { ++*m_disconnections; }

private:
    std::atomic<int>* m_registrations;
    std::atomic<int>* m_disconnections;
};

// Where the lock of the item factory is held: an event factory whose create
// (called under that lock) waits a while for an action factory to be told
// that the connection is up.
struct LockProbe
{
    // The mutex guards the three flags; changed is signalled under it whenever a flag is raised.
    QMutex mutex;
    QWaitCondition changed;
    bool inCreate = false;
    bool registered = false;
    bool registeredWhileLocked = false;

    // The pointer to member lets one method raise any flag; wakeAll reaches both the test thread
    // waiting for inCreate and create waiting for registered.
    void set(bool LockProbe::*flag)
    {
        QMutexLocker locker(&mutex);
        this->*flag = true;
        changed.wakeAll();
    }
};

class ProbeEventFactory final : public PlainEventFactory
{
public:
    explicit ProbeEventFactory(LockProbe* probe)
        : PlainEventFactory(nullptr, "Probe", "p", "P", 1)
        , m_probe(probe)
    {
    }
    // Runs while the item factory holds its lock. A connection hook that called the factories
    // without first taking that lock would run registerCommands during this wait, and
    // registeredWhileLocked would read true. A hook that takes the lock to copy the tables blocks
    // until create returns, so the wait times out and the flag reads false.
    IfSchedulerEvent* create(IfSchedulerTask* task, IfSettings* settings, IfTaskScheduler* scheduler,
                             const QString& id) override
    {
        m_probe->set(&LockProbe::inCreate);
        QMutexLocker locker(&m_probe->mutex);
        if (!m_probe->registered)
            m_probe->changed.wait(&m_probe->mutex, 300);
        m_probe->registeredWhileLocked = m_probe->registered;
        // The probe mutex is released before the base create, so only the item factory's lock is
        // held there.
        locker.unlock();
        return PlainEventFactory::create(task, settings, scheduler, id);
    }

private:
    LockProbe* m_probe;
};

class ProbeActionFactory final : public PlainActionFactory
{
public:
    explicit ProbeActionFactory(LockProbe* probe)
        : PlainActionFactory(nullptr, "Probe", "p", "P")
        , m_probe(probe)
    {
    }
    // Raised only when the item factory calls this hook, that is, from onConnected.
    void registerCommands(IfSchedulerItemFactoryEx*) override { m_probe->set(&LockProbe::registered); }

private:
    LockProbe* m_probe;
};

// QIoAllocator creates one command of type T, and its raw pointer is adopted so the QIfPtr owns
// the reference; if creation fails, the result stays empty.
template <class T>
QIfPtr<typename T::Interface> allocate()
{
    QIoAllocator<T> allocator;
    void* out = nullptr;
    QIfPtr<typename T::Interface> result;
    if (allocator.create(&out))
        result.adopt(static_cast<typename T::Interface*>(out));
    return result;
}

// The element tree of an XML text with the attributes sorted by name, so
// that lists compare independently of the attribute order of the writer.
QString canonical(const QDomElement& element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(attribute.name() + "=" + attribute.value());
    }
    attributes.sort();
    QString text = element.tagName() + "{" + attributes.join(",") + "}";
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(canonical(child));
    if (!children.isEmpty())
        text += "[" + children.join(",") + "]";
    return text;
}

// Text that fails to parse yields "<not XML>", which matches no expected string.
QString canonical(const QString& xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return "<not XML>";
    return canonical(document.documentElement());
}

class ItemFactoryTest : public ::testing::Test
{
protected:
    // Groups and types as core and the control register them, in an order
    // that differs from the order of the lists.
    void registerTypes()
    {
        // The "unused" group gets no types, and the lists show it nowhere; "time" holds only a
        // kind 2 condition. The output event and condition share OutputEventFactory, with kinds 1
        // and 2.
        ASSERT_TRUE(m_factory.addGroup("device", "Devices"));
        ASSERT_TRUE(m_factory.addGroup("time", "Time"));
        ASSERT_TRUE(m_factory.addGroup("gui", "GUI"));
        ASSERT_TRUE(m_factory.addGroup("unused", "Unused"));
        ASSERT_TRUE(m_factory.addAction("device", "SchedulerOutputAction",
                                        new OutputActionFactory(&m_app, "Switch output", "output",
                                                                "SchedulerOutputActionConfig")));
        ASSERT_TRUE(m_factory.addEvent("device", "SchedulerOutputEvent",
                                       new OutputEventFactory(&m_app, "Output", "output",
                                                              "SchedulerOutputEventConfig", 1)));
        ASSERT_TRUE(m_factory.addEvent("device", "SchedulerOutputCondition",
                                       new OutputEventFactory(&m_app, "Output", "output",
                                                              "SchedulerOutputEventConfig", 2)));
        ASSERT_TRUE(m_factory.addEvent("time", "TimeTableCondition",
                                       new PlainEventFactory(&m_app, "Time table", "time", "TimeTableConfig", 2)));
        ASSERT_TRUE(m_factory.addAction("gui", "SchedulerLayoutAction",
                                        new LayoutActionFactory(&m_app, "Show layout", "layout",
                                                                "SchedulerLayoutActionConfig")));
        // The empty group is accepted although no group "" was added; such a type can be created
        // by name but appears in no list.
        ASSERT_TRUE(m_factory.addEvent("", "HiddenEvent", new PlainEventFactory(&m_app, "Hidden", "h", "H", 1)));
    }

    // Members are destroyed in reverse order, so the item factory and the factories it owns go
    // first, while m_app, which they point at, and the world scope still exist. m_world records
    // the fake items created and those still alive.
    FakeWorld m_world;
    FakeWorldScope m_scope{&m_world};
    FakeApp m_app;
    QSchedulerItemFactory m_factory{&m_app};
};

} // namespace

// Kinds as observed here: 1 lists events, 2 conditions and 4 actions. Kinds 3 and 8 list nothing,
// so a kind is matched whole rather than as a set of bits. Groups with no type of the requested
// kind are left out.
TEST_F(ItemFactoryTest, FactoryListsShowTheListedTypesOfOneKindByGroup)
{
    registerTypes();
    const QString outputType =
        "item{config=SchedulerOutputEventConfig,icon=output,object=%1,text=Output}";
    struct Case
    {
        int kind;
        QString expected;
    };
    const Case cases[] = {
        {1, "item{}[item{category=device,text=Devices}[" + outputType.arg("SchedulerOutputEvent") + "]]"},
        {2, "item{}[item{category=device,text=Devices}[" + outputType.arg("SchedulerOutputCondition")
                + "],item{category=time,text=Time}[item{config=TimeTableConfig,icon=time,"
                  "object=TimeTableCondition,text=Time table}]]"},
        {4, "item{}[item{category=device,text=Devices}[item{config=SchedulerOutputActionConfig,icon=output,"
            "object=SchedulerOutputAction,text=Switch output}],item{category=gui,text=GUI}[item{"
            "config=SchedulerLayoutActionConfig,icon=layout,object=SchedulerLayoutAction,text=Show layout}]]"},
        {3, "item{}"},
        {8, "item{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString text = QSchedulerItemFactory::factoryList(&m_factory, c.kind);
        EXPECT_EQ(canonical(text), c.expected);
        // Indentation 0: one element per line, no leading blanks, childless
        // elements in their short form.
        const QStringList lines = text.split('\n');
        // The text ends with a newline, so the last piece of the split is empty and is skipped
        // below.
        ASSERT_TRUE(text.endsWith('\n'));
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            EXPECT_TRUE(line.startsWith('<')) << line.toStdString();
            EXPECT_TRUE(line.endsWith('>')) << line.toStdString();
            if (line.contains("object=")) {
                EXPECT_TRUE(line.endsWith("/>")) << line.toStdString();
            }
        }
    }
    // An empty list is one childless root element plus a newline.
    EXPECT_EQ(QSchedulerItemFactory::factoryList(&m_factory, 3), "<item/>\n");
}

TEST_F(ItemFactoryTest, WriteItemsOfOneCategoryAndIntoAnotherDocument)
{
    registerTypes();
    QDomDocument document;
    QDomElement root = document.createElement("list");
    document.appendChild(root);
    QDomNode parent = root;
    // writeItems appends the group element of one category under the given parent.
    EXPECT_TRUE(m_factory.writeItems(parent, "gui", 4));
    // "device" has no kind 3 type, so nothing is added, not even an empty group element, yet the
    // call reports success.
    EXPECT_TRUE(m_factory.writeItems(parent, "device", 3));
    EXPECT_EQ(canonical(document.toString()),
              "list{}[item{category=gui,text=GUI}[item{config=SchedulerLayoutActionConfig,icon=layout,"
              "object=SchedulerLayoutAction,text=Show layout}]]");
    QDomNode null;
    // A null parent is refused.
    EXPECT_FALSE(m_factory.writeItems(null, "", 1));
}

TEST_F(ItemFactoryTest, RegistrationRefusesTakenNamesAndUnknownGroups)
{
    EXPECT_TRUE(m_factory.addGroup("device", "Devices"));
    // A taken group id is refused whatever its text.
    EXPECT_FALSE(m_factory.addGroup("device", "Other"));
    EXPECT_FALSE(m_factory.addGroup("device", "Devices"));

    auto* refused = new PlainEventFactory(&m_app, "Refused", "r", "R", 1);
    EXPECT_FALSE(m_factory.addEvent("nosuchgroup", "Refused", refused));
    refused->destroy(); // still the caller's

    EXPECT_TRUE(m_factory.addEvent("device", "Twice", new PlainEventFactory(&m_app, "First", "a", "A", 1)));
    auto* second = new PlainEventFactory(&m_app, "Second", "b", "B", 1);
    // The name is taken in the event table, so the second factory is refused and stays with the
    // test.
    EXPECT_FALSE(m_factory.addEvent("device", "Twice", second));
    second->destroy();

    // One name can be an event type and an action type, even in one group;
    // each list shows it once, with its own factory's texts.
    EXPECT_TRUE(m_factory.addAction("device", "Twice", new PlainActionFactory(&m_app, "Act", "c", "C")));
    auto* secondAction = new PlainActionFactory(&m_app, "Act", "c", "C");
    // Refused first for an unknown group, then for a taken name; both times the factory stays the
    // caller's.
    EXPECT_FALSE(m_factory.addAction("nosuchgroup", "Other", secondAction));
    EXPECT_FALSE(m_factory.addAction("device", "Twice", secondAction));
    secondAction->destroy();
    // A null factory is refused.
    EXPECT_FALSE(m_factory.addEvent("device", "Null", nullptr));

    EXPECT_EQ(canonical(QSchedulerItemFactory::factoryList(&m_factory, 1)),
              "item{}[item{category=device,text=Devices}[item{config=A,icon=a,object=Twice,text=First}]]");
    EXPECT_EQ(canonical(QSchedulerItemFactory::factoryList(&m_factory, 4)),
              "item{}[item{category=device,text=Devices}[item{config=C,icon=c,object=Twice,text=Act}]]");

    // Creation looks the name up in the event table and the action table separately, so each call
    // reaches its own factory; the id given becomes the item's id.
    IfSchedulerEvent* event = m_factory.createEvent("Twice", nullptr, nullptr, nullptr, "Twice.001");
    IfSchedulerAction* action = m_factory.createAction("Twice", nullptr, nullptr, nullptr, "Twice.002");
    ASSERT_NE(event, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(event->id(), "Twice.001");
    EXPECT_EQ(action->id(), "Twice.002");
    event->destroy();
    action->destroy();
}

TEST_F(ItemFactoryTest, CreatesItemsByTypeNameOnly)
{
    registerTypes();
    FakeApp other;
    // The unlisted type is still created by its name.
    IfSchedulerEvent* hidden = m_factory.createEvent("HiddenEvent", nullptr, nullptr, nullptr, "HiddenEvent.001");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->id(), "HiddenEvent.001");
    hidden->destroy();
    // Action names are not searched when creating events, and event names are not searched when
    // creating actions.
    EXPECT_EQ(m_factory.createEvent("SchedulerOutputAction", nullptr, nullptr, nullptr, "x.001"), nullptr);
    EXPECT_EQ(m_factory.createAction("SchedulerOutputEvent", nullptr, nullptr, nullptr, "x.001"), nullptr);
    EXPECT_EQ(m_factory.createAction("Unknown", nullptr, nullptr, nullptr, "Unknown.001"), nullptr);
    // Only the hidden event was made, and destroy removed it.
    EXPECT_EQ(m_world.created, 1);
    EXPECT_TRUE(m_world.alive.isEmpty());
}

TEST_F(ItemFactoryTest, AnswersItsTwoFacesOnly)
{
    void* out = nullptr;
    // IfUnknownInterface is answered with the IfSchedulerItemFactory pointer, while the extended
    // face has its own pointer, from which the main face can be queried back.
    EXPECT_TRUE(m_factory.query(IfSchedulerItemFactory::IID, &out));
    EXPECT_EQ(out, static_cast<IfSchedulerItemFactory*>(&m_factory));
    EXPECT_TRUE(m_factory.query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<IfSchedulerItemFactory*>(&m_factory));
    EXPECT_TRUE(m_factory.query(IfSchedulerItemFactoryEx::IID, &out));
    EXPECT_EQ(out, static_cast<IfSchedulerItemFactoryEx*>(&m_factory));
    IfSchedulerItemFactoryEx* ex = &m_factory;
    EXPECT_TRUE(ex->query(IfSchedulerItemFactory::IID, &out));
    EXPECT_EQ(out, static_cast<IfSchedulerItemFactory*>(&m_factory));
    // A refused query writes null into out; a null out is refused.
    EXPECT_FALSE(m_factory.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(m_factory.query(IfSchedulerItemFactory::IID, nullptr));
}

TEST(SchedulerFactoryTemplateTest, FactoriesAnswerTheirInterfacesWithOnePointerAndKeepTheirMembers)
{
    FakeApp app;
    auto* events = new OutputEventFactory(&app, "Output", "output", "OutputConfig", 2);
    auto* actions = new LayoutActionFactory(&app, "Show layout", "layout", "LayoutConfig");
    struct Answer
    {
        const Uuid& id;
        bool eventFactory;
        bool actionFactory;
    };
    const Answer answers[] = {
        {IfSchedulerEventFactory::IID, true, false}, {IfSchedulerActionFactory::IID, false, true},
        {IfSchedulerCmdDispatch::IID, true, true},   {IfUnknownDeleteable::IID, true, true},
        {IfUnknownInterface::IID, true, true},       {IfUnknownObject::IID, false, false},
    };
    for (const Answer& answer : answers) {
        // out starts as 1 so the test sees that a refused query writes null rather than leaving
        // the value.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(events->query(answer.id, &out), answer.eventFactory);
        // Every answered interface gives the same pointer, the one for the factory's main
        // interface.
        EXPECT_EQ(out, answer.eventFactory ? static_cast<void*>(static_cast<IfSchedulerEventFactory*>(events))
                                           : nullptr);
        EXPECT_EQ(actions->query(answer.id, &out), answer.actionFactory);
        EXPECT_EQ(out, answer.actionFactory ? static_cast<void*>(static_cast<IfSchedulerActionFactory*>(actions))
                                            : nullptr);
    }
    EXPECT_EQ(events->text(), "Output");
    EXPECT_EQ(events->icon(), "output");
    EXPECT_EQ(events->config(), "OutputConfig");
    // The event factory keeps the kind it was given; both factories are listed.
    EXPECT_EQ(events->kind(), 2);
    EXPECT_TRUE(events->isListed());
    EXPECT_EQ(actions->text(), "Show layout");
    EXPECT_EQ(actions->icon(), "layout");
    EXPECT_EQ(actions->config(), "LayoutConfig");
    EXPECT_TRUE(actions->isListed());
    events->destroy();
    actions->destroy();
}

// Configuration commands reach the factory of their item type once the
// connection is up; the event and the condition factory of one class route
// alike; nothing else is claimed.
TEST_F(ItemFactoryTest, RoutesConfigurationCommandsAfterConnectionUp)
{
    registerTypes();
    auto setEvent = allocate<QSetSchedulerOutputEvent>();
    cmdRequest(setEvent.get())->taskId = "task.001";
    cmdRequest(setEvent.get())->eventId = "SchedulerOutputCondition.002";
    auto getAction = allocate<QGetSchedulerOutputAction>();
    cmdRequest(getAction.get())->taskId = "task.002";
    cmdRequest(getAction.get())->actionId = "SchedulerOutputAction.001";
    auto setLayout = allocate<QSetLayoutAction>();
    cmdRequest(setLayout.get())->taskId = "task.003";
    cmdRequest(setLayout.get())->actionId = "SchedulerLayoutAction.004";
    auto unclaimed = allocate<QSetTimeTable>();  // its factory is a plain one
    cmdRequest(unclaimed.get())->taskId = "task.004";
    cmdRequest(unclaimed.get())->eventId = "TimeTableCondition.001";
    auto taskCommand = allocate<QDelEvent>();
    cmdRequest(taskCommand.get())->taskId = "task.005";

    QString taskId = "untouched";
    QString itemId = "untouched";
    // Before onConnected no factory has registered its commands, so nothing is claimed and the
    // outputs are left alone.
    EXPECT_FALSE(m_factory.dispatch(setEvent.get(), taskId, itemId));
    EXPECT_EQ(taskId, "untouched");

    // Two rounds show that a connection made after onDisconnected binds the commands again.
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        m_factory.onConnected();
        // The condition's id reaches the factory just as an event's would; dispatch copies the
        // task id and item id from the request.
        ASSERT_TRUE(m_factory.dispatch(setEvent.get(), taskId, itemId));
        EXPECT_EQ(taskId, "task.001");
        EXPECT_EQ(itemId, "SchedulerOutputCondition.002");
        ASSERT_TRUE(m_factory.dispatch(getAction.get(), taskId, itemId));
        EXPECT_EQ(taskId, "task.002");
        EXPECT_EQ(itemId, "SchedulerOutputAction.001");
        ASSERT_TRUE(m_factory.dispatch(setLayout.get(), taskId, itemId));
        EXPECT_EQ(taskId, "task.003");
        EXPECT_EQ(itemId, "SchedulerLayoutAction.004");
        taskId = itemId = "untouched";
        // TimeTableCondition's factory is a plain one, QDelEvent belongs to no item factory, and a
        // null command is refused; none of these writes the outputs.
        EXPECT_FALSE(m_factory.dispatch(unclaimed.get(), taskId, itemId));
        EXPECT_FALSE(m_factory.dispatch(taskCommand.get(), taskId, itemId));
        EXPECT_FALSE(m_factory.dispatch(nullptr, taskId, itemId));
        EXPECT_EQ(taskId, "untouched");
        EXPECT_EQ(itemId, "untouched");
        m_factory.onDisconnected();
    }
    // The commands were only read.
    EXPECT_TRUE(setEvent->isPending());
    EXPECT_TRUE(getAction->isPending());
}

TEST(SchedulerFactoryTemplateTest, EventAndConditionFactoriesRouteAlikeAndPlainOnesClaimNothing)
{
    FakeApp app;
    OutputEventFactory* factories[] = {new OutputEventFactory(&app, "O", "o", "C", 1),
                                       new OutputEventFactory(&app, "O", "o", "C", 2)};
    auto* plain = new PlainEventFactory(&app, "P", "p", "P", 1);
    auto* plainAction = new PlainActionFactory(&app, "P", "p", "P");
    auto get = allocate<QGetSchedulerOutputEvent>();
    *cmdRequest(get.get()) = QGetSchedulerOutputEventReq{"task.7", "SchedulerOutputEvent.003"};
    for (OutputEventFactory* factory : factories) {
        QString taskId;
        QString itemId;
        EXPECT_TRUE(factory->dispatch(get.get(), taskId, itemId));
        EXPECT_EQ(taskId, "task.7");
        EXPECT_EQ(itemId, "SchedulerOutputEvent.003");
        // Each factory is destroyed right after its check.
        factory->destroy();
    }
    QString taskId;
    QString itemId;
    EXPECT_FALSE(plain->dispatch(get.get(), taskId, itemId));
    EXPECT_FALSE(plainAction->dispatch(get.get(), taskId, itemId));
    // The refusals leave the outputs null.
    EXPECT_TRUE(taskId.isNull());
    plain->destroy();
    plainAction->destroy();
}

// The first dispatcher registered for an id keeps it; a refused
// registration leaves the factory working through the first one.
TEST_F(ItemFactoryTest, FirstRegisteredDispatcherKeepsTheCommandId)
{
    auto* first = new OutputEventFactory(&m_app, "O", "o", "C", 1);
    auto* second = new OutputEventFactory(&m_app, "O", "o", "C", 2);
    // Once added, both factories are owned by m_factory.
    ASSERT_TRUE(m_factory.addEvent("", "A", first));
    ASSERT_TRUE(m_factory.addEvent("", "B", second));
    EXPECT_TRUE(m_factory.registerCommand(IfSetSchedulerOutputEvent::IID, first));
    // first keeps the id, second is refused, and so is a null dispatcher.
    EXPECT_FALSE(m_factory.registerCommand(IfSetSchedulerOutputEvent::IID, second));
    EXPECT_FALSE(m_factory.registerCommand(IfGetSchedulerOutputEvent::IID, nullptr));
    m_factory.onConnected(); // binds the Get id to one of them; the Set id stays
    auto set = allocate<QSetSchedulerOutputEvent>();
    cmdRequest(set.get())->taskId = "t";
    cmdRequest(set.get())->eventId = "A.001";
    QString taskId;
    QString itemId;
    EXPECT_TRUE(m_factory.dispatch(set.get(), taskId, itemId));
    EXPECT_EQ(itemId, "A.001");
    // After the connection the Get id is bound, so a later registration of it is refused.
    EXPECT_FALSE(m_factory.registerCommand(IfGetSchedulerOutputEvent::IID, second));
}

TEST_F(ItemFactoryTest, ConnectionHooksReachEveryFactoryEachTime)
{
    std::atomic<int> registrations{0};
    std::atomic<int> disconnections{0};
    ASSERT_TRUE(m_factory.addGroup("g", "G"));
    for (const char* type : {"A", "B", "C"})
        ASSERT_TRUE(m_factory.addAction("g", type, new CountingActionFactory(&registrations, &disconnections)));
    m_factory.onConnected();
    m_factory.onDisconnected();
    m_factory.onConnected();
    m_factory.onDisconnected();
    // Three factories times two connections: each hook runs once per factory per connection.
    EXPECT_EQ(registrations, 6);
    EXPECT_EQ(disconnections, 6);
}

// The control registers from its GUI thread while core runs its connection
// hooks, lists and routes on its own thread. The hooks copy the tables under
// the lock and call the factories outside it (the factories call back into
// registerCommand), so nothing races and nothing deadlocks.
TEST_F(ItemFactoryTest, RegistrationFromAnotherThreadWhileConnecting)
{
    std::atomic<int> registrations{0};
    std::atomic<int> disconnections{0};
    ASSERT_TRUE(m_factory.addGroup("core", "Core"));
    ASSERT_TRUE(m_factory.addEvent("core", "SchedulerOutputEvent",
                                   new OutputEventFactory(&m_app, "Output", "output", "Config", 1)));
    constexpr int kTypes = 400;
    std::atomic<bool> registered{false};

    // The thread adds 400 action types and 400 event types, the events alternating between kinds 1
    // and 2.
    QThread* gui = QThread::create([&] {
        m_factory.addGroup("gui", "GUI");
        for (int i = 0; i < kTypes; ++i) {
            m_factory.addAction("gui", QString("Action%1").arg(i),
                                new CountingActionFactory(&registrations, &disconnections));
            m_factory.addEvent("gui", QString("Event%1").arg(i),
                               new PlainEventFactory(&m_app, "E", "e", "E", 1 + i % 2));
        }
        registered = true;
    });
    gui->start();

    auto set = allocate<QSetSchedulerOutputEvent>();
    cmdRequest(set.get())->taskId = "task.001";
    int rounds = 0;
    // The loop runs at least three rounds and keeps going until the other thread is done, so
    // connecting, listing, routing and creation overlap the registration.
    while (!registered || rounds < 3) {
        m_factory.onConnected();
        QString taskId;
        QString itemId;
        // The Set command is bound through core's output event factory, added before the thread
        // starts, so routing succeeds in every round.
        EXPECT_TRUE(m_factory.dispatch(set.get(), taskId, itemId));
        QSchedulerItemFactory::factoryList(&m_factory, 1 + rounds % 2);
        IfSchedulerEvent* event =
            m_factory.createEvent("SchedulerOutputEvent", nullptr, nullptr, nullptr, "SchedulerOutputEvent.001");
        ASSERT_NE(event, nullptr);
        event->destroy();
        m_factory.onDisconnected();
        ++rounds;
    }
    // QThread::create returns a thread with no parent; it is deleted here once it has finished.
    ASSERT_TRUE(gui->wait(60000));
    delete gui;

    // With the thread done, one more connection registers each of the 400 counting factories
    // exactly once.
    const int before = registrations;
    m_factory.onConnected();
    EXPECT_EQ(registrations - before, kTypes);
    QDomDocument document;
    QDomNode list = document.createElement("item");
    ASSERT_TRUE(m_factory.writeItems(list, "gui", 4));
    // The first child is the "gui" group element, and its children are the 400 actions.
    EXPECT_EQ(list.firstChild().childNodes().count(), kTypes);
}

// The connection hook copies the tables under the lock: while an item is
// being made (the lock held on another thread) it waits, and it tells the
// factories only after the lock is free again.
TEST_F(ItemFactoryTest, ConnectionHookTakesTheLockToCopyTheTables)
{
    LockProbe probe;
    // One name is registered both as an event type and as an action type.
    ASSERT_TRUE(m_factory.addEvent("", "Probe", new ProbeEventFactory(&probe)));
    ASSERT_TRUE(m_factory.addAction("", "Probe", new ProbeActionFactory(&probe)));

    IfSchedulerEvent* made = nullptr;
    // The maker thread enters create and so holds the item factory's lock.
    QThread* maker = QThread::create(
        [&] { made = m_factory.createEvent("Probe", nullptr, nullptr, nullptr, "Probe.001"); });
    maker->start();
    {
        // Waiting for inCreate makes sure the lock is taken before onConnected runs; the loop
        // rechecks the flag after each wake.
        QMutexLocker locker(&probe.mutex);
        while (!probe.inCreate)
            ASSERT_TRUE(probe.changed.wait(&probe.mutex, 60000));
    }
    // Blocks on the lock until create's 300 ms wait has run out, then calls registerCommands.
    m_factory.onConnected();
    ASSERT_TRUE(maker->wait(60000));
    delete maker;
    // Registration did happen, but only after create's wait had ended.
    EXPECT_TRUE(probe.registered);
    EXPECT_FALSE(probe.registeredWhileLocked);
    ASSERT_NE(made, nullptr);
    made->destroy();
}
