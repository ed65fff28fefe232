/*
 * Tests the ovra message and command types by checking each record's binary and XML forms against
 * golden hex and text, then the registration table and the objects built through the IO manager.
 * The BodyOf, RequestOf and ResponseOf traits let one generic builder, recordCase, reach the body,
 * request or response operations of a type. The RecordCase it returns holds closures, and each one
 * allocates its own object, so no two checks share state. Binary checks require writers and
 * readers to use the buffer exactly, and one byte fewer must fail. XML checks compare the plain
 * form, and a prefixed form derived from it by regex, both written and read back.
 */
#include "QOvraMessages.h"

#include "QIfPtr.h"
#include "QIoAllocator.h"
#include "QIoManager.h"
#include "QMsgBinStream.h"
#include "QMsgXmlCodec.h"
#include "QMsgXmlStream.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Creates one object through the type's own allocator and hands the raw pointer to a QIfPtr
// through adopt. A failed create is only marked as a non-fatal failure, so the function still
// returns and the caller goes on with whatever pointer create left.
template <class T>
QIfPtr<typename T::Interface> allocate()
{
    QIoAllocator<T> allocator;
    void* out = nullptr;
    EXPECT_TRUE(allocator.create(&out));
    QIfPtr<typename T::Interface> object;
    object.adopt(static_cast<typename T::Interface*>(out));
    return object;
}

// The five operations of one record of a message or command, reached through
// the object's own interface as a sender or receiver reaches them.
template <class T>
struct BodyOf
{
    using If = typename T::Interface;
    using Record = typename If::Body;
    // The reference points into the object itself, so a fill function writing through it changes
    // what the object will then serialize.
    static Record& record(If* o) { return *msgBody(o); }
    static int size(If* o) { return o->binarySize(); }
    static bool writeBinary(If* o, QMsgBinStream& s) { return o->writeBinary(s); }
    static bool readBinary(If* o, QMsgBinStream& s) { return o->readBinary(s); }
    static void writeXml(If* o, QMsgXmlStream& s) { o->writeXml(s); }
    static bool readXml(If* o, QMsgXmlStream& s) { return o->readXml(s); }
};

// The same five operations as BodyOf, mapped to the request side of a command through cmdRequest
// and the request-named methods.
template <class T>
struct RequestOf
{
    using If = typename T::Interface;
    using Record = typename If::Request;
    static Record& record(If* o) { return *cmdRequest(o); }
    static int size(If* o) { return o->requestBinarySize(); }
    static bool writeBinary(If* o, QMsgBinStream& s) { return o->writeRequestBinary(s); }
    static bool readBinary(If* o, QMsgBinStream& s) { return o->readRequestBinary(s); }
    static void writeXml(If* o, QMsgXmlStream& s) { o->writeRequestXml(s); }
    static bool readXml(If* o, QMsgXmlStream& s) { return o->readRequestXml(s); }
};

// The same five operations, mapped to the response side of a command through cmdResponse and the
// response-named methods.
template <class T>
struct ResponseOf
{
    using If = typename T::Interface;
    using Record = typename If::Response;
    static Record& record(If* o) { return *cmdResponse(o); }
    static int size(If* o) { return o->responseBinarySize(); }
    static bool writeBinary(If* o, QMsgBinStream& s) { return o->writeResponseBinary(s); }
    static bool readBinary(If* o, QMsgBinStream& s) { return o->readResponseBinary(s); }
    static void writeXml(If* o, QMsgXmlStream& s) { o->writeResponseXml(s); }
    static bool readXml(If* o, QMsgXmlStream& s) { return o->readResponseXml(s); }
};

// One record of one type with its golden forms. Every operation works on a
// fresh object: `fill` sets the sent values, the readers start from new.
struct RecordCase
{
    QString name;
    // Decoded from the hex text given to recordCase; spaces in that text are ignored by fromHex.
    QByteArray binary;
    QString xml; // the plain form; the prefixed one follows from it
    // The binary size that a freshly filled object reports, which the binary test compares with
    // the golden length.
    std::function<int()> size;
    std::function<bool(QByteArray& area)> writeBinary;        // the filled record into `area`
    // Returns true only if the read succeeds and consumes every input byte, and the fresh record
    // then writes back into `rewritten` exactly.
    std::function<bool(const QByteArray& in, QByteArray& rewritten)> readBinary; // into a fresh record
    std::function<QString(bool prefixed)> writeXml;
    // Reads the text into a fresh object and writes that object out again in plain form, so any
    // value lost in reading shows up as a text difference.
    std::function<bool(const QString& in, QString& rewritten)> readXml;
};

