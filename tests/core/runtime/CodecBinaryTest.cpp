/*
 * Tests the binary message codec against fixed byte forms. Ints are four bytes, low byte first; a
 * string is a four-byte count of UTF-16 units followed by two bytes per unit. For each case, the
 * size function, the writer and a read followed by a rewrite must all match the expected bytes.
 * ExactBuffer allocates exactly the bytes under test, so the write and read loops over every
 * shorter length show that a short buffer or truncated data fails without crossing its end. Other
 * cases check huge counts, lists that are emptied first and a stream with no buffer.
 */
#include "MsgTestTypes.h"

#include "QMsgBinCodec.h"
#include "QMsgBinStream.h"
#include "QMsgFieldCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace msgtest;

namespace {

// The expected forms are written as spaced hex for reading; the spaces are removed before
// decoding.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// One record's binary form: how to write it into a stream, how to read a
// fresh record from a stream and write that again.
struct BinaryCase
{
    const char* name;
    std::function<int()> size;
    std::function<bool(QMsgBinStream&)> write;
    std::function<bool(QMsgBinStream&, QMsgBinStream&)> readAndRewrite;
    QByteArray expected;
};

// The record is captured by value. readAndRewrite reads into a default-constructed R and writes it
// again, so a read is checked byte for byte instead of field by field.
template <class R>
BinaryCase binaryCase(const char* name, R record, const char* hex)
{
    BinaryCase c;
    c.name = name;
    c.size = [record] { return msgRecordBinarySize(record); };
    c.write = [record](QMsgBinStream& stream) { return msgRecordWriteBinary(stream, record); };
    c.readAndRewrite = [](QMsgBinStream& in, QMsgBinStream& out) {
        R fresh{};
        return msgRecordReadBinary(in, fresh) && msgRecordWriteBinary(out, fresh);
    };
    c.expected = bytes(hex);
    return c;
}

// A buffer of exactly `size` bytes, so that any read or write past its end
// is caught by the address sanitizer, followed by nothing.
struct ExactBuffer
{
    // Contents longer than size are cut, which is how the read tests build a truncated form.
    explicit ExactBuffer(const QByteArray& contents, int size)
        : data(new uchar[size_t(size)]), length(size)
    {
        std::memcpy(data.get(), contents.constData(), size_t(qMin(size, contents.size())));
    }
    QMsgBinStream stream() { return QMsgBinStream(data.get(), length); }
    QByteArray bytes(int n) const { return QByteArray(reinterpret_cast<const char*>(data.get()), n); }

    std::unique_ptr<uchar[]> data;
    int length;
};

std::vector<BinaryCase> binaryGoldenCases()
{
    std::vector<BinaryCase> cases;
    cases.push_back(binaryCase("two ints, one negative", QPtzMove{5, -3}, "05000000 FDFFFFFF"));
    cases.push_back(binaryCase("int and string", QSetPresetName{2, "ab"}, "02000000 02000000 6100 6200"));
    // An empty string is only its zero count, four bytes with no units after it.
    cases.push_back(binaryCase("empty string is a zero count", QSetPresetName{2, ""}, "02000000 00000000"));
    // A record with no fields has a size of 0 and writes nothing.
    cases.push_back(binaryCase("empty record is no bytes", QSchedulerTasksReq{}, ""));
    cases.push_back(binaryCase("empty list of records", QSchedulerTasksRes{}, "00000000"));
    cases.push_back(binaryCase("list of one record", QSchedulerTasksRes{{QTaskItem{"a", "b", true}}},
                               "01000000 01000000 6100 01000000 6200 01"));
    cases.push_back(binaryCase("nested record", QSetTaskItemReq{QTaskItem{"t1", "", false}},
                               "02000000 7400 3100 00000000 00"));
    cases.push_back(binaryCase("strings around an int", QLoginRequest{"abc", 5000, "u", ""},
                               "03000000 610062006300 88130000 01000000 7500 00000000"));
    // 0x0000000100000002 is written as its low word 2, then its high word 1, each four bytes low
    // byte first.
    cases.push_back(binaryCase("int64 low word first",
                               QSetTaskDatesReq{"", "", Q_INT64_C(0x0000000100000002), Q_INT64_C(-1)},
                               "00000000 00000000 02000000 01000000 FFFFFFFF FFFFFFFF"));
    cases.push_back(binaryCase("byte array then an unaligned bool",
                               QGetPtzPanoramaResponse{QByteArray("\xAA\xBB\xCC", 3), true, 1, -1, 2, 3, 4, 5},
                               "03000000 AABBCC 01 01000000 FFFFFFFF 02000000 03000000 04000000 05000000"));
    cases.push_back(binaryCase("empty byte array keeps its length",
                               QSaveFileRequest{"f", QTestFileInfo{7, 2, ""}, QByteArray()},
                               "01000000 6600 07000000 02000000 00000000 00000000 00000000"));
    cases.push_back(binaryCase("string list with an empty string", QServerStates{{"x", ""}},
                               "02000000 01000000 7800 00000000"));
    // U+1F600 is outside 16 bits, so it is counted as two units and written as four bytes.
    cases.push_back(binaryCase("surrogate pair is two code units", QSetPresetName{0, QString::fromUtf8("\xF0\x9F\x98\x80")},
                               "00000000 02000000 3DD8 00DE"));
    cases.push_back(binaryCase("file list: names then infos",
                               QGetFileListResponse{{"a"}, {QTestFileInfo{1, 3, "gui"}}},
                               "01000000 01000000 6100 01000000 01000000 03000000 00000000 03000000 670075006900"));

    // The 672-entry week array is written as one byte per entry with no count, so the form is 4 +
    // 2 bytes of title plus 672 bytes, 678 in all.
    QTimeTableRes table;
    table.title = "w";
    table.week[0] = true;
    table.week[671] = true;
    QByteArray week(672, '\0');
    week[0] = 1;
    week[671] = 1;
    BinaryCase weekCase = binaryCase("fixed bool array, no count", table, "01000000 7700");
    weekCase.expected += week;
    cases.push_back(weekCase);
    return cases;
}

} // namespace

