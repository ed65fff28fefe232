/*
 * Tests the XML codec for message records. Records are written through a QMsgXmlStream that wraps
 * a Qt writer, in either the plain form or the namespace-prefixed form, and read back through one
 * that wraps a Qt reader. Each golden case hides its record type behind two callables, a writer
 * and a read-then-rewrite, so one loop can check the plain form, the prefixed form and the round
 * trip of both against a single string. The other tests pin down what the reader accepts and
 * rejects and which malformed values it reads leniently. They also cover the state left after a
 * failed read, a list whose length is fixed at 672, and a stream with neither a reader nor a
 * writer.
 */
#include "MsgTestTypes.h"

#include "QMsgFieldCodec.h"
#include "QMsgXmlCodec.h"
#include "QMsgXmlStream.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace msgtest;

namespace {

// Sets only the writer and the prefixed flag on a local stream; the result is whatever
// msgRecordWriteXml emitted into the string, with no XML declaration added here.
template <class R>
QString xmlOf(const R& record, bool prefixed)
{
    QString out;
    QXmlStreamWriter writer(&out);
    QMsgXmlStream stream;
    stream.writer = &writer;
    stream.prefixed = prefixed;
    msgRecordWriteXml(stream, record);
    return out;
}

// Returns only the codec's verdict; the record is filled in place, and fields read before a
// failure keep their new values.
template <class R>
bool readXml(const QString& text, R& record)
{
    QXmlStreamReader reader(text);
    QMsgXmlStream stream;
    stream.reader = &reader;
    return msgRecordReadXml(stream, record);
}

// Yields three xmlns attributes, each with a leading space, each URI being the namespace base plus
// "/wsdl/" plus a name; for "ovra_messages" the last one is
// xmlns:ovra_messages="<base>/wsdl/ovra_messages".
QString declarations(const char* prefix)
{
    const QString base = QString::fromLatin1(kMsgXmlNamespaceBase) + "/wsdl/";
    return QString(" xmlns:base=\"%1base\" xmlns:common=\"%1common\" xmlns:%2=\"%1%2\"").arg(base, prefix);
}

// The prefixed form of a plain document: every element name qualified, the
// root carrying the three declarations.
QString prefixedForm(const QString& plain, const char* prefix)
{
    QString result = plain;
    // The optional slash and a run of letters are captured, so "<PtzMove>" becomes "<p:PtzMove>"
    // and "</panSpeed>" becomes "</p:panSpeed>"; escaped text such as "&lt;" holds no '<' and is
    // left alone.
    result.replace(QRegularExpression("<(/?)([A-Za-z]+)"), QString("<\\1%1:\\2").arg(prefix));
    // The first "/?>" closes the root's start tag because the root comes first; in
    // "<SchedulerTasksReq/>" the match starts at '/', so the declarations land before "/>".
    const int rootEnd = result.indexOf(QRegularExpression("/?>"));
    result.insert(rootEnd, declarations(prefix));
    return result;
}

// A golden case with its record type erased: the prefix comes from the record type, and
// readAndRewrite reports success through its bool out-parameter.
struct XmlCase
{
    const char* name;
    const char* prefix;
    std::function<QString(bool)> write;
    std::function<QString(const QString&, bool&)> readAndRewrite;
    QString expected;
};

template <class R>
XmlCase xmlCase(const char* name, R record, const QString& expected)
{
    XmlCase c;
    c.name = name;
    c.prefix = R::msgXmlPrefix();
    // The record is captured by value, so the case still holds it after the argument is gone.
    c.write = [record](bool prefixed) { return xmlOf(record, prefixed); };
    c.readAndRewrite = [](const QString& text, bool& ok) {
        // A value-initialised record, so the rewritten text shows only what was read.
        R fresh{};
        ok = readXml(text, fresh);
        // The rewrite is always plain, so reading either form must reproduce the plain golden
        // string.
        return xmlOf(fresh, false);
    };
    c.expected = expected;
    return c;
}

std::vector<XmlCase> xmlGoldenCases()
{
    std::vector<XmlCase> cases;
    cases.push_back(xmlCase("ints", QPtzMove{5, -3},
                            "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed></PtzMove>"));
    // An empty string is written as a self-closing element rather than being omitted.
    cases.push_back(xmlCase("empty string is an empty element", QSetPresetName{2, ""},
                            "<SetPresetName><preset>2</preset><name/></SetPresetName>"));
    cases.push_back(xmlCase("record without fields", QSchedulerTasksReq{}, "<SchedulerTasksReq/>"));
    // An empty list still writes its element, self-closed.
    cases.push_back(xmlCase("empty list of records", QSchedulerTasksRes{},
                            "<SchedulerTasksRes><taskList/></SchedulerTasksRes>"));
    cases.push_back(xmlCase("list of records",
                            QSchedulerTasksRes{{QTaskItem{"a", "b", true}, QTaskItem{"c", "", false}}},
                            "<SchedulerTasksRes><taskList>"
                            "<item><id>a</id><name>b</name><status>true</status></item>"
                            "<item><id>c</id><name/><status>false</status></item>"
                            "</taskList></SchedulerTasksRes>"));
    cases.push_back(xmlCase("nested record", QSetTaskItemReq{QTaskItem{"t1", "Night", false}},
                            "<SetTaskItemReq><info><id>t1</id><name>Night</name><status>false</status></info>"
                            "</SetTaskItemReq>"));
    // 4294967298 is 2^32 + 2, so it only survives if the field is carried as 64 bits; -1 checks
    // the sign.
    cases.push_back(xmlCase("int64", QSetTaskDatesReq{"t", "e", Q_INT64_C(4294967298), Q_INT64_C(-1)},
                            "<SetTaskDatesReq><taskId>t</taskId><eventId>e</eventId><begin>4294967298</begin>"
                            "<end>-1</end></SetTaskDatesReq>"));
    // Each byte becomes two lower-case digits, with the leading zero kept: 0xAA, 0x0B, 0xCC give
    // "aa0bcc".
    cases.push_back(xmlCase("byte array as lower-case hex",
                            QGetPtzPanoramaResponse{QByteArray("\xAA\x0B\xCC", 3), true, 1, -1, 2, 3, 4, 5},
                            "<GetPtzPanoramaResponse><data>aa0bcc</data><isFinished>true</isFinished>"
                            "<verticalCorrection>1</verticalCorrection><horizontalCorrection>-1</horizontalCorrection>"
                            "<xMin>2</xMin><xMax>3</xMax><yMin>4</yMin><yMax>5</yMax></GetPtzPanoramaResponse>"));
    cases.push_back(xmlCase("empty byte array, nested record", QSaveFileRequest{"f", QTestFileInfo{7, 2, "gui"}, {}},
                            "<SaveFileRequest><fileId>f</fileId><fileInfo><size>7</size><date>2</date><dir>gui</dir>"
                            "</fileInfo><contents/></SaveFileRequest>"));
    cases.push_back(xmlCase("string list with an empty string", QServerStates{{"x", ""}},
                            "<ServerStates><serverStates><item>x</item><item/></serverStates></ServerStates>"));
    cases.push_back(xmlCase("string list and list of records",
                            QGetFileListResponse{{"a"}, {QTestFileInfo{1, 3, "core"}}},
                            "<GetFileListResponse><nameList><item>a</item></nameList><infoList><item><size>1</size>"
                            "<date>3</date><dir>core</dir></item></infoList></GetFileListResponse>"));
    // '<' and '&' in text come out as entities, and the read side must turn them back into the
    // same string.
    cases.push_back(xmlCase("text is escaped", QSetPresetName{0, "a<b&c"},
                            "<SetPresetName><preset>0</preset><name>a&lt;b&amp;c</name></SetPresetName>"));
    cases.push_back(xmlCase("element names other than the members'", QRenamed{1, "x"},
                            "<Renamed><number>1</number><label>x</label></Renamed>"));
    return cases;
}

} // namespace

