/*
 * Tests the scheduler's command records without any running scheduler. Each command is allocated
 * from a QIoManager by name and by interface id, and every request and response is written and
 * read in the binary form and in the plain and prefixed XML forms. A table of CommandCase rows,
 * built once, gives for each command its typed casts and fill functions, the expected byte sizes
 * empty and filled, and the expected element names. Filler gives every field a non-default value
 * through each record's msgFields list, so a field that a writer or reader skips changes the sizes
 * or breaks the round trip. Further tests pin exact bytes and text for single fields.
 */
#include "IfIoManager.h"
#include "QIoManager.h"
#include "QMsgBinStream.h"
#include "QIfPtr.h"
#include "QMsgXmlStream.h"
#include "QSchedulerCommands.h"
#include "CoreTestPrint.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// gtest finds this printer by argument-dependent lookup, which for QStringList means Qt's
// namespace; it lets failed list comparisons print the items.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// Every string of a filled record is this long (UTF-16 code units).
constexpr int L = 3;
// A filled string list is {"", "abc"}: its count, an empty string and one
// of length L.
constexpr int kFilledList = 4 + 4 + (4 + 2 * L);

// Fills every field of a record with a value that is not the default.
struct Filler
{
    // Three UTF-16 code units, one of them outside ASCII, which is the length L the size table
    // assumes.
    void operator()(QString& value) const { value = QStringLiteral("a\u00e4z"); }
    void operator()(int& value) const { value = -123456; }
    void operator()(qint64& value) const { value = Q_INT64_C(-5000000000); }
    void operator()(bool& value) const { value = true; }
    // An empty string first and a three-letter one, giving kFilledList: 4 for the count, 4 for the
    // empty string and 4 + 6 for the other.
    void operator()(QStringList& value) const { value = QStringList({"", "abc"}); }
    void operator()(QSchedulerWeek& value) const
    {
        // Slots 0, 95 and 671 are set, so both ends of the week and a slot in between differ from
        // an all-clear week.
        value.fill(false);
        value[0] = value[95] = value[671] = true;
    }
    void operator()(QTaskItem& value) const { value = QTaskItem{"abc", "xyz", true}; }
    void operator()(QList<QTaskItem>& value) const
    {
        // Two items, the second disabled, so the list count and both status values get written.
        value = {QTaskItem{"abc", "xyz", true}, QTaskItem{"def", "uvw", false}};
    }
};

template <class R>
void fill(R& record)
{
    // msgFields returns a tuple of field descriptors, and the fold applies Filler to
    // record.*member of each, so a field type with no Filler overload fails to compile.
    std::apply([&record](auto... field) { (Filler{}(record.*field.member), ...); }, R::msgFields());
}

struct Sizes
{
    int filled; // with every field filled by Filler
    int empty;  // as the allocator makes it
};

// One command: how to reach its typed records, and what the forms must be.
struct CommandCase
{
    const char* name;
    const Uuid* iid;
    std::function<IfCmd*(void*)> fromAllocation; // the allocator's out pointer as IfCmd
    std::function<void(IfCmd*)> fillRequest;
    std::function<void(IfCmd*)> fillResponse;
    Sizes request;
    Sizes response;
    QStringList requestElements;  // root, then its children in order
    QStringList responseElements;
};

template <class IfX>
CommandCase row(const char* name, Sizes request, Sizes response, const QString& requestElements,
                const QString& responseElements)
{
    // The lambdas cast back through IfX, so the allocator's void pointer reaches IfCmd by the
    // IfX-to-base conversion, and fill works on the typed request or response record; the element
    // strings are split on single spaces, root first.
    return CommandCase{name,
                       &IfX::IID,
                       [](void* out) -> IfCmd* { return static_cast<IfX*>(out); },
                       [](IfCmd* cmd) { fill(*cmdRequest(static_cast<IfX*>(cmd))); },
                       [](IfCmd* cmd) { fill(*cmdResponse(static_cast<IfX*>(cmd))); },
                       request,
                       response,
                       requestElements.split(' '),
                       responseElements.split(' ')};
}