// Builds every closure for one record of type T, using the Ops traits to pick body, request or
// response. Each operation calls `filled` or `allocate`, so every call starts from a new object.
// For example, `size` and `writeBinary` never see the same instance. This keeps one check from
// leaving state behind for the next.
template <class T, template <class> class Ops>
RecordCase recordCase(const QString& name, std::function<void(typename Ops<T>::Record&)> fill,
                      const QByteArray& hex, const QString& xml)
{
    using O = Ops<T>;
    // `fill` is captured by value, so the closure stays valid after recordCase returns, and each
    // call yields a newly allocated, newly filled object.
    auto filled = [fill] {
        auto object = allocate<T>();
        fill(O::record(object.get()));
        return object;
    };
    // Serializes into a QString through QXmlStreamWriter; `prefixed` selects the
    // namespace-qualified form that the XML test compares against prefixedForm.
    auto plainXml = [](typename T::Interface* object, bool prefixed) {
        QString text;
        QXmlStreamWriter writer(&text);
        QMsgXmlStream stream;
        stream.writer = &writer;
        stream.prefixed = prefixed;
        O::writeXml(object, stream);
        return text;
    };
    // Success needs both the writer's result and `remaining() == 0`, so a writer that leaves bytes
    // of the area unwritten fails as surely as one that runs out of room.
    auto binaryOf = [](typename T::Interface* object, QByteArray& area) {
        QMsgBinStream stream = QMsgBinStream::forWriting(area);
        return O::writeBinary(object, stream) && stream.remaining() == 0;
    };

    RecordCase c;
    c.name = name;
    c.binary = QByteArray::fromHex(hex);
    c.xml = xml;
    c.size = [filled] { return O::size(filled().get()); };
    c.writeBinary = [filled, binaryOf](QByteArray& area) { return binaryOf(filled().get(), area); };
    // `ok` is taken before the rewrite, and both must hold for success. The rewrite still runs
    // after a failed read, so `rewritten` always reflects what the fresh object ended up holding.
    c.readBinary = [binaryOf](const QByteArray& in, QByteArray& rewritten) {
        auto fresh = allocate<T>();
        QMsgBinStream stream = QMsgBinStream::forReading(in);
        const bool ok = O::readBinary(fresh.get(), stream) && stream.remaining() == 0;
        // The buffer is sized from the fresh object's own report, so binaryOf's exact-fit rule
        // checks size and writer against each other on the read values.
        rewritten = QByteArray(O::size(fresh.get()), '\0');
        return binaryOf(fresh.get(), rewritten) && ok;
    };
    c.writeXml = [filled, plainXml](bool prefixed) { return plainXml(filled().get(), prefixed); };
    // The rewrite is always plain, whatever form was read, so the plain golden text is the single
    // reference for both inputs.
    c.readXml = [plainXml](const QString& in, QString& rewritten) {
        auto fresh = allocate<T>();
        QXmlStreamReader reader(in);
        QMsgXmlStream stream;
        stream.reader = &reader;
        const bool ok = O::readXml(fresh.get(), stream);
        rewritten = plainXml(fresh.get(), false);
        return ok;
    };
    return c;
}

// Fixes Ops to BodyOf so a case names only the message type; the fill parameter is typed to that
// type's Body record.
template <class T>
RecordCase body(const QString& name, std::function<void(typename T::Interface::Body&)> fill, const QByteArray& hex,
                const QString& xml)
{
    return recordCase<T, BodyOf>(name, std::move(fill), hex, xml);
}

// Same as body, but for the request record of a command type.
template <class T>
RecordCase request(const QString& name, std::function<void(typename T::Interface::Request&)> fill,
                   const QByteArray& hex, const QString& xml)
{
    return recordCase<T, RequestOf>(name, std::move(fill), hex, xml);
}

// Same as body, but for the response record of a command type.
template <class T>
RecordCase response(const QString& name, std::function<void(typename T::Interface::Response&)> fill,
                    const QByteArray& hex, const QString& xml)
{
    return recordCase<T, ResponseOf>(name, std::move(fill), hex, xml);
}

// Fill function for records without fields, or for records left at their default values. With it,
// the "no server" and "no state" cases show that a default list writes count 0.
template <class R>
void nothing(R&)
{
}

// Shared by the GetCameraInfo response and the SetCameraInfo request. Its eight ints appear in
// field order as four little-endian bytes each. For example, 25 is 19000000 and -4 is fcffffff.
const QOvraCameraInfo kInfo{2, 25, 12, 5, 80, 60, -4, 7};
const char kInfoHex[] = "02000000 19000000 0c000000 05000000 50000000 3c000000 fcffffff 07000000";
const char kInfoXml[] = "<info><codec>2</codec><frameRate1>25</frameRate1><frameRate2>12</frameRate2>"
                        "<frameRate3>5</frameRate3><keyQuality>80</keyQuality><deltaQuality>60</deltaQuality>"
                        "<panCorrection>-4</panCorrection><tiltCorrection>7</tiltCorrection></info>";