TEST(CodecXmlTest, PlainAndPrefixedFormsRoundTrip)
{
    // Each case is checked four ways: plain written, prefixed written, and each form read back and
    // rewritten plain.
    for (const XmlCase& c : xmlGoldenCases()) {
        SCOPED_TRACE(c.name);
        // Plain output is compared with the golden text exactly, so element order and self-closing
        // forms matter.
        EXPECT_EQ(c.write(false), c.expected);
        const QString prefixed = c.write(true);
        EXPECT_EQ(prefixed, prefixedForm(c.expected, c.prefix));

        // Reading the prefixed form must yield the same record as reading the plain one.
        for (const QString& form : {c.expected, prefixed}) {
            bool ok = false;
            EXPECT_EQ(c.readAndRewrite(form, ok), c.expected) << qPrintable(form);
            EXPECT_TRUE(ok) << qPrintable(form);
        }
    }
}

// Spells out one prefixed document in full, without going through prefixedForm, so a fault in that
// helper cannot hide a codec fault.
TEST(CodecXmlTest, PrefixedFormOfTheWorkedExample)
{
    const QString base = QString::fromLatin1(kMsgXmlNamespaceBase);
    EXPECT_EQ(xmlOf(QSetPresetName{2, "ab"}, true),
              "<ovra_messages:SetPresetName xmlns:base=\"" + base + "/wsdl/base\" xmlns:common=\"" + base
                  + "/wsdl/common\" xmlns:ovra_messages=\"" + base + "/wsdl/ovra_messages\">"
                  "<ovra_messages:preset>2</ovra_messages:preset><ovra_messages:name>ab</ovra_messages:name>"
                  "</ovra_messages:SetPresetName>");
    // The prefix depends on the record type: TaskItem uses scheduler_messages and LoginResponse
    // uses connection_manager_messages.
    EXPECT_TRUE(xmlOf(QTaskItem{}, true).startsWith("<scheduler_messages:TaskItem xmlns:base="));
    EXPECT_TRUE(xmlOf(QLoginResponse{}, true)
                    .contains("xmlns:connection_manager_messages=\"" + base + "/wsdl/connection_manager_messages\""));
}

