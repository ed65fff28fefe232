// The archive map reply of the recording server: its word counts are checked
// against the packet, its run-length lists expand only up to a bound, and
// each camera's slots get the colour of the most telling list.

#include "QOvraMapReply.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr qint32 kRun = qint32(0x80000000u);
constexpr int kRed = int(0xFFFF0000u);
constexpr int kYellow = int(0xFFFFFF00u);
constexpr int kGreen = int(0xFF00FF00u);
constexpr int kBlue = int(0xFF0000FFu);

// Writes a little-endian value of `width` bytes into a record, byte by byte.
void put(QByteArray& record, int offset, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        record[offset + i] = char((value >> (8 * i)) & 0xff);
}

struct Lists
{
    std::vector<qint32> recorded;
    std::vector<qint32> alarm;
    std::vector<qint32> motion;
};

// A record 17 payload with the given lists; the counts, length and flags may
// be overridden to describe what the packet does not hold.
QByteArray mapReply(const Lists& lists, quint32 flags = 0x80000000u)
{
    QByteArray reply(QOvraMapReply::kHeaderSize, '\0');
    const qint64 times[4] = {1000, 2000, 1000, 2000};
    for (int i = 0; i < 4; ++i)
        put(reply, 8 * i, quint64(times[i]), 8);
    const std::vector<qint32>* all[3] = {&lists.recorded, &lists.alarm, &lists.motion};
    int words = 0;
    for (int k = 0; k < 3; ++k) {
        put(reply, 32 + 4 * k, quint64(qint32(all[k]->size())), 4);
        for (qint32 word : *all[k]) {
            char bytes[4];
            qToLittleEndian<qint32>(word, bytes);
            reply.append(bytes, 4);
            ++words;
        }
    }
    put(reply, 44, quint64(4 * words), 4);
    put(reply, 48, quint64(flags), 4);
    return reply;
}

void put32(QByteArray& reply, int offset, qint32 value)
{
    put(reply, offset, quint64(value), 4);
}

bool parse(QOvraMapReply& reply, const QByteArray& bytes, QString* error)
{
    return reply.parse(reinterpret_cast<const uchar*>(bytes.constData()), quint32(bytes.size()), error);
}

} // namespace

// Camera 3 is recorded over 20 slots, with motion in slots 5..9 and an alarm
// in slot 10; camera 0 only in slot 0.
TEST(OvraMapReply, SlotsTakeTheColourOfTheMostTellingList)
{
    Lists lists;
    lists.recorded = {1, 0x9, kRun | 19, 0x8, kRun | 5, 0};
    lists.alarm = {kRun | 10, 0, 1, 0x8};
    lists.motion = {kRun | 5, 0, kRun | 5, 0x8};
    QOvraMapReply reply;
    QString error;
    ASSERT_TRUE(parse(reply, mapReply(lists), &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(25, reply.slotCount());
    EXPECT_EQ(1000, reply.rangeBegin());
    EXPECT_EQ(2000, reply.spanEnd());

    const QVector<int> camera3 = reply.colours(3);
    ASSERT_EQ(25, camera3.size());
    for (int m = 0; m < 25; ++m) {
        const int expected = m == 10 ? kRed : (m >= 5 && m < 10) ? kYellow : m < 20 ? kGreen : kBlue;
        EXPECT_EQ(expected, camera3[m]) << "slot " << m;
    }
    const QVector<int> camera0 = reply.colours(0);
    EXPECT_EQ(kGreen, camera0[0]);
    EXPECT_EQ(kBlue, camera0[1]);
    // A camera that no list names is blue throughout; slots that the alarm
    // and motion lists leave out count as clear.
    EXPECT_EQ(QVector<int>(25, kBlue), reply.colours(31));
}

TEST(OvraMapReply, RepliesThatDoNotFitTheirPacketAreDropped)
{
    const Lists good{{kRun | 1500, 0x1}, {kRun | 1500, 0}, {kRun | 1500, 0}};
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool logged;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut short", mapReply(good).left(40), true});
    cases.push_back({"lists cut short", mapReply(good).chopped(4), true});
    {
        QByteArray bytes = mapReply(good);
        put32(bytes, 44, -4);
        cases.push_back({"negative length", bytes, true});
    }
    {
        QByteArray bytes = mapReply(good);
        put32(bytes, 44, 0x7fffffff);
        cases.push_back({"length beyond the packet", bytes, true});
    }
    {
        QByteArray bytes = mapReply(good);
        put32(bytes, 36, -1);
        cases.push_back({"negative word count", bytes, true});
    }
    {
        QByteArray bytes = mapReply(good);
        put32(bytes, 32, 0x7fffffff);
        put32(bytes, 36, 0x7fffffff);
        cases.push_back({"word counts beyond the length", bytes, true});
    }
    cases.push_back({"overlong run", mapReply({{kRun | 0x7fffffff, 0x1}, {}, {}}), true});
    cases.push_back({"overlong literal list",
                     mapReply({{kRun | 1500, 0x1}, {}, {kRun | 5000, 0, kRun | 1001, 0}}), true});
    cases.push_back({"flags without the top bit", mapReply(good, 0x7fffffffu), false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QOvraMapReply reply;
        QString error;
        EXPECT_FALSE(parse(reply, c.bytes, &error));
        EXPECT_EQ(c.logged, !error.isEmpty()) << error.toStdString();
    }

    QOvraMapReply reply;
    QString error;
    EXPECT_FALSE(reply.parse(nullptr, 0, &error));
    // Exactly the bound is still a map.
    EXPECT_TRUE(parse(reply, mapReply({{kRun | QOvraMapReply::kMaxSlots, 0x1}, {}, {}}), &error));
    EXPECT_EQ(QOvraMapReply::kMaxSlots, reply.slotCount());
}

// A run that reaches beyond its list ends that list; the slots before it stay.
TEST(OvraMapReply, ARunBeyondItsListEndsTheExpansion)
{
    QOvraMapReply reply;
    QString error;
    ASSERT_TRUE(parse(reply, mapReply({{kRun | 3, 0x4, 5, 0x4}, {}, {}}), &error));
    EXPECT_EQ(QVector<int>({kGreen, kGreen, kGreen}), reply.colours(2));
}