// The size must match before any buffer is sized from it; the read must then consume every byte
// and the rewrite must reproduce them.
TEST(CodecBinaryTest, GoldenBytesSizesAndRoundTrips)
{
    for (const BinaryCase& c : binaryGoldenCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.size(), c.expected.size());

        ExactBuffer out(QByteArray(), c.expected.size());
        QMsgBinStream writeStream = out.stream();
        ASSERT_TRUE(c.write(writeStream));
        EXPECT_EQ(writeStream.consumed(), c.expected.size());
        EXPECT_EQ(out.bytes(out.length).toHex(' '), c.expected.toHex(' '));

        ExactBuffer in(c.expected, c.expected.size());
        ExactBuffer again(QByteArray(), c.expected.size());
        QMsgBinStream readStream = in.stream();
        QMsgBinStream rewriteStream = again.stream();
        ASSERT_TRUE(c.readAndRewrite(readStream, rewriteStream));
        EXPECT_EQ(readStream.remaining(), 0);
        EXPECT_EQ(again.bytes(again.length).toHex(' '), c.expected.toHex(' '));
    }
}

// Every buffer shorter than the form fails the write without touching a byte
// past its end; the fields that fitted stay written.
TEST(CodecBinaryTest, WriterStopsAtTheEndOfEveryShortBuffer)
{
    for (const BinaryCase& c : binaryGoldenCases()) {
        SCOPED_TRACE(c.name);
        // Every room from 0 up to one byte short of the full form is tried.
        for (int n = 0; n < c.expected.size(); ++n) {
            ExactBuffer out(QByteArray(), n);
            QMsgBinStream stream = out.stream();
            EXPECT_FALSE(c.write(stream)) << "room " << n;
            ASSERT_LE(stream.consumed(), n);
            // The bytes the writer did put down must be exactly the start of the full form.
            EXPECT_EQ(out.bytes(int(stream.consumed())), c.expected.left(int(stream.consumed())));
        }
    }
}

// Every form cut short fails to read, and the reader never goes past the end.
TEST(CodecBinaryTest, ReaderFailsOnEveryTruncation)
{
    for (const BinaryCase& c : binaryGoldenCases()) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < c.expected.size(); ++n) {
            ExactBuffer in(c.expected, n);
            // The sink is full size, so any failure comes from the short input and not from
            // rewriting.
            ExactBuffer sink(QByteArray(), c.expected.size());
            QMsgBinStream stream = in.stream();
            QMsgBinStream out = sink.stream();
            EXPECT_FALSE(c.readAndRewrite(stream, out)) << "length " << n;
            EXPECT_LE(stream.consumed(), n);
        }
    }
}

TEST(CodecBinaryTest, AnyNonZeroByteReadsAsTrue)
{
    // The byte here is 2, not 1; it still reads as true.
    ExactBuffer in(bytes("02"), 1);
    QMsgBinStream stream = in.stream();
    QLoginResponse response;
    ASSERT_TRUE(msgRecordReadBinary(stream, response));
    EXPECT_TRUE(response.admin);
}