// The week list has a fixed length of 672 and is written and read with exactly that many items.
TEST(CodecXmlTest, WeekIsExactly672Items)
{
    QTimeTableRes table;
    // Setting indices 1 and 671 means the check on the opening text sees item 0 false and then
    // item 1 true.
    table.week[1] = true;
    table.week[671] = true;
    const QString text = xmlOf(table, false);
    EXPECT_EQ(text.count("<item>"), 672);
    EXPECT_EQ(text.count("<item>true</item>"), 2);
    // An empty title is written as <title/> before the week.
    EXPECT_TRUE(text.startsWith("<TimeTableRes><title/><week><item>false</item><item>true</item>"));

    QTimeTableRes back;
    ASSERT_TRUE(readXml(text, back));
    EXPECT_EQ(back.week, table.week);

    QString shortWeek = text;
    // Removing one item leaves 671, and the read must fail.
    shortWeek.remove(shortWeek.indexOf("<item>false</item>"), QString("<item>false</item>").size());
    EXPECT_FALSE(readXml(shortWeek, back));
    QString longWeek = text;
    // Adding one item before </week> makes 673, and the read must fail too.
    longWeek.insert(longWeek.indexOf("</week>"), "<item>false</item>");
    EXPECT_FALSE(readXml(longWeek, back));
}

