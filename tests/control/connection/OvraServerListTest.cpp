// Server ids and the list changes the wizard makes, on lists in memory.
#include "OvraServerList.h"

#include <gtest/gtest.h>

TEST(OvraServerList, IdsAndIndexesOfServers)
{
    const struct
    {
        int index;
        const char* id;
    } ids[] = {{-1, ""}, {0, "ovra.001"}, {9, "ovra.010"}, {998, "ovra.999"}, {999, "ovra.1000"}};
    for (const auto& c : ids) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(QString::fromLatin1(c.id), ovraServerId(c.index));
        if (c.index >= 0) {
            EXPECT_EQ(c.index, ovraServerIndex(QString::fromLatin1(c.id)));
        }
    }
    const struct
    {
        const char* id;
        int index;
    } indexes[] = {{"ovra.001", 0},          {"ovra.002.extra", 1}, {"ovra.abc", -1}, {"OVRA.001", -1},
                   {"video.1", -1},          {"", -1},              {"ovra.", -1},    {"xovra.001", -1},
                   {"ovra.1000", 999}};
    for (const auto& c : indexes) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.index, ovraServerIndex(QString::fromLatin1(c.id)));
    }
}

namespace {

OvraServerEntry server(const char* address)
{
    return OvraServerEntry{QString::fromLatin1(address), 9000, "op", "pw"};
}

QStringList addresses(const QList<OvraServerEntry>& servers)
{
    QStringList out;
    for (const OvraServerEntry& s : servers)
        out << (s.isFree() ? QStringLiteral("-") : s.address);
    return out;
}

} // namespace

TEST(OvraServerList, AddTakesTheFirstFreeSlotOrAppendsAndRemoveLeavesAFreeSlot)
{
    const OvraServerEntry free;
    // An entry with only a port still counts as free, as the second case shows.
    const OvraServerEntry portOnly{QString(), 9000, QString(), QString()};
    const struct
    {
        const char* name;
        QList<OvraServerEntry> before;
        int index;
        int result;
        QStringList after;
    } adds[] = {
        {"first free slot", {server("a"), free, free}, -1, 1, {"a", "new", "-"}},
        {"a port alone keeps a slot free", {server("a"), portOnly}, -1, 1, {"a", "new"}},
        {"no free slot appends", {server("a"), server("b")}, -1, 2, {"a", "b", "new"}},
        {"empty list appends", {}, -1, 0, {"new"}},
        {"given index replaces", {server("a"), server("b")}, 0, 0, {"new", "b"}},
        {"index at the size", {server("a")}, 1, -1, {"a"}},
        {"index below -1", {server("a")}, -2, -1, {"a"}},
    };
    for (const auto& c : adds) {
        SCOPED_TRACE(c.name);
        QList<OvraServerEntry> list = c.before;
        EXPECT_EQ(c.result, placeOvraServer(list, c.index, server("new")));
        EXPECT_EQ(c.after, addresses(list));
    }

    const struct
    {
        const char* name;
        int index;
        int result;
        QStringList after;
    } removes[] = {
        {"middle", 1, 1, {"a", "-", "c"}},
        {"last keeps the length", 2, 2, {"a", "b", "-"}},
        {"index at the size", 3, -1, {"a", "b", "c"}},
        {"no server", -1, -1, {"a", "b", "c"}},
    };
    for (const auto& c : removes) {
        SCOPED_TRACE(c.name);
        QList<OvraServerEntry> list{server("a"), server("b"), server("c")};
        EXPECT_EQ(c.result, clearOvraServer(list, c.index));
        EXPECT_EQ(c.after, addresses(list));
        if (c.result >= 0) {
            EXPECT_EQ(0, list.at(c.result).port);
        }
    }
}
