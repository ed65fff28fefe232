/*
 * Unit tests of QCoreArchiveMap on its own, with no scheduler. They cover interface queries and
 * reference counts, how resample spreads the map's fixed set of buckets over any number of
 * outputs, how update writes a span of values into the buckets for a given time range, and when
 * the map sends its change notification. The fixture's map starts with one reference, held by the
 * QIfPtr. The helper buckets reads exactly kBucketCount outputs and resampled reads any count;
 * both seed the outputs with -7 so that any output resample skips shows up.
 */
#include "IfArchiveMap.h"
#include "IfArchiveMapEx.h"
#include "QCoreArchiveMap.h"
#include "QCoreCallback.h"
#include "QIfPtr.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

namespace {

// The tests take this to be 1500, so that over the range 0..1500 each millisecond is one bucket.
constexpr int kBuckets = QCoreArchiveMap::kBucketCount;

// Counts the map's change notifications.
class ChangeCounter
{
public:
    explicit ChangeCounter(IfArchiveMap* map) { m_callbacks.connect(map->changeNotify(), this, &ChangeCounter::changed); }
    void changed() { ++count; }
    int count = 0;

private:
    QCoreCallback m_callbacks;
};

class ArchiveMapTest : public ::testing::Test
{
protected:
    std::vector<int> buckets()
    {
        std::vector<int> out(kBuckets, -7);
        map->resample(out.data(), kBuckets);
        return out;
    }

    std::vector<int> resampled(int count)
    {
        std::vector<int> out(count, -7);
        map->resample(out.data(), count);
        return out;
    }

    // Range 0..1500 with bucket j holding j + 1.
    void fillRamp()
    {
        std::vector<int> values(kBuckets);
        std::iota(values.begin(), values.end(), 1);
        map->update(0, 1500, 0, 1500, values.data(), kBuckets);
    }

    QIfPtr<QCoreArchiveMap> map{new QCoreArchiveMap(nullptr, "map.arch.0.srv.1")};
};

} // namespace