// The strict reader: what reads and what fails, plain and prefixed.
TEST(CodecXmlTest, ReaderAcceptsAndRejects)
{
    const QString ns = declarations("scheduler_messages");
    const QString ovra = declarations("ovra_messages");
    struct Case
    {
        const char* name;
        QString text;
        bool ok;
        std::function<bool(const QString&)> read;
    };
    // Each reader uses a throwaway record and reports only whether the read succeeded.
    auto tasksReq = [](const QString& t) { QSchedulerTasksReq r; return readXml(t, r); };
    auto ptzMove = [](const QString& t) { QPtzMove r{}; return readXml(t, r); };
    auto tasksRes = [](const QString& t) { QSchedulerTasksRes r; return readXml(t, r); };
    auto panorama = [](const QString& t) { QGetPtzPanoramaResponse r; return readXml(t, r); };
    auto states = [](const QString& t) { QServerStates r; return readXml(t, r); };
    const QString move = "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed></PtzMove>";

    // The rules pinned here: whitespace between elements is skipped, but whitespace before the end
    // of a root, an empty record or a list item fails. Any declared prefix is accepted, an
    // undeclared prefix fails, and the root name, field order and field set must match exactly.
    const std::vector<Case> cases = {
        {"empty record self-closing", "<SchedulerTasksReq/>", true, tasksReq},
        {"empty record start and end", "<SchedulerTasksReq></SchedulerTasksReq>", true, tasksReq},
        {"empty record prefixed", "<scheduler_messages:SchedulerTasksReq" + ns + "/>", true, tasksReq},
        {"empty record prefixed start and end",
         "<scheduler_messages:SchedulerTasksReq" + ns + "></scheduler_messages:SchedulerTasksReq>", true, tasksReq},
        {"empty record with a line break", "<SchedulerTasksReq>\n</SchedulerTasksReq>", false, tasksReq},
        {"empty record prefixed with a line break",
         "<scheduler_messages:SchedulerTasksReq" + ns + ">\n</scheduler_messages:SchedulerTasksReq>", false, tasksReq},
        {"empty record holding a child", "<SchedulerTasksReq><x/></SchedulerTasksReq>", false, tasksReq},
        {"declaration and text before the root", "<?xml version=\"1.0\"?>\n  " + move, true, ptzMove},
        {"other prefix, declared", "<o:PtzMove xmlns:o=\"urn:x\"><o:panSpeed>1</o:panSpeed><o:tiltSpeed>2</o:tiltSpeed></o:PtzMove>",
         true, ptzMove},
        {"prefix not declared", "<ovra_messages:PtzMove><ovra_messages:panSpeed>1</ovra_messages:panSpeed>"
                                "<ovra_messages:tiltSpeed>2</ovra_messages:tiltSpeed></ovra_messages:PtzMove>",
         false, ptzMove},
        {"prefixed", "<ovra_messages:PtzMove" + ovra + "><ovra_messages:panSpeed>1</ovra_messages:panSpeed>"
                     "<ovra_messages:tiltSpeed>2</ovra_messages:tiltSpeed></ovra_messages:PtzMove>",
         true, ptzMove},
        {"another record's root", "<PtzZoom><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed></PtzZoom>", false, ptzMove},
        {"missing field", "<PtzMove><panSpeed>5</panSpeed></PtzMove>", false, ptzMove},
        {"fields in the wrong order", "<PtzMove><tiltSpeed>5</tiltSpeed><panSpeed>-3</panSpeed></PtzMove>", false,
         ptzMove},
        {"extra field", "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed><x>1</x></PtzMove>", false, ptzMove},
        {"whitespace between fields", "<PtzMove>\n <panSpeed>5</panSpeed>\n <tiltSpeed>-3</tiltSpeed></PtzMove>",
         true, ptzMove},
        {"whitespace before the root's end", "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed>\n</PtzMove>",
         false, ptzMove},
        {"element inside a number", "<PtzMove><panSpeed><b/></panSpeed><tiltSpeed>-3</tiltSpeed></PtzMove>", false,
         ptzMove},
        {"document cut short", "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3", false, ptzMove},
        {"not XML", "PtzMove", false, ptzMove},
        {"empty input", "", false, ptzMove},
        {"list items with whitespace between",
         "<SchedulerTasksRes><taskList>\n <item><id>a</id><name/><status>true</status></item>\n"
         " <item><id>b</id><name/><status>true</status></item>\n</taskList></SchedulerTasksRes>",
         true, tasksRes},
        {"list holding another element",
         "<SchedulerTasksRes><taskList><task><id>a</id><name/><status>true</status></task></taskList>"
         "</SchedulerTasksRes>",
         false, tasksRes},
        {"list item missing a field",
         "<SchedulerTasksRes><taskList><item><id>a</id><name/></item></taskList></SchedulerTasksRes>", false,
         tasksRes},
        {"list item with whitespace before its end",
         "<SchedulerTasksRes><taskList><item><id>a</id><name/><status>true</status> </item></taskList>"
         "</SchedulerTasksRes>",
         false, tasksRes},
        {"list not closed", "<SchedulerTasksRes><taskList><item><id>a</id><name/><status>true</status></item>", false,
         tasksRes},
        {"string list holding another element",
         "<ServerStates><serverStates><item>x</item><other/></serverStates></ServerStates>", false, states},
        {"string list item holding an element",
         "<ServerStates><serverStates><item><b/></item></serverStates></ServerStates>", false, states},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(c.text), c.ok) << qPrintable(c.text);
    }

    // The fields after data are all valid, so only the data element decides each hex outcome.
    const QString tail = "<isFinished>true</isFinished><verticalCorrection>0</verticalCorrection>"
                         "<horizontalCorrection>0</horizontalCorrection><xMin>0</xMin><xMax>0</xMax><yMin>0</yMin>"
                         "<yMax>0</yMax></GetPtzPanoramaResponse>";
    // Upper-case digits read; an odd digit count, non-hex characters and a "0x" prefix fail; an
    // empty element reads as empty data.
    const std::vector<std::pair<QString, bool>> hex = {
        {"<data>AABBCC</data>", true},  {"<data>aabbc</data>", false}, {"<data>zz</data>", false},
        {"<data> aabb cc</data>", true}, {"<data/>", true},           {"<data>0x12</data>", false},
    };
    for (const auto& [data, ok] : hex)
        EXPECT_EQ(panorama("<GetPtzPanoramaResponse>" + data + tail), ok) << qPrintable(data);
}