// Built once on first call and shared by all tests. Sizes count a string as a 4-byte length plus 2
// bytes per UTF-16 unit, an int as 4, a qint64 as 8, a bool as 1, a list as a 4-byte count plus
// its items and a week as 672 one-byte slots. For example, SetSchedulerOutputAction filled is
// three strings (12 + 2 * 3 * L) plus delayTime 4 and persistent 1, so 17 + 18 = 35 bytes, and 17
// when empty.
const std::vector<CommandCase>& commandCases()
{
    // Sizes as the records' definitions give them, with string lengths L.
    static const std::vector<CommandCase> cases = {
        // task management
        row<IfGetSchedulerTasks>("GetSchedulerTasks", {0, 0}, {4 + 2 * (9 + 2 * (L + L)), 4},
                                 "SchedulerTasksReq", "SchedulerTasksRes taskList"),
        row<IfGetFactoryList>("GetFactoryList", {0, 0}, {12 + 2 * 3 * L, 12}, "FactoryListReq",
                              "FactoryListRes events conditions actions"),
        row<IfSetTaskItem>("SetTaskItem", {9 + 2 * (L + L), 9}, {0, 0}, "SetTaskItemReq info", "SetTaskItemRes"),
        row<IfDelTaskItem>("DelTaskItem", {4 + 2 * L, 4}, {0, 0}, "DelTaskItemReq id", "DelTaskItemRes"),
        row<IfGetTaskItem>("GetTaskItem", {4 + 2 * L, 4}, {12 + 2 * 3 * L, 12}, "GetTaskItemReq id",
                           "GetTaskItemRes events conditions actions"),
        row<IfAddEvent>("AddEvent", {8 + 2 * 2 * L, 8}, {4 + 2 * L, 4}, "AddEventReq taskId factoryId",
                        "AddEventRes eventId"),
        row<IfDelEvent>("DelEvent", {8 + 2 * 2 * L, 8}, {0, 0}, "DelEventReq taskId eventId", "DelEventRes"),
        row<IfAddCondition>("AddCondition", {8 + 2 * 2 * L, 8}, {4 + 2 * L, 4},
                            "AddConditionReq taskId factoryId", "AddConditionRes conditionId"),
        row<IfDelCondition>("DelCondition", {8 + 2 * 2 * L, 8}, {0, 0}, "DelConditionReq taskId conditionId",
                            "DelConditionRes"),
        row<IfAddAction>("AddAction", {8 + 2 * 2 * L, 8}, {4 + 2 * L, 4}, "AddActionReq taskId factoryId",
                         "AddActionRes actionId"),
        row<IfDelAction>("DelAction", {8 + 2 * 2 * L, 8}, {0, 0}, "DelActionReq taskId actionId", "DelActionRes"),
        // outputs, inputs and video
        row<IfSetSchedulerOutputEvent>("SetSchedulerOutputEvent", {16 + 2 * 3 * L, 16}, {0, 0},
                                       "SetSchedulerOutputEventReq taskId eventId output activationTime",
                                       "SetSchedulerOutputEventRes"),
        row<IfGetSchedulerOutputEvent>("GetSchedulerOutputEvent", {8 + 2 * 2 * L, 8}, {12 + 2 * 2 * L, 12},
                                       "GetSchedulerOutputEventReq taskId eventId",
                                       "GetSchedulerOutputEventRes outputs output activationTime"),
        row<IfSetSchedulerOutputAction>("SetSchedulerOutputAction", {17 + 2 * 3 * L, 17}, {0, 0},
                                        "SetSchedulerOutputActionReq taskId actionId output delayTime persistent",
                                        "SetSchedulerOutputActionRes"),
        row<IfGetSchedulerOutputAction>("GetSchedulerOutputAction", {8 + 2 * 2 * L, 8}, {13 + 2 * 2 * L, 13},
                                        "GetSchedulerOutputActionReq taskId actionId",
                                        "GetSchedulerOutputActionRes outputs output delayTime persistent"),
        row<IfSetSchedulerInputEvent>("SetSchedulerInputEvent", {16 + 2 * 3 * L, 16}, {0, 0},
                                      "SetSchedulerInputEventReq taskId eventId input activationTime",
                                      "SetSchedulerInputEventRes"),
        row<IfGetSchedulerInputEvent>("GetSchedulerInputEvent", {8 + 2 * 2 * L, 8}, {12 + 2 * 2 * L, 12},
                                      "GetSchedulerInputEventReq taskId eventId",
                                      "GetSchedulerInputEventRes inputs input activationTime"),
        row<IfSetVideoMotionEvent>("SetVideoMotionEvent", {20 + 2 * 3 * L, 20}, {0, 0},
                                   "SetVideoMotionEventReq taskId eventId video activationTime windowMask",
                                   "SetVideoMotionEventRes"),
        row<IfGetVideoMotionEvent>("GetVideoMotionEvent", {8 + 2 * 2 * L, 8}, {16 + 2 * 2 * L, 16},
                                   "GetVideoMotionEventReq taskId eventId",
                                   "GetVideoMotionEventRes channels video activationTime windowMask"),
        row<IfSetVideoNoSignalEvent>("SetVideoNoSignalEvent", {16 + 2 * 3 * L, 16}, {0, 0},
                                     "SetVideoNoSignalEventReq taskId eventId video activationTime",
                                     "SetVideoNoSignalEventRes"),
        row<IfGetVideoNoSignalEvent>("GetVideoNoSignalEvent", {8 + 2 * 2 * L, 8}, {12 + 2 * 2 * L, 12},
                                     "GetVideoNoSignalEventReq taskId eventId",
                                     "GetVideoNoSignalEventRes channels video activationTime"),
        // dates, time table, PTZ, connection and program
        row<IfSetTaskDates>("SetTaskDates", {24 + 2 * 2 * L, 24}, {0, 0}, "SetTaskDatesReq taskId eventId begin end",
                            "SetTaskDatesRes"),
        row<IfGetTaskDates>("GetTaskDates", {8 + 2 * 2 * L, 8}, {16, 16}, "GetTaskDatesReq taskId eventId",
                            "GetTaskDatesRes begin end"),
        row<IfSetTimeTable>("SetTimeTable", {684 + 2 * 3 * L, 684}, {0, 0},
                            "SetTimeTableReq taskId eventId title week", "SetTimeTableRes"),
        row<IfGetTimeTable>("GetTimeTable", {8 + 2 * 2 * L, 8}, {676 + 2 * L, 676}, "GetTimeTableReq taskId eventId",
                            "GetTimeTableRes title week"),
        row<IfSetPtzPresets>("SetPtzPresets", {24 + 2 * 3 * L, 24}, {0, 0},
                             "SetPtzPresetsReq taskId actionId videoId preset1 preset2 waitTime", "SetPtzPresetsRes"),
        row<IfGetPtzPresets>("GetPtzPresets", {8 + 2 * 2 * L, 8}, {20 + 2 * 2 * L, 20},
                             "GetPtzPresetsReq taskId actionId",
                             "GetPtzPresetsRes channels videoId preset1 preset2 waitTime"),
        row<IfSetPtzPreset>("SetPtzPreset", {20 + 2 * 3 * L, 20}, {0, 0},
                            "SetPtzPresetReq taskId actionId videoId preset waitTime", "SetPtzPresetRes"),
        row<IfGetPtzPreset>("GetPtzPreset", {8 + 2 * 2 * L, 8}, {16 + 2 * 2 * L, 16}, "GetPtzPresetReq taskId actionId",
                            "GetPtzPresetRes channels videoId preset waitTime"),
        row<IfSetNoDeviceEvent>("SetNoDeviceEvent", {16 + 2 * 3 * L, 16}, {0, 0},
                                "SetNoDeviceEventReq taskId eventId device activationTime", "SetNoDeviceEventRes"),
        row<IfGetNoDeviceEvent>("GetNoDeviceEvent", {8 + 2 * 2 * L, 8}, {12 + 2 * 2 * L, 12},
                                "GetNoDeviceEventReq taskId eventId",
                                "GetNoDeviceEventRes devices device activationTime"),
        row<IfSetStartProgram>("SetStartProgram", {12 + 2 * 3 * L + kFilledList, 12 + 4}, {0, 0},
                               "SetStartProgramReq taskId actionId programName programArgs", "SetStartProgramRes"),
        row<IfGetStartProgram>("GetStartProgram", {8 + 2 * 2 * L, 8}, {4 + 2 * L + kFilledList, 4 + 4},
                               "GetStartProgramReq taskId actionId", "GetStartProgramRes programName programArgs"),
        // the control's actions
        row<IfSetLayoutAction>("SetLayoutAction", {16 + 2 * 4 * L, 16}, {0, 0},
                               "SetLayoutActionReq taskId actionId monitor layout", "SetLayoutActionRes"),
        row<IfGetLayoutAction>("GetLayoutAction", {8 + 2 * 2 * L, 8}, {8 + 2 * 2 * L, 8},
                               "GetLayoutActionReq taskId actionId", "GetLayoutActionRes monitor layout"),
        row<IfSetMessageAction>("SetMessageAction", {16 + 2 * 4 * L, 16}, {0, 0},
                                "SetMessageActionReq taskId actionId message action", "SetMessageActionRes"),
        row<IfGetMessageAction>("GetMessageAction", {8 + 2 * 2 * L, 8}, {8 + 2 * 2 * L, 8},
                                "GetMessageActionReq taskId actionId", "GetMessageActionRes message action"),
        row<IfSetAudioAction>("SetAudioAction", {12 + 2 * 3 * L, 12}, {0, 0},
                              "SetAudioActionReq taskId actionId audio", "SetAudioActionRes"),
        row<IfGetAudioAction>("GetAudioAction", {8 + 2 * 2 * L, 8}, {8 + 2 * 2 * L, 8},
                              "GetAudioActionReq taskId actionId", "GetAudioActionRes channels audio"),
        row<IfSetPlaySoundAction>("SetPlaySoundAction", {12 + 2 * 3 * L, 12}, {0, 0},
                                  "SetPlaySoundActionReq taskId actionId mediaSource", "SetPlaySoundActionRes"),
        row<IfGetPlaySoundAction>("GetPlaySoundAction", {8 + 2 * 2 * L, 8}, {4 + 2 * L, 4},
                                  "GetPlaySoundActionReq taskId actionId", "GetPlaySoundActionRes mediaSource"),
    };
    return cases;
}