// The second item has empty login and password, which show up as a bare count 00000000 in binary
// and as self-closing elements in XML. Each string is a 32-bit count of UTF-16 units followed by
// two bytes per unit. The port 5000 is 0x1388, written 88130000.
const QList<QOvraServerItem> kServers{{"ovra1.local", 5000, "admin", "pw"}, {"host", 1, "", ""}};
// count 2; "ovra1.local" (11 units), 5000, "admin", "pw"; "host", 1, "", ""
const char kServersHex[] = "02000000"
                           " 0b000000 6f0076007200610031002e006c006f00630061006c00 88130000"
                           " 05000000 610064006d0069006e00 02000000 70007700"
                           " 04000000 68006f0073007400 01000000 00000000 00000000";
const char kServersXml[] = "<serverList><servers>"
                           "<item><address>ovra1.local</address><port>5000</port><login>admin</login>"
                           "<password>pw</password></item>"
                           "<item><address>host</address><port>1</port><login/><password/></item>"
                           "</servers></serverList>";

// Every record of the eighteen types, with values that show sign, order,
// UTF-16 and the empty forms.
std::vector<RecordCase> goldenCases()
{
    // The order here fixes the order of checks only; each case is independent of the others.
    std::vector<RecordCase> c;
    c.push_back(body<QPtzMoveMsg>(
        "PtzMoveMsg", [](QPtzMove& r) { r = {5, -3}; }, "05000000fdffffff",
        "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed></PtzMove>"));
    c.push_back(body<QPtzZoomMsg>(
        "PtzZoomMsg", [](QPtzZoom& r) { r.zoomSpeed = -7; }, "f9ffffff",
        "<PtzZoom><zoomSpeed>-7</zoomSpeed></PtzZoom>"));
    c.push_back(body<QPtzFocusMsg>(
        "PtzFocusMsg", [](QPtzFocus& r) { r.speed = 2; }, "02000000", "<PtzFocus><speed>2</speed></PtzFocus>"));
    c.push_back(body<QPtzIrisMsg>(
        "PtzIrisMsg", [](QPtzIris& r) { r.speed = -1; }, "ffffffff", "<PtzIris><speed>-1</speed></PtzIris>"));
    c.push_back(body<QPtzPresetSaveMsg>(
        "PtzPresetSaveMsg", [](QPtzPresetSave& r) { r.position = 17; }, "11000000",
        "<PtzPresetSave><position>17</position></PtzPresetSave>"));
    c.push_back(body<QPtzPresetRecallMsg>(
        "PtzPresetRecallMsg", [](QPtzPresetRecall& r) { r.position = 256; }, "00010000",
        "<PtzPresetRecall><position>256</position></PtzPresetRecall>"));
    c.push_back(body<QSetPresetNameMsg>(
        "SetPresetNameMsg", [](QSetPresetName& r) { r = {2, "ab"}; }, "020000000200000061006200",
        "<SetPresetName><preset>2</preset><name>ab</name></SetPresetName>"));
    c.push_back(body<QSetPresetNameMsg>(
        "SetPresetNameMsg, empty name", [](QSetPresetName& r) { r = {2, ""}; }, "0200000000000000",
        "<SetPresetName><preset>2</preset><name/></SetPresetName>"));
    // Seven UTF-16 units: the euro sign is one unit, ac20, and '<' is one unit, 3c00. In XML, '<'
    // must appear escaped as &lt; in both the written and the read form.
    c.push_back(body<QSetPresetNameMsg>(
        "SetPresetNameMsg, beyond Latin-1 and escaped", [](QSetPresetName& r) { r = {-1, QString::fromUtf8("Tor €<1")}; },
        "ffffffff 07000000 54006f0072002000ac203c003100",
        QString::fromUtf8("<SetPresetName><preset>-1</preset><name>Tor €&lt;1</name></SetPresetName>")));
    c.push_back(body<QDelPresetNameMsg>(
        "DelPresetNameMsg", [](QDelPresetName& r) { r.preset = 3; }, "03000000",
        "<DelPresetName><preset>3</preset></DelPresetName>"));
    // A body without fields has an empty binary form and a self-closing root element, which takes
    // the else branch of the binary test.
    c.push_back(body<QCreatePtzPanoramaMsg>("CreatePtzPanoramaMsg", nothing<QCreatePtzPanorama>, "",
                                            "<CreatePtzPanorama/>"));
    c.push_back(body<QStopCreatingPtzPanoramaMsg>("StopCreatingPtzPanoramaMsg", nothing<QStopCreatingPtzPanorama>,
                                                  "", "<StopCreatingPtzPanorama/>"));

    c.push_back(request<QGetOvraServerList>("GetOvraServerList request", nothing<QGetOvraServerListRequest>, "",
                                            "<GetOvraServerListRequest/>"));
    c.push_back(response<QGetOvraServerList>(
        "GetOvraServerList response", [](QGetOvraServerListResponse& r) { r.serverList.servers = kServers; },
        kServersHex, QString("<GetOvraServerListResponse>%1</GetOvraServerListResponse>").arg(kServersXml)));
    // Even with no items the response writes the 4-byte count, and the XML keeps the serverList
    // wrapper with an empty servers element.
    c.push_back(response<QGetOvraServerList>(
        "GetOvraServerList response, no server", nothing<QGetOvraServerListResponse>, "00000000",
        "<GetOvraServerListResponse><serverList><servers/></serverList></GetOvraServerListResponse>"));
    c.push_back(request<QSetOvraServerList>(
        "SetOvraServerList request", [](QSetOvraServerListRequest& r) { r.serverList.servers = kServers; },
        kServersHex, QString("<SetOvraServerListRequest>%1</SetOvraServerListRequest>").arg(kServersXml)));
    c.push_back(request<QSetOvraServerList>(
        "SetOvraServerList request, no server", nothing<QSetOvraServerListRequest>, "00000000",
        "<SetOvraServerListRequest><serverList><servers/></serverList></SetOvraServerListRequest>"));
    c.push_back(response<QSetOvraServerList>("SetOvraServerList response", nothing<QSetOvraServerListResponse>, "",
                                             "<SetOvraServerListResponse/>"));
    c.push_back(request<QGetOvraServerStates>("GetOvraServerStates request", nothing<QGetOvraServerStatesRequest>,
                                              "", "<GetOvraServerStatesRequest/>"));
    // Three strings show three encodings: a normal one, an empty one (count 0, written `<item/>`),
    // and a non-ASCII one. U+00DC takes a single unit, dc00, with count 01000000.
    c.push_back(response<QGetOvraServerStates>(
        "GetOvraServerStates response",
        [](QGetOvraServerStatesResponse& r) { r.serverStates = QStringList{"on", "", QString::fromUtf8("Ü")}; },
        "03000000" "020000006f006e00" "00000000" "01000000dc00",
        QString::fromUtf8("<GetOvraServerStatesResponse><serverStates><item>on</item><item/><item>Ü</item>"
                          "</serverStates></GetOvraServerStatesResponse>")));
    c.push_back(response<QGetOvraServerStates>(
        "GetOvraServerStates response, no state", nothing<QGetOvraServerStatesResponse>, "00000000",
        "<GetOvraServerStatesResponse><serverStates/></GetOvraServerStatesResponse>"));
    c.push_back(request<QGetCameraInfo>("GetCameraInfo request", nothing<QGetCameraInfoRequest>, "",
                                        "<GetCameraInfoRequest/>"));
    c.push_back(response<QGetCameraInfo>(
        "GetCameraInfo response", [](QGetCameraInfoResponse& r) { r.info = kInfo; }, kInfoHex,
        QString("<GetCameraInfoResponse>%1</GetCameraInfoResponse>").arg(kInfoXml)));
    c.push_back(request<QSetCameraInfo>(
        "SetCameraInfo request", [](QSetCameraInfoRequest& r) { r.info = kInfo; }, kInfoHex,
        QString("<SetCameraInfoRequest>%1</SetCameraInfoRequest>").arg(kInfoXml)));
    c.push_back(response<QSetCameraInfo>("SetCameraInfo response", nothing<QSetCameraInfoResponse>, "",
                                         "<SetCameraInfoResponse/>"));
    // A bool takes one byte in binary, 01 or 00, and the words true or false in XML.
    c.push_back(request<QSetOutput>(
        "SetOutput request, on", [](QSetOutputRequest& r) { r.on = true; }, "01",
        "<SetOutputRequest><on>true</on></SetOutputRequest>"));
    c.push_back(request<QSetOutput>(
        "SetOutput request, off", [](QSetOutputRequest& r) { r.on = false; }, "00",
        "<SetOutputRequest><on>false</on></SetOutputRequest>"));
    c.push_back(response<QSetOutput>("SetOutput response", nothing<QSetOutputResponse>, "", "<SetOutputResponse/>"));
    // Seven ints in field order. 65536 is 0x10000, so its little-endian bytes are 00000100, which
    // shows byte order beyond the low 16 bits.
    c.push_back(request<QPtzCmd>(
        "PtzCmd request", [](QPtzRequest& r) { r = {3, 1, -2, 3, -4, 5, 65536}; },
        "03000000" "01000000" "feffffff" "03000000" "fcffffff" "05000000" "00000100",
        "<PtzRequest><type>3</type><param0>1</param0><param1>-2</param1><param2>3</param2><param3>-4</param3>"
        "<param4>5</param4><param5>65536</param5></PtzRequest>"));
    c.push_back(response<QPtzCmd>("PtzCmd response", nothing<QPtzResponse>, "", "<PtzResponse/>"));
    // 640 is 0x280 and 480 is 0x1e0, giving 80020000 and e0010000.
    c.push_back(request<QGetPtzPanoramaCmd>(
        "GetPtzPanoramaCmd request", [](QGetPtzPanoramaRequest& r) { r = {640, 480}; }, "80020000e0010000",
        "<GetPtzPanoramaRequest><cx>640</cx><cy>480</cy></GetPtzPanoramaRequest>"));
    // The byte array appears in XML as lowercase hex digits, two per byte.
    c.push_back(response<QGetPtzPanoramaCmd>(
        "GetPtzPanoramaCmd response",
        [](QGetPtzPanoramaResponse& r) { r = {QByteArray("\x01\x02\xAB", 3), true, -2, 3, 0, 360, -90, 90}; },
        // data (count 3, bytes), isFinished unaligned at 7, then the six ints
        "03000000" "0102ab" "01" "feffffff" "03000000" "00000000" "68010000" "a6ffffff" "5a000000",
        "<GetPtzPanoramaResponse><data>0102ab</data><isFinished>true</isFinished>"
        "<verticalCorrection>-2</verticalCorrection><horizontalCorrection>3</horizontalCorrection>"
        "<xMin>0</xMin><xMax>360</xMax><yMin>-90</yMin><yMax>90</yMax></GetPtzPanoramaResponse>"));
    return c;
}