TEST(CodecXmlTest, LenientValuesReadWithoutFailing)
{
    QTaskItem item;
    // Starts as true so that a false result shows the value was overwritten.
    item.status = true;
    ASSERT_TRUE(readXml("<TaskItem><id>a</id><name/><status>True</status></TaskItem>", item));
    // Only the exact text "true" reads as true; "True" and "1" read as false without failing.
    EXPECT_FALSE(item.status);
    ASSERT_TRUE(readXml("<TaskItem><id>a</id><name/><status>1</status></TaskItem>", item));
    EXPECT_FALSE(item.status);

    // Starts at 7 so the zeros below show that a non-numeric value and an empty element were each
    // read as 0.
    QPtzMove move{7, 7};
    ASSERT_TRUE(readXml("<PtzMove><panSpeed>abc</panSpeed><tiltSpeed/></PtzMove>", move));
    EXPECT_EQ(move.panSpeed, 0);
    EXPECT_EQ(move.tiltSpeed, 0);

    QGetPtzPanoramaResponse panorama;
    ASSERT_TRUE(readXml("<GetPtzPanoramaResponse><data> aabb cc</data><isFinished>true</isFinished>"
                        "<verticalCorrection>0</verticalCorrection><horizontalCorrection>0</horizontalCorrection>"
                        "<xMin>0</xMin><xMax>0</xMax><yMin>0</yMin><yMax>0</yMax></GetPtzPanoramaResponse>",
                        panorama));
    // The test expects " aabb cc" to read as the two bytes aa bb: the leading space is passed over
    // and the digits after the inner space are dropped.
    EXPECT_EQ(panorama.data, QByteArray("\xAA\xBB", 2));
}

TEST(CodecXmlTest, FieldsReadBeforeAFailureKeepTheirValues)
{
    // tiltSpeed starts at 9 and is never reached, so it keeps that value.
    QPtzMove move{0, 9};
    EXPECT_FALSE(readXml("<PtzMove><panSpeed>5</panSpeed><bad/></PtzMove>", move));
    EXPECT_EQ(move.panSpeed, 5);
    EXPECT_EQ(move.tiltSpeed, 9);

    // The list's old item is gone after the failed read and only the complete first item remains,
    // so the list is replaced before its items are read and the partial second item is not added.
    QSchedulerTasksRes tasks{{QTaskItem{"old", "", false}}};
    EXPECT_FALSE(readXml("<SchedulerTasksRes><taskList><item><id>a</id><name/><status>true</status></item>"
                         "<item><id>b</id></item></taskList></SchedulerTasksRes>",
                         tasks));
    ASSERT_EQ(tasks.taskList.size(), 1);
    EXPECT_EQ(tasks.taskList[0].id, "a");
}

TEST(CodecXmlTest, StreamsWithoutReaderOrWriter)
{
    QMsgXmlStream stream;
    QPtzMove move{1, 2};
    // With neither a writer nor a reader set, a write has no effect and a read reports failure.
    msgRecordWriteXml(stream, move); // nothing to write to: nothing happens
    EXPECT_FALSE(msgRecordReadXml(stream, move));
}