// Looks up a row by command name; a name missing from the table is reported as a test failure.
const CommandCase& caseNamed(const char* name)
{
    const auto& cases = commandCases();
    const auto found = std::find_if(cases.begin(), cases.end(),
                                    [name](const CommandCase& c) { return qstrcmp(c.name, name) == 0; });
    EXPECT_NE(found, cases.end()) << name;
    return *found;
}

// Parses a braced id string into a Uuid, recording a test failure when it does not parse.
Uuid uuid(const char* text)
{
    Uuid id{};
    EXPECT_TRUE(Uuid::fromString(QString::fromLatin1(text), &id)) << text;
    return id;
}

// Holds one reference to an allocated command as IfCmd and drops it with decRef on destruction; a
// null allocation pointer gives a null command. It cannot be copied, so each reference is released
// once.
class Command
{
public:
    Command(const CommandCase& c, void* out) : m_cmd(out ? c.fromAllocation(out) : nullptr) {}
    ~Command()
    {
        if (m_cmd)
            m_cmd->decRef();
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    IfCmd* operator->() const { return m_cmd; }
    IfCmd* get() const { return m_cmd; }

private:
    IfCmd* m_cmd;
};

using WriteBinary = bool (IfCmd::*)(QMsgBinStream&);
using ReadBinary = bool (IfCmd::*)(QMsgBinStream&);
using WriteXml = void (IfCmd::*)(QMsgXmlStream&);
using ReadXml = bool (IfCmd::*)(QMsgXmlStream&);

// Writes with the given member into a buffer of exactly the expected size and requires the write
// to fill it completely. It then requires the same write into a buffer one byte short to fail, so
// every writer checks bounds up to its last byte. Returns the written bytes for comparison.
QByteArray binary(IfCmd* cmd, int size, WriteBinary write)
{
    QByteArray bytes(size, '\0');
    QMsgBinStream stream = QMsgBinStream::forWriting(bytes);
    EXPECT_TRUE((cmd->*write)(stream));
    EXPECT_EQ(stream.consumed(), size);
    // One byte less does not fit.
    if (size > 0) {
        QByteArray shorter(size - 1, '\0');
        QMsgBinStream tooShort = QMsgBinStream::forWriting(shorter);
        EXPECT_FALSE((cmd->*write)(tooShort));
    }
    return bytes;
}

// Writes one record through the given member into a string; prefixed selects the namespaced form,
// and no reader is set on the stream.
QString xml(IfCmd* cmd, bool prefixed, WriteXml write)
{
    QString text;
    QXmlStreamWriter writer(&text);
    QMsgXmlStream stream;
    stream.writer = &writer;
    stream.prefixed = prefixed;
    (cmd->*write)(stream);
    return text;
}

// No prefixed flag is set for reading, so a reader must accept both the plain and the prefixed
// text, as the round-trip test feeds it each.
bool readXml(IfCmd* cmd, const QString& text, ReadXml read)
{
    QXmlStreamReader reader(text);
    QMsgXmlStream stream;
    stream.reader = &reader;
    return (cmd->*read)(stream);
}

// The root's qualified name and those of its children, in order; in the
// prefixed form also the root's namespace declarations.
struct Elements
{
    QStringList names;
    QStringList declarations;
    // Collects the prefix of every element at any depth, so a grandchild with a wrong prefix is
    // caught even though it is not in names.
    QSet<QString> allPrefixes;
};

Elements elementsOf(const QString& text)
{
    Elements result;
    QXmlStreamReader reader(text);
    // depth counts open elements: 1 is the root and 2 its children, while deeper elements such as
    // list items add only to allPrefixes.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            result.allPrefixes.insert(reader.prefix().toString());
            if (depth == 1) {
                // Only the root's namespace declarations are collected, as their prefixes in
                // document order.
                for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
                    result.declarations.append(declaration.prefix().toString());
            }
            if (depth <= 2)
                result.names.append(reader.qualifiedName().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Malformed XML fails here instead of just giving a short name list.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return result;
}

// Applies the prefix that the prefixed XML form must put on every element name.
QStringList prefixed(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        result.append("scheduler_messages:" + name);
    return result;
}

class SchedulerCommandsTest : public ::testing::Test
{
protected:
    // Each test gets a new QIoManager with all scheduler command allocators registered before any
    // allocation.
    void SetUp() override { QSchedulerCommands::registerAllocators(&m_io); }

    QIoManager m_io;
};

} // namespace

TEST_F(SchedulerCommandsTest, EveryCommandIsAllocatedByNameAndByIdWithItsOwnId)
{
    const auto& cases = commandCases();
    // The table must have one row per registered command, so a command added to the registry
    // without a row fails here.
    ASSERT_EQ(int(cases.size()), QSchedulerCommands::count);
    QSet<QString> ids;
    QSet<QString> names;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These sets, checked after the loop, catch two commands sharing an id or a name.
        ids.insert(c.iid->toString());
        names.insert(c.name);

        void* byName = nullptr;
        ASSERT_TRUE(m_io.allocate(c.name, &byName));
        Command named(c, byName);
        EXPECT_STREQ(named->name(), c.name);
        EXPECT_EQ(*named->iid(), *c.iid);
        EXPECT_TRUE(named->isCommand());
        EXPECT_TRUE(named->isPending());
        void* own = nullptr;
        // Querying the command for its own interface id must return the same pointer the allocator
        // gave.
        ASSERT_TRUE(named->query(*c.iid, &own));
        EXPECT_EQ(own, byName);
        named->decRef();

        void* byId = nullptr;
        ASSERT_TRUE(m_io.allocate(*c.iid, &byId));
        Command identified(c, byId);
        EXPECT_STREQ(identified->name(), c.name);
        // The named command is still held here, so unequal pointers show that each allocation is a
        // separate object.
        EXPECT_NE(byId, byName);
    }
    EXPECT_EQ(ids.size(), QSchedulerCommands::count);
    EXPECT_EQ(names.size(), QSchedulerCommands::count);