// Builds the three xmlns declarations from kMsgXmlNamespaceBase, with a leading space so the
// string can be inserted directly after the root element's name.
QString declarations()
{
    const QString base = QString::fromLatin1(kMsgXmlNamespaceBase) + "/wsdl/";
    return QString(" xmlns:base=\"%1base\" xmlns:common=\"%1common\" xmlns:ovra_messages=\"%1ovra_messages\"")
        .arg(base);
}

// Every element qualified with "ovra_messages:", the declarations on the root.
QString prefixedForm(const QString& plain)
{
    QString result = plain;
    // Qualifies every start and end tag name. For example, "</name>" becomes
    // "</ovra_messages:name>" and "<login/>" becomes "<ovra_messages:login/>". Text content is
    // never touched because the pattern needs a '<'.
    result.replace(QRegularExpression("<(/?)([A-Za-z0-9]+)"), "<\\1ovra_messages:\\2");
    // The first "/>" or ">" closes the root's start tag, since golden roots carry no attributes.
    // The declarations therefore land on the root: "<ovra_messages:CreatePtzPanorama/>" gets them
    // just before "/>".
    result.insert(result.indexOf(QRegularExpression("/?>")), declarations());
    return result;
}

} // namespace

// For each golden case, size, written bytes and read-then-rewritten bytes must all equal the
// golden hex; then one byte less room, or one byte less input, must fail.
TEST(OvraMessagesTest, BinaryFormsAreGolden)
{
    for (const RecordCase& c : goldenCases()) {
        SCOPED_TRACE(qPrintable(c.name));
        EXPECT_EQ(c.size(), c.binary.size());
        // Exactly the reported size; binaryOf requires the writer to fill it completely.
        QByteArray written(c.size(), '\0');
        EXPECT_TRUE(c.writeBinary(written));
        EXPECT_EQ(written.toHex().toStdString(), c.binary.toHex().toStdString());

        QByteArray rewritten;
        // The golden bytes must read in full into a fresh record, and must re-encode to
        // themselves.
        EXPECT_TRUE(c.readBinary(c.binary, rewritten));
        EXPECT_EQ(rewritten.toHex().toStdString(), c.binary.toHex().toStdString());

        if (!c.binary.isEmpty()) {
            // One byte of room too few: the writer refuses; one byte of input
            // too few: the reader fails.
            QByteArray tooSmall(c.binary.size() - 1, '\0');
            EXPECT_FALSE(c.writeBinary(tooSmall));
            EXPECT_FALSE(c.readBinary(c.binary.left(c.binary.size() - 1), rewritten));
        } else {
            // A record without fields writes and reads without a buffer.
            QByteArray none;
            // An empty QByteArray gives zero room and zero input; a fieldless record must succeed
            // with both.
            EXPECT_TRUE(c.writeBinary(none));
            EXPECT_TRUE(c.readBinary(none, rewritten));
        }
    }
}