// Counts in the data are believed only as far as the bytes present: a huge
// count fails the read at once instead of sizing anything for it.
TEST(CodecBinaryTest, CountsBeyondTheDataFailWithoutAllocating)
{
    struct Case
    {
        const char* name;
        const char* hex;
        std::function<bool(QMsgBinStream&)> read;
    };
    // Each count claims more than the bytes after it; "one unit too many" claims 2 units with only
    // 2 bytes (one unit) present.
    const std::vector<Case> cases = {
        {"string count 2^32-1", "FFFFFFFF 6100",
         [](QMsgBinStream& s) { QString v; return binReadString(s, v); }},
        {"string count 2^31", "00000080 6100",
         [](QMsgBinStream& s) { QString v; return binReadString(s, v); }},
        {"string count one unit too many", "02000000 6100",
         [](QMsgBinStream& s) { QString v; return binReadString(s, v); }},
        {"byte array length 2^31-1", "FFFFFF7F AABB",
         [](QMsgBinStream& s) { QByteArray v; return binReadByteArray(s, v); }},
        {"byte array length 2^32-1", "FFFFFFFF AABB",
         [](QMsgBinStream& s) { QByteArray v; return binReadByteArray(s, v); }},
        {"string list count 2^32-1", "FFFFFFFF 00000000",
         [](QMsgBinStream& s) { QStringList v; return binReadStringList(s, v); }},
        {"record list count 2^32-1", "FFFFFFFF 00000000",
         [](QMsgBinStream& s) { QSchedulerTasksRes v; return msgRecordReadBinary(s, v); }},
        {"list of empty records claims more than the bytes left", "FFFFFFFF 00",
         [](QMsgBinStream& s) { QNothingList v; return msgRecordReadBinary(s, v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = bytes(c.hex);
        ExactBuffer in(data, data.size());
        QMsgBinStream stream = in.stream();
        EXPECT_FALSE(c.read(stream));
        EXPECT_LE(stream.consumed(), data.size());
    }
}

// A count of 2 with 2 bytes left is accepted, unlike the claim of 2^32-1 with 1 byte left above.
TEST(CodecBinaryTest, ListOfEmptyRecordsWithinTheBytesLeftReads)
{
    ExactBuffer in(bytes("02000000 0000"), 6);
    QMsgBinStream stream = in.stream();
    QNothingList list;
    ASSERT_TRUE(msgRecordReadBinary(stream, list));
    EXPECT_EQ(list.items.size(), 2);
}

// A list is emptied first; the items read whole before a failure stay.
TEST(CodecBinaryTest, ListCutInItsSecondItemKeepsTheFirst)
{
    struct Case
    {
        const char* name;
        const char* hex;
        std::function<int(QMsgBinStream&, bool&)> read;
    };
    // In the records case the second item's second string claims one unit but has only one byte;
    // in the strings case the second string claims 5 units with one present.
    const std::vector<Case> cases = {
        {"records", "02000000 01000000 6100 01000000 6200 01 01000000 63",
         [](QMsgBinStream& s, bool& ok) {
             // Three old items are placed first, so a size of 1 afterwards shows the list was
             // emptied before reading and the whole first item kept.
             QSchedulerTasksRes v{{QTaskItem{"old", "old", true}, QTaskItem{}, QTaskItem{}}};
             ok = msgRecordReadBinary(s, v);
             return v.taskList.size();
         }},
        {"strings", "02000000 01000000 6100 05000000 6200",
         [](QMsgBinStream& s, bool& ok) {
             QStringList v{"old", "old", "old"};
             ok = binReadStringList(s, v);
             return v.size();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = bytes(c.hex);
        ExactBuffer in(data, data.size());
        QMsgBinStream stream = in.stream();
        bool ok = true;
        EXPECT_EQ(c.read(stream, ok), 1);
        EXPECT_FALSE(ok);
    }
}

// A default stream has no bytes, so a bool, which needs one, fails both ways, while an empty
// record needs none and succeeds.
TEST(CodecBinaryTest, StreamWithoutBufferHasNoRoom)
{
    QMsgBinStream stream;
    EXPECT_EQ(stream.remaining(), 0);
    EXPECT_FALSE(binWriteBool(stream, true));
    bool flag = false;
    EXPECT_FALSE(binReadBool(stream, flag));
    QSchedulerTasksReq empty;
    EXPECT_TRUE(msgRecordWriteBinary(stream, empty));
    EXPECT_TRUE(msgRecordReadBinary(stream, empty));
}

TEST(CodecBinaryTest, StringListSizeIsFourPlusEachString)
{
    EXPECT_EQ(binSizeStringList({}), 4);
    // Four bytes for the list count, then each string's four-byte count plus two bytes per unit:
    // "" adds 4 and "abc" adds 4 + 6.
    EXPECT_EQ(binSizeStringList({"", "abc"}), 4 + 4 + 4 + 6);
}