TEST_F(ArchiveMapTest, AnswersItsInterfacesWithAReference)
{
    EXPECT_EQ("map.arch.0.srv.1", map->name());
    for (const Uuid* id : {&IfUnknownObject::IID, &IfArchiveMap::IID, &IfArchiveMapEx::IID}) {
        void* out = nullptr;
        ASSERT_TRUE(map->query(*id, &out));
        EXPECT_EQ(static_cast<void*>(static_cast<IfArchiveMapEx*>(map.get())), out);
        // Each successful query adds a reference, so the count is two until decRef hands that
        // reference back.
        EXPECT_EQ(2, map->refCount());
        map->decRef();
    }
    // out starts non-null so that the check below can show a refused query clears it.
    void* out = &out;
    // The plain unknown-interface id is refused, although the IfUnknownObject id is answered.
    EXPECT_FALSE(map->query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(1, map->refCount());
}

TEST_F(ArchiveMapTest, FreshMapResamplesToZeros)
{
    EXPECT_EQ(0, map->beginTime());
    EXPECT_EQ(0, map->endTime());
    // Counts below, equal to and above the bucket count all give zeros.
    for (int count : {1, 7, 750, 1500, 3000})
        EXPECT_EQ(std::vector<int>(count, 0), resampled(count)) << count;
}

TEST_F(ArchiveMapTest, ResampleTable)
{
    fillRamp();
    struct Case
    {
        int count;
        std::vector<std::pair<int, int>> outputToBucket;
    };
    // Each pair maps an output index to the bucket it reads, which matches b * 1500 / count
    // rounded down. For 1000 outputs, outputs 0, 1, 2 and 999 read buckets 0, 1, 3 and 1498.
    const Case cases[] = {
        {1500, {{0, 0}, {1, 1}, {1499, 1499}}},
        {750, {{0, 0}, {1, 2}, {2, 4}, {749, 1498}}},
        {1000, {{0, 0}, {1, 1}, {2, 3}, {999, 1498}}},
        {3000, {{0, 0}, {1, 0}, {2, 1}, {2999, 1499}}},
        {1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<int> out = resampled(c.count);
        for (const auto& [b, bucket] : c.outputToBucket)
            EXPECT_EQ(bucket + 1, out[b]) << "count " << c.count << " output " << b;
    }
    // With 750 outputs every even bucket is read, so output b holds bucket 2b, whose value is 2b +
    // 1.
    std::vector<int> everyOther(750);
    for (int b = 0; b < 750; ++b)
        everyOther[b] = 2 * b + 1;
    EXPECT_EQ(everyOther, resampled(750));

    // Nothing to do for no room.
    map->resample(nullptr, 10);
    // The zero count must leave its seed in place, and the null pointer above must not be written
    // through.
    int untouched = -7;
    map->resample(&untouched, 0);
    EXPECT_EQ(-7, untouched);
}

TEST_F(ArchiveMapTest, FullSpanUpdateSplitsTheBucketsAndNotifiesAtOnce)
{
    ChangeCounter changes(map.get());
    const int values[] = {11, 22};
    // Two values over the whole range 0..1000 split the buckets in half: 11 fills buckets 0..749
    // and 22 fills 750..1499.
    map->update(0, 1000, 0, 1000, values, 2);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(0, map->beginTime());
    EXPECT_EQ(1000, map->endTime());
    std::vector<int> expected(kBuckets, 22);
    std::fill(expected.begin(), expected.begin() + 750, 11);
    EXPECT_EQ(expected, buckets());

    // A wider range keeps the old values at their times; the rest is empty.
    map->update(0, 2000, 0, 0, nullptr, 0);
    EXPECT_EQ(2000, map->endTime());
    std::fill(expected.begin(), expected.begin() + 375, 11);
    std::fill(expected.begin() + 375, expected.begin() + 750, 22);
    std::fill(expected.begin() + 750, expected.end(), 0);
    EXPECT_EQ(expected, buckets());
}

TEST_F(ArchiveMapTest, PartialAndStraySpans)
{
    fillRamp();
    const int values[] = {-1, -2, -3};
    // 300..600 in three values: 100 buckets each; bucket 600 starts at the
    // span's end and is past the last value.
    map->update(0, 1500, 300, 600, values, 3);
    std::vector<int> expected(kBuckets);
    std::iota(expected.begin(), expected.end(), 1);
    std::fill(expected.begin() + 300, expected.begin() + 400, -1);
    std::fill(expected.begin() + 400, expected.begin() + 500, -2);
    std::fill(expected.begin() + 500, expected.begin() + 600, -3);
    EXPECT_EQ(expected, buckets());

    // Spans beside the range touch nothing.
    map->update(0, 1500, 2000, 3000, values, 3);
    // A span ending before the range begins is ignored, just as one starting after the range ends.
    map->update(0, 1500, -500, -100, values, 3);
    EXPECT_EQ(expected, buckets());
}

TEST_F(ArchiveMapTest, EmptyRangeFillsOnlyTheFirstBucket)
{
    const int value = 5;
    // A range whose begin equals its end has no width, so the value lands only in bucket 0 and
    // every other bucket stays zero.
    map->update(500, 500, 500, 500, &value, 1);
    std::vector<int> expected(kBuckets, 0);
    expected[0] = 5;
    EXPECT_EQ(expected, buckets());
    EXPECT_EQ(std::vector<int>(10, 5), resampled(10)) << "every time maps to bucket 0";
}

TEST_F(ArchiveMapTest, PartialUpdatesAreThinned)
{
    ChangeCounter changes(map.get());
    const int value = 1;
    // The first update follows none for long: it notifies.
    map->update(0, 1000, 0, 100, &value, 1);
    EXPECT_EQ(1, changes.count);
    // The next right after it does not.
    map->update(0, 1000, 100, 200, &value, 1);
    EXPECT_EQ(1, changes.count);
    // One that reaches the range end always does.
    map->update(0, 1000, 900, 1000, &value, 1);
    EXPECT_EQ(2, changes.count);
    map->update(0, 1000, 900, 1000, &value, 1);
    EXPECT_EQ(3, changes.count);
}

// Times come from the recording servers: any value must be handled without
// overflow (the sanitizer build checks).
TEST_F(ArchiveMapTest, ExtremeTimesStayWellDefined)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const int values[] = {3, 4};
    // The span covers all of qint64 and its midpoint falls at about zero, so the whole range
    // 0..1500 lies in the second value's half and every bucket reads 4.
    map->update(0, 1500, kMin, kMax, values, 2);
    EXPECT_EQ(std::vector<int>(kBuckets, 4), buckets());

    // Range and span both cover all of qint64, a width that does not fit in a qint64, yet the
    // first value fills the first half of the buckets and the second value fills the rest.
    map->update(kMin, kMax, kMin, kMax, values, 2);
    const std::vector<int> out = buckets();
    EXPECT_EQ(3, out.front());
    EXPECT_EQ(4, out.back());
    // Bucket 750 starts half a millisecond before the middle of this odd span.
    EXPECT_EQ(3, out[750]);
    EXPECT_EQ(4, out[751]);
    // Resampling that range to ten outputs keeps the first value at the start and the last value
    // at the end.
    const std::vector<int> ten = resampled(10);
    EXPECT_EQ(3, ten.front());
    EXPECT_EQ(4, ten.back());
}