// The writer must produce the plain golden text, and the prefixed text derived from it. The reader
// must accept both forms and yield the same plain text.
TEST(OvraMessagesTest, XmlFormsAreGoldenPlainAndPrefixed)
{
    for (const RecordCase& c : goldenCases()) {
        SCOPED_TRACE(qPrintable(c.name));
        EXPECT_EQ(c.writeXml(false).toStdString(), c.xml.toStdString());
        const QString prefixed = c.writeXml(true);
        EXPECT_EQ(prefixed.toStdString(), prefixedForm(c.xml).toStdString());
        // Reading is expected to ignore prefixes and declarations, so both inputs must rewrite to
        // the identical plain form.
        for (const QString& form : {c.xml, prefixed}) {
            QString rewritten;
            EXPECT_TRUE(c.readXml(form, rewritten)) << qPrintable(form);
            EXPECT_EQ(rewritten.toStdString(), c.xml.toStdString());
        }
    }
}

// Spells out one prefixed document literally, so prefixedForm's regex rewrite is itself checked
// against a fixed expectation.
TEST(OvraMessagesTest, WorkedExamplePrefixed)
{
    auto message = allocate<QSetPresetNameMsg>();
    *msgBody(message.get()) = QSetPresetName{2, "ab"};
    QString text;
    QXmlStreamWriter writer(&text);
    QMsgXmlStream stream;
    stream.writer = &writer;
    stream.prefixed = true;
    message->writeXml(stream);
    const QString base = QString::fromLatin1(kMsgXmlNamespaceBase);
    EXPECT_EQ(text, "<ovra_messages:SetPresetName xmlns:base=\"" + base + "/wsdl/base\" xmlns:common=\"" + base
                        + "/wsdl/common\" xmlns:ovra_messages=\"" + base + "/wsdl/ovra_messages\">"
                        + "<ovra_messages:preset>2</ovra_messages:preset>"
                        + "<ovra_messages:name>ab</ovra_messages:name></ovra_messages:SetPresetName>");
}