    // The control's action factories route on these values.
    const std::pair<const char*, const char*> fixed[] = {
        {"SetLayoutAction", "{BB712FCD-96C9-4E73-82E8-61C10DD6EF6D}"},
        {"GetLayoutAction", "{95D17484-39A7-4B99-8311-75BDD6EB9432}"},
        {"SetMessageAction", "{96138570-477F-43FC-BBE0-CE6785A726E3}"},
        {"GetMessageAction", "{35CCBFB5-68C4-4077-BEC5-0DEEC8A13E28}"},
        {"SetAudioAction", "{FF78A167-10F3-40E4-98B4-84E896302769}"},
        {"GetAudioAction", "{7B071CC6-F78A-42DF-9AC7-8001B0C64C39}"},
        {"SetPlaySoundAction", "{3BEF4BB0-9D06-4689-84B2-D5D123FDFCD2}"},
        {"GetPlaySoundAction", "{376BCCE3-993A-49EA-8515-DEB39EB86702}"},
    };
    // Each of these commands must keep its literal id, both in its record type and as a key the
    // allocator resolves to the same name.
    for (const auto& [name, id] : fixed) {
        SCOPED_TRACE(name);
        const CommandCase& c = caseNamed(name);
        EXPECT_EQ(*c.iid, uuid(id));
        void* out = nullptr;
        ASSERT_TRUE(m_io.allocate(uuid(id), &out));
        Command cmd(c, out);
        EXPECT_STREQ(cmd->name(), name);
    }
}