// Binary reading of a list replaces the old items rather than appending to them, and keeps only
// items read in full. Cutting 3 bytes splits the second item's password count, so just the first
// item remains.
TEST(OvraMessagesTest, ServerListCutShortKeepsTheItemsReadWhole)
{
    const QByteArray whole = QByteArray::fromHex(kServersHex);
    auto command = allocate<QSetOvraServerList>();
    // Three prior items make it visible whether reading replaces the list or appends to it.
    cmdRequest(command.get())->serverList.servers = {{"old", 1, "", ""}, {"older", 2, "", ""}, {"oldest", 3, "", ""}};
    const QByteArray cut = whole.left(whole.size() - 3);
    QMsgBinStream in = QMsgBinStream::forReading(cut);
    EXPECT_FALSE(command->readRequestBinary(in));
    const QList<QOvraServerItem>& servers = cmdRequest(command.get())->serverList.servers;
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].address, "ovra1.local");
    EXPECT_EQ(servers[0].port, 5000);
    EXPECT_EQ(servers[0].login, "admin");
    EXPECT_EQ(servers[0].password, "pw");

    // A count far beyond the bytes present allocates nothing for it.
    QByteArray huge = QByteArray::fromHex("ffffff7f") + whole.mid(4);
    QMsgBinStream hugeIn = QMsgBinStream::forReading(huge);
    EXPECT_FALSE(command->readRequestBinary(hugeIn));
    EXPECT_EQ(cmdRequest(command.get())->serverList.servers.size(), 2);
}

// Probes the XML reader's edge cases directly through command objects, without the golden helpers.
TEST(OvraMessagesTest, XmlReaderAcceptsAndRejects)
{
    // Returns the read result and copies out the info, so tests can see partially read values
    // after a failure.
    auto readCameraInfo = [](const QString& text, QOvraCameraInfo& info) {
        auto command = allocate<QGetCameraInfo>();
        QXmlStreamReader reader(text);
        QMsgXmlStream stream;
        stream.reader = &reader;
        const bool ok = command->readResponseXml(stream);
        info = cmdResponse(command.get())->info;
        return ok;
    };
    // `on` starts true so that a read which yields false proves the reader wrote the field.
    auto readOutput = [](const QString& text, bool& on) {
        auto command = allocate<QSetOutput>();
        cmdRequest(command.get())->on = true;
        QXmlStreamReader reader(text);
        QMsgXmlStream stream;
        stream.reader = &reader;
        const bool ok = command->readRequestXml(stream);
        on = cmdRequest(command.get())->on;
        return ok;
    };
    auto readServers = [](const QString& text, int& count) {
        auto command = allocate<QGetOvraServerList>();
        QXmlStreamReader reader(text);
        QMsgXmlStream stream;
        stream.reader = &reader;
        const bool ok = command->readResponseXml(stream);
        count = cmdResponse(command.get())->serverList.servers.size();
        return ok;
    };

    QOvraCameraInfo info;
    QString notANumber = QString("<GetCameraInfoResponse>%1</GetCameraInfoResponse>").arg(kInfoXml);
    // A non-numeric value does not fail the read; the field becomes 0 and the later fields are
    // still read, as tiltCorrection shows.
    notANumber.replace("<codec>2</codec>", "<codec>abc</codec>");
    EXPECT_TRUE(readCameraInfo(notANumber, info));
    EXPECT_EQ(info.codec, 0);
    EXPECT_EQ(info.tiltCorrection, 7);

    // A newline before the closing root tag is enough to fail, so the reader accepts no whitespace
    // text between elements.
    QString prettyPrinted = QString("<GetCameraInfoResponse>%1\n</GetCameraInfoResponse>").arg(kInfoXml);
    EXPECT_FALSE(readCameraInfo(prettyPrinted, info));
    QString spaceInInfo = QString("<GetCameraInfoResponse>%1</GetCameraInfoResponse>").arg(kInfoXml);
    spaceInInfo.replace("</tiltCorrection></info>", "</tiltCorrection> </info>");
    EXPECT_FALSE(readCameraInfo(spaceInInfo, info));
    QString misnamed = QString("<GetCameraInfoResponse>%1</GetCameraInfoResponse>").arg(kInfoXml);
    // An unexpected element name fails the read.
    misnamed.replace("frameRate2", "frameRate4");
    EXPECT_FALSE(readCameraInfo(misnamed, info));
    EXPECT_EQ(info.frameRate1, 25); // fields read before the failure keep their values

    bool on = true;
    // Only the word "true" reads as true; "1" is accepted but yields false.
    EXPECT_TRUE(readOutput("<SetOutputRequest><on>1</on></SetOutputRequest>", on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(readOutput("<SetOutputRequest><on>true</on></SetOutputRequest>", on));
    EXPECT_TRUE(on);
    // The field's element must carry its own name; a different one fails the read.
    EXPECT_FALSE(readOutput("<SetOutputRequest><off>true</off></SetOutputRequest>", on));

    int count = -1;
    // An explicit empty servers element is accepted and yields zero items.
    EXPECT_TRUE(readServers("<GetOvraServerListResponse><serverList><servers></servers></serverList>"
                            "</GetOvraServerListResponse>",
                            count));
    EXPECT_EQ(count, 0);
    // The items sit inside "servers", not directly in "serverList".
    EXPECT_FALSE(readServers("<GetOvraServerListResponse><serverList><item><address>a</address><port>1</port>"
                             "<login/><password/></item></serverList></GetOvraServerListResponse>",
                             count));
    // An item that fails half way fails the read.
    EXPECT_FALSE(readServers("<GetOvraServerListResponse><serverList><servers><item><address>a</address>"
                             "<port>1</port><login/></item></servers></serverList></GetOvraServerListResponse>",
                             count));
}

namespace {

// Records what is registered, in order, and keeps the allocators.
class RecordingIoManager final : public IfIoManager
{
public:
    // The manager owns the allocators handed to it and deletes them when it is destroyed.
    ~RecordingIoManager()
    {
        for (const Entry& entry : entries)
            delete entry.allocator;
    }
    // Every lookup fails; only registration is recorded.
    bool query(const Uuid&, void**) override { return false; }
    void registerAllocator(const Uuid& id, const char* name, IfIoAllocator* allocator) override
    {
        // The name is copied into a std::string, so the entry does not depend on how long the
        // caller's pointer lives.
        entries.push_back({id, name, allocator});
    }
    bool allocate(const char*, void**) override { return false; }
    bool allocate(const Uuid&, void**) override { return false; }

    struct Entry
    {
        Uuid id;
        std::string name;
        IfIoAllocator* allocator;
    };
    std::vector<Entry> entries;
};

// `id` refers to the global IID constant itself, so the table stays valid for the program's
// lifetime.
struct Registration
{
    const char* name;
    const Uuid& id;
    bool command;
};

// The expected registration order, with the command flag that each created object must report.
const std::vector<Registration> kRegistrations = {
    {"PtzMoveMsg", IID_IfPtzMoveMsg, false},
    {"PtzZoomMsg", IID_IfPtzZoomMsg, false},
    {"PtzFocusMsg", IID_IfPtzFocusMsg, false},
    {"PtzIrisMsg", IID_IfPtzIrisMsg, false},
    {"PtzPresetSaveMsg", IID_IfPtzPresetSaveMsg, false},
    {"PtzPresetRecallMsg", IID_IfPtzPresetRecallMsg, false},
    {"SetPresetNameMsg", IID_IfSetPresetNameMsg, false},
    {"DelPresetNameMsg", IID_IfDelPresetNameMsg, false},
    {"CreatePtzPanoramaMsg", IID_IfCreatePtzPanoramaMsg, false},
    {"StopCreatingPtzPanoramaMsg", IID_IfStopCreatingPtzPanoramaMsg, false},
    {"GetOvraServerList", IID_IfGetOvraServerList, true},
    {"SetOvraServerList", IID_IfSetOvraServerList, true},
    {"GetOvraServerStates", IID_IfGetOvraServerStates, true},
    {"GetCameraInfo", IID_IfGetCameraInfo, true},
    {"SetCameraInfo", IID_IfSetCameraInfo, true},
    {"SetOutput", IID_IfSetOutput, true},
    {"PtzCmd", IID_IfPtzCmd, true},
    {"GetPtzPanoramaCmd", IID_IfGetPtzPanoramaCmd, true},
};

} // namespace

// The two literal Uuids pin identity values for the first and last types in the table. The
// remaining checks compare registration order, ids and names with kRegistrations.
TEST(OvraMessagesTest, RegisteredInTableOrderUnderIdAndName)
{
    EXPECT_EQ(IID_IfPtzMoveMsg, (Uuid{0x36E9A945, 0xC733, 0x4E77, {0xAC, 0x51, 0x15, 0x90, 0xF6, 0x90, 0x4C, 0xAC}}));
    EXPECT_EQ(IID_IfGetPtzPanoramaCmd,
              (Uuid{0xDB62B005, 0x2335, 0x447E, {0xA7, 0x50, 0x99, 0x54, 0x54, 0x2B, 0xAB, 0x9E}}));

    RecordingIoManager io;
    registerOvraMessages(&io);
    ASSERT_EQ(io.entries.size(), kRegistrations.size());
    for (size_t i = 0; i < kRegistrations.size(); ++i) {
        SCOPED_TRACE(kRegistrations[i].name);
        EXPECT_EQ(io.entries[i].id, kRegistrations[i].id);
        EXPECT_EQ(io.entries[i].name, kRegistrations[i].name);
        EXPECT_NE(io.entries[i].allocator, nullptr);
    }
    // A null manager must be tolerated without a crash.
    registerOvraMessages(nullptr); // nothing to register with
}

// Through the real IO manager, by name and by id, as a sender creates them:
// each object names itself, answers exactly its own interface, its family's
// and the base ones, and starts pending.
TEST(OvraMessagesTest, CreatedThroughTheIoManagerByNameAndById)
{
    // Uses the real manager, so allocation by name and by id goes through the registered
    // allocators.
    QIoManager io;
    registerOvraMessages(&io);
    io.close();
    const std::vector<Uuid> others = {IfUnknownInterface::IID, IID_IfSetOutput, IID_IfPtzMoveMsg};
    for (const Registration& r : kRegistrations) {
        SCOPED_TRACE(r.name);
        void* byName = nullptr;
        ASSERT_TRUE(io.allocate(r.name, &byName));
        QIfPtr<IfMsgBase> object;
        // Takes over the pointer that allocate returned, so it is released when the test case
        // ends.
        object.adopt(static_cast<IfMsgBase*>(byName));
        EXPECT_EQ(*object->iid(), r.id);
        EXPECT_STREQ(object->name(), r.name);
        EXPECT_EQ(object->isCommand(), r.command);
        EXPECT_TRUE(object->isPending());

        // Every type answers its own id and the shared bases. IfMsg is answered only by messages,
        // and IfCmd and IfCmdBase only by commands. Unrelated ids are refused; the last entry
        // swaps to IID_IfPtzCmd when the type is SetOutput itself.
        const std::vector<std::pair<Uuid, bool>> answers = {
            {r.id, true},
            {IfMsgBase::IID, true},
            {IfUnknownObject::IID, true},
            {IfMsg::IID, !r.command},
            {IfCmd::IID, r.command},
            {IfCmdBase::IID, r.command},
            {IfUnknownInterface::IID, false},
            {r.id == IID_IfSetOutput ? IID_IfPtzCmd : IID_IfSetOutput, false},
        };
        for (const auto& [id, answered] : answers) {
            void* out = nullptr;
            EXPECT_EQ(object->query(id, &out), answered);
            // A successful query returns the object itself with one more reference. decRef drops
            // that reference and must leave 1, the one held by `object`.
            if (answered) {
                EXPECT_EQ(out, static_cast<void*>(object.get()));
                EXPECT_EQ(object->decRef(), 1);
            }
        }

        void* byId = nullptr;
        ASSERT_TRUE(io.allocate(r.id, &byId));
        QIfPtr<IfMsgBase> second;
        second.adopt(static_cast<IfMsgBase*>(byId));
        // Allocation by id creates a new object rather than reusing the one made by name.
        EXPECT_NE(second.get(), object.get());
        EXPECT_STREQ(second->name(), r.name);

        if (r.command) {
            // A command cancelled once it has succeeded stays succeeded.
            auto command = QIfPtr<IfCmd>::queryFrom(object.get());
            ASSERT_TRUE(command);
            // The command completes successfully first, so the cancel that follows must not change
            // its state.
            command->complete(true);
            command->cancel();
            EXPECT_TRUE(command->isSucceeded());
        } else {
            // For a message, cancel leaves it pending.
            object->cancel();
            EXPECT_TRUE(object->isPending());
        }
    }
}