// Every request and response, empty and filled, in the binary form and in
// both XML forms: exact sizes, element names in order, and a reader that
// gets back exactly what was written.
TEST_F(SchedulerCommandsTest, EveryRecordRoundTripsInEveryForm)
{
    // Member pointers select the request or the response half of both IfCmd and CommandCase, so
    // one loop body covers both sides.
    struct Side
    {
        const char* name;
        int (IfCmd::*size)();
        WriteBinary writeBinary;
        ReadBinary readBinary;
        WriteXml writeXml;
        ReadXml readXml;
        Sizes CommandCase::*sizes;
        QStringList CommandCase::*elements;
        std::function<void(IfCmd*)> CommandCase::*fill;
    };
    const Side sides[] = {
        {"request", &IfCmd::requestBinarySize, &IfCmd::writeRequestBinary, &IfCmd::readRequestBinary,
         &IfCmd::writeRequestXml, &IfCmd::readRequestXml, &CommandCase::request, &CommandCase::requestElements,
         &CommandCase::fillRequest},
        {"response", &IfCmd::responseBinarySize, &IfCmd::writeResponseBinary, &IfCmd::readResponseBinary,
         &IfCmd::writeResponseXml, &IfCmd::readResponseXml, &CommandCase::response, &CommandCase::responseElements,
         &CommandCase::fillResponse},
    };
    for (const CommandCase& c : commandCases()) {
        for (const Side& side : sides) {
            for (bool filled : {false, true}) {
                // Every combination allocates its own commands, so the empty case sees the
                // allocator's defaults.
                SCOPED_TRACE(std::string(c.name) + " " + side.name + (filled ? " filled" : " empty"));
                void* out = nullptr;
                ASSERT_TRUE(m_io.allocate(c.name, &out));
                Command sent(c, out);
                if (filled)
                    (c.*side.fill)(sent.get());
                // For example, the AddEvent request is 8 + 2 * 2 * 3 = 20 bytes filled with two
                // 3-unit strings, and 8 bytes empty for the two length words.
                const int size = filled ? (c.*side.sizes).filled : (c.*side.sizes).empty;
                // The command's own size must match the table, because binary() writes into a
                // buffer of exactly that size.
                ASSERT_EQ(((sent.get())->*side.size)(), size);
                const QByteArray bytes = binary(sent.get(), size, side.writeBinary);

                // binary
                ASSERT_TRUE(m_io.allocate(c.name, &out));
                Command fromBinary(c, out);
                QMsgBinStream in = QMsgBinStream::forReading(bytes);
                // Reading into a new command must consume every byte, and writing that command
                // again must give the same bytes, so no field is lost or reordered.
                ASSERT_TRUE(((fromBinary.get())->*side.readBinary)(in));
                EXPECT_EQ(in.consumed(), size);
                EXPECT_EQ(binary(fromBinary.get(), size, side.writeBinary), bytes);
                if (size > 0) {
                    ASSERT_TRUE(m_io.allocate(c.name, &out));
                    Command truncated(c, out);
                    // Input missing its last byte must fail to read, so readers check bounds too.
                    const QByteArray shorter = bytes.left(size - 1);
                    QMsgBinStream shortIn = QMsgBinStream::forReading(shorter);
                    EXPECT_FALSE(((truncated.get())->*side.readBinary)(shortIn));
                }

                // XML, plain and prefixed
                for (bool withPrefix : {false, true}) {
                    SCOPED_TRACE(withPrefix ? "prefixed" : "plain");
                    const QString text = xml(sent.get(), withPrefix, side.writeXml);
                    const Elements elements = elementsOf(text);
                    // The expected names are written without a prefix; the prefixed form must
                    // carry scheduler_messages: on the root and on each child.
                    const QStringList& expected = c.*side.elements;
                    EXPECT_EQ(elements.names, withPrefix ? prefixed(expected) : expected) << text.toStdString();
                    if (withPrefix) {
                        // The root declares exactly these three prefixes in this order, yet every
                        // element uses only scheduler_messages.
                        EXPECT_EQ(elements.declarations, QStringList({"base", "common", "scheduler_messages"}));
                        EXPECT_EQ(elements.allPrefixes, QSet<QString>({"scheduler_messages"}));
                    } else {
                        EXPECT_TRUE(elements.declarations.isEmpty());
                        // In the plain form no element has a prefix, which QXmlStreamReader
                        // reports as the empty string.
                        EXPECT_EQ(elements.allPrefixes, QSet<QString>({""}));
                    }

                    ASSERT_TRUE(m_io.allocate(c.name, &out));
                    Command fromXml(c, out);
                    ASSERT_TRUE(readXml(fromXml.get(), text, side.readXml)) << text.toStdString();
                    // Text read back and written again in the same form must match exactly, and
                    // its binary form must equal the original bytes, so the XML form keeps every
                    // field value.
                    EXPECT_EQ(xml(fromXml.get(), withPrefix, side.writeXml), text);
                    EXPECT_EQ(binary(fromXml.get(), size, side.writeBinary), bytes);
                }
            }
        }
    }
}

// Records of sibling commands with equal fields have one binary form, but
// each XML reader wants its own root element.
TEST_F(SchedulerCommandsTest, SiblingRequestsShareTheBinaryFormButNotTheXmlForm)
{
    // Each group's requests have the same fields; the first member's output is what the other two
    // are compared against.
    const char* groups[][3] = {{"AddEvent", "AddCondition", "AddAction"},
                               {"DelEvent", "DelCondition", "DelAction"},
                               {"GetTaskDates", "GetTimeTable", "GetNoDeviceEvent"}};
    for (const auto& group : groups) {
        QByteArray firstBytes;
        QString firstXml;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(group[i]);
            const CommandCase& c = caseNamed(group[i]);
            void* out = nullptr;
            ASSERT_TRUE(m_io.allocate(group[i], &out));
            Command cmd(c, out);
            c.fillRequest(cmd.get());
            // The size here comes from the command itself, not from the table.
            const QByteArray bytes = binary(cmd.get(), cmd->requestBinarySize(), &IfCmd::writeRequestBinary);
            const QString text = xml(cmd.get(), false, &IfCmd::writeRequestXml);
            if (i == 0) {
                firstBytes = bytes;
                firstXml = text;
                continue;
            }
            EXPECT_EQ(bytes, firstBytes);
            QMsgBinStream in = QMsgBinStream::forReading(firstBytes);
            // The later command reads the first one's bytes but rejects its XML, whose root
            // element names the first command.
            EXPECT_TRUE(cmd->readRequestBinary(in));
            EXPECT_FALSE(readXml(cmd.get(), firstXml, &IfCmd::readRequestXml));
        }
    }
}

// Exact binary and XML forms of the task list response, the status parsing rules of a task item,
// and the element that holds SetTaskItem's task.
TEST_F(SchedulerCommandsTest, TaskListForms)
{
    void* out = nullptr;
    ASSERT_TRUE(m_io.allocate("GetSchedulerTasks", &out));
    QIfPtr<IfGetSchedulerTasks> cmd;
    cmd.adopt(static_cast<IfGetSchedulerTasks*>(out));
    // The helpers take IfCmd, reached through the typed pointer's conversion to its base.
    IfCmd* base = cmd.get();

    // No tasks: four zero bytes, an empty list element.
    EXPECT_EQ(binary(base, 4, &IfCmd::writeResponseBinary), QByteArray(4, '\0'));
    EXPECT_EQ(xml(base, false, &IfCmd::writeResponseXml), "<SchedulerTasksRes><taskList/></SchedulerTasksRes>");

    // One task with a one-letter id and name, enabled: 17 bytes.
    cmdResponse(cmd.get())->taskList = {QTaskItem{"t", "n", true}};
    // 17 bytes are the 4-byte count, two one-unit strings of 4 + 2 bytes each and the 1-byte
    // status.
    EXPECT_EQ(binary(base, 17, &IfCmd::writeResponseBinary).toHex(), "01000000010000007400010000006e0001");
    EXPECT_EQ(xml(base, false, &IfCmd::writeResponseXml),
              "<SchedulerTasksRes><taskList><item><id>t</id><name>n</name><status>true</status></item></taskList>"
              "</SchedulerTasksRes>");

    // A status other than exactly "true" reads as disabled; nothing may stand
    // between "status" and the item's end.
    struct Case
    {
        const char* status;
        bool reads;
        bool enabled;
    };
    // A missing status element fails the read as well, as the last case shows.
    const Case cases[] = {{"<status>true</status>", true, true},
                          {"<status>True</status>", true, false},
                          {"<status>1</status>", true, false},
                          {"<status/>", true, false},
                          {"<status>true</status><extra/>", false, false},
                          {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The status text is inserted after name, right before the item's end tag.
        const QString text = QString("<SchedulerTasksRes><taskList><item><id>a</id><name>b</name>%1</item>"
                                     "</taskList></SchedulerTasksRes>")
                                 .arg(c.status);
        ASSERT_TRUE(m_io.allocate("GetSchedulerTasks", &out));
        QIfPtr<IfGetSchedulerTasks> read;
        read.adopt(static_cast<IfGetSchedulerTasks*>(out));
        // Each case reads into its own newly allocated command.
        EXPECT_EQ(readXml(read.get(), text, &IfCmd::readResponseXml), c.reads);
        if (c.reads) {
            ASSERT_EQ(cmdResponse(read.get())->taskList.size(), 1);
            EXPECT_EQ(cmdResponse(read.get())->taskList[0].status, c.enabled);
        }
    }

    // A SetTaskItem request holds the task as "info".
    ASSERT_TRUE(m_io.allocate("SetTaskItem", &out));
    QIfPtr<IfSetTaskItem> set;
    set.adopt(static_cast<IfSetTaskItem*>(out));
    // Status false is written as the text false, the counterpart of the exact true the reader
    // requires.
    cmdRequest(set.get())->info = QTaskItem{"task.001", "Night", false};
    EXPECT_EQ(xml(set.get(), false, &IfCmd::writeRequestXml),
              "<SetTaskItemReq><info><id>task.001</id><name>Night</name><status>false</status></info>"
              "</SetTaskItemReq>");
}

// Field forms that the item commands rely on.
TEST_F(SchedulerCommandsTest, ItemCommandFieldForms)
{
    void* out = nullptr;
    ASSERT_TRUE(m_io.allocate("SetSchedulerOutputAction", &out));
    QIfPtr<IfSetSchedulerOutputAction> action;
    // 17 bytes: the three empty strings' 4-byte lengths, the 4-byte delay and the 1-byte flag.
    action.adopt(static_cast<IfSetSchedulerOutputAction*>(out));
    *cmdRequest(action.get()) = QSetSchedulerOutputActionReq{"", "", "", 7, true};
    // persistent is the single byte 1 after delayTime
    EXPECT_EQ(binary(action.get(), 17, &IfCmd::writeRequestBinary).toHex(),
              "000000000000000000000000" "07000000" "01");

    ASSERT_TRUE(m_io.allocate("SetVideoMotionEvent", &out));
    QIfPtr<IfSetVideoMotionEvent> motion;
    motion.adopt(static_cast<IfSetVideoMotionEvent*>(out));
    // With the top bit set the int is negative, so XML carries it as signed decimal, and reading
    // it back restores the same 32 bits.
    cmdRequest(motion.get())->windowMask = int(0x80000001u);
    const QString text = xml(motion.get(), false, &IfCmd::writeRequestXml);
    EXPECT_TRUE(text.contains("<windowMask>-2147483647</windowMask>")) << text.toStdString();
    ASSERT_TRUE(m_io.allocate("SetVideoMotionEvent", &out));
    QIfPtr<IfSetVideoMotionEvent> motionRead;
    motionRead.adopt(static_cast<IfSetVideoMotionEvent*>(out));
    ASSERT_TRUE(readXml(motionRead.get(), text, &IfCmd::readRequestXml));
    EXPECT_EQ(quint32(cmdRequest(motionRead.get())->windowMask), 0x80000001u);

    ASSERT_TRUE(m_io.allocate("SetTaskDates", &out));
    QIfPtr<IfSetTaskDates> dates;
    dates.adopt(static_cast<IfSetTaskDates*>(out));
    // begin is the first 8-byte field after the two empty strings' 8 bytes of lengths, so -1 shows
    // as bytes 8 to 15 all 0xff, and in XML as -1 with the prefix.
    cmdRequest(dates.get())->begin = -1;
    EXPECT_TRUE(xml(dates.get(), true, &IfCmd::writeRequestXml)
                    .contains("<scheduler_messages:begin>-1</scheduler_messages:begin>"));
    EXPECT_EQ(binary(dates.get(), 24, &IfCmd::writeRequestBinary).mid(8, 8), QByteArray(8, '\xff'));

    // A week binary byte of 2 reads as set and is written as "true".
    ASSERT_TRUE(m_io.allocate("GetTimeTable", &out));
    QIfPtr<IfGetTimeTable> table;
    table.adopt(static_cast<IfGetTimeTable*>(out));
    QByteArray week(676, '\0');
    // Offset 4 skips the empty title's length word, so byte 675 is slot 671, the last of the 672.
    week[4 + 671] = 2;
    QMsgBinStream in = QMsgBinStream::forReading(week);
    ASSERT_TRUE(table->readResponseBinary(in));
    EXPECT_TRUE(cmdResponse(table.get())->week[671]);
    EXPECT_FALSE(cmdResponse(table.get())->week[670]);
    EXPECT_TRUE(
        xml(table.get(), false, &IfCmd::writeResponseXml).endsWith("<item>true</item></week></GetTimeTableRes>"));

    // A week with 671 or 673 items fails to read.
    for (int items : {671, 673}) {
        QString text2 = "<GetTimeTableRes><title/><week>";
        for (int i = 0; i < items; ++i)
            text2 += "<item>false</item>";
        text2 += "</week></GetTimeTableRes>";
        ASSERT_TRUE(m_io.allocate("GetTimeTable", &out));
        QIfPtr<IfGetTimeTable> bad;
        bad.adopt(static_cast<IfGetTimeTable*>(out));
        EXPECT_FALSE(readXml(bad.get(), text2, &IfCmd::readResponseXml)) << items;
    }

    // Program arguments: an empty list and an empty argument.
    ASSERT_TRUE(m_io.allocate("GetStartProgram", &out));
    QIfPtr<IfGetStartProgram> program;
    program.adopt(static_cast<IfGetStartProgram*>(out));
    // An empty list writes an empty programArgs element, while a list holding one empty argument
    // writes an empty item inside it, so the two stay distinct.
    EXPECT_EQ(xml(program.get(), false, &IfCmd::writeResponseXml),
              "<GetStartProgramRes><programName/><programArgs/></GetStartProgramRes>");
    cmdResponse(program.get())->programArgs = QStringList({""});
    EXPECT_EQ(xml(program.get(), false, &IfCmd::writeResponseXml),
              "<GetStartProgramRes><programName/><programArgs><item/></programArgs></GetStartProgramRes>");
}
