// The geometry of a grid layout: parsing a catalogue element, repairing what
// it is given, checking and changing areas, storing itself and the pixels an
// area covers.
#include "LocalSettingsFile.h"
#include "QGridData.h"
#include "QSettingsLocal.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Entries by index: the non-null ones, the rest null.
using Areas = QVector<QPair<int, QRect>>;

// Parses the XML and returns its root element. A parse failure fails the calling test but still
// returns, giving a null element. The element stays usable after doc goes, because Qt's DOM nodes
// share their document.
QDomElement element(const QString& xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml)) << qPrintable(xml);
    return doc.documentElement();
}

// Builds the rects() list expected for a grid of count cells: a null rect for each cell, then each
// area written at its index. Indices must lie in 0 to count - 1, because QList index access does
// not grow the list. Example: count 4 with {3, QRect(1, 1, 1, 1)} gives null, null, null, (1, 1,
// 1, 1).
QList<QRect> entries(int count, const Areas& areas)
{
    QList<QRect> result;
    for (int i = 0; i < count; ++i)
        result.append(QRect());
    for (const auto& area : areas)
        result[area.first] = area.second;
    return result;
}

// A grid of one-cell areas, except the given larger ones (which swallow the
// cells they cover).
Areas singlesWith(int w, int h, const QVector<QRect>& larger)
{
    // Each area is filed under the index of its top-left cell, y * w + x. Example: with w 3, h 1
    // and larger {QRect(0, 0, 2, 1)}, cells 0 and 1 are covered, so the only single is {2, (2, 0,
    // 1, 1)}, and the larger area goes under index 0.
    Areas areas;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool covered = false;
            for (const QRect& r : larger)
                covered = covered || r.contains(x, y);
            if (!covered)
                areas.append({y * w + x, QRect(x, y, 1, 1)});
        }
    // Larger areas come after the singles. entries() places areas by index, so this order matters
    // only to layoutXml, where it becomes the order of the rect elements.
    for (const QRect& r : larger)
        areas.append({r.y() * w + r.x(), r});
    return areas;
}

// Writes a layout element of w by h cells with one rect child per area, in list order. Since the
// later rect of a cell wins when parsed, two areas on one cell would leave only the second.
QString layoutXml(int w, int h, const Areas& areas)
{
    QString xml = QStringLiteral("<layout w=\"%1\" h=\"%2\">").arg(w).arg(h);
    for (const auto& area : areas) {
        const QRect& r = area.second;
        xml += QStringLiteral("<rect x=\"%1\" y=\"%2\" w=\"%3\" h=\"%4\"/>").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return xml + QStringLiteral("</layout>");
}

// Hands a grid any size and entries, as another implementation might.
class RawGrid : public GridDataInterface
{
public:
    // Keeps size and rects exactly as given, so assign() sees entries that parsing would repair.
    // The remaining members do nothing or refuse.
    RawGrid(const QSize& size, const QList<QRect>& rects) : m_size(size), m_rects(rects) {}
    void assign(GridDataInterface*) override {}
    const QSize& size() const override { return m_size; }
    const QList<QRect>& rects() const override { return m_rects; }
    QIcon icon() override { return QIcon(); }
    bool checkRect(int, const QRect&) override { return false; }
    bool setRect(int, const QRect&) override { return false; }

private:
    QSize m_size;
    QList<QRect> m_rects;
};

// One parse row: the catalogue XML, the size the grid must end with, and its areas by index, which
// entries() spreads over size.width() * size.height() cells.
struct ParseCase
{
    const char* name;
    const char* xml;
    QSize size;
    Areas areas;
};

} // namespace

TEST(GridData, DefaultIsOneCellWithOneArea)
{
    QGridData grid;
    EXPECT_EQ(QSize(1, 1), grid.size());
    EXPECT_EQ(QList<QRect>{QRect(0, 0, 1, 1)}, grid.rects());
    EXPECT_FALSE(grid.icon().isNull());
}

TEST(GridData, ParsesCatalogueElements)
{
    const QVector<ParseCase> cases = {
        {"no rect children: cells without areas", "<layout w='3' h='2'/>", {3, 2}, {}},
        {"zero width: one cell, one area", "<layout w='0' h='2'/>", {1, 1}, {{0, QRect(0, 0, 1, 1)}}},
        {"text for a side counts as 0", "<layout w='two' h='2'/>", {1, 1}, {{0, QRect(0, 0, 1, 1)}}},
        {"negative sides", "<layout w='-2' h='-3'><rect x='0' y='0' w='1' h='1'/></layout>", {1, 1},
         {{0, QRect(0, 0, 1, 1)}}},
        {"another tag is not read", "<grid w='2' h='2'><rect x='0' y='0' w='2' h='2'/></grid>", {1, 1},
         {{0, QRect(0, 0, 1, 1)}}},
        {"sides beyond 64 make no grid", "<layout w='65' h='2'><rect x='0' y='0' w='1' h='1'/></layout>", {1, 1},
         {{0, QRect(0, 0, 1, 1)}}},
        {"rect beyond the right edge", "<layout w='2' h='1'><rect x='1' y='0' w='2' h='1'/></layout>", {2, 1}, {}},
        {"rect of no width, negative place, huge place",
         "<layout w='2' h='2'><rect x='0' y='0' w='0' h='1'/><rect x='-1' y='0' w='2' h='1'/>"
         "<rect x='2147483647' y='0' w='2' h='1'/><rect x='1' y='1' w='1' h='1'/></layout>",
         {2, 2}, {{3, QRect(1, 1, 1, 1)}}},
        {"the later rect of a cell wins",
         "<layout w='2' h='2'><rect x='0' y='0' w='1' h='1'/><rect x='0' y='0' w='2' h='1'/></layout>", {2, 2},
         {{0, QRect(0, 0, 2, 1)}}},
        {"overlaps are kept as given",
         "<layout w='2' h='1'><rect x='0' y='0' w='2' h='1'/><rect x='1' y='0' w='1' h='1'/></layout>", {2, 1},
         {{0, QRect(0, 0, 2, 1)}, {1, QRect(1, 0, 1, 1)}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        QGridData grid(element(QString::fromLatin1(c.xml)));
        EXPECT_EQ(c.size, grid.size());
        // Example: the row with a zero-width rect, a negative x and x = 2147483647 keeps only the
        // last rect, filed at 1 * 2 + 1 = 3, so the expected list is null, null, null, (1, 1, 1,
        // 1).
        EXPECT_EQ(entries(c.size.width() * c.size.height(), c.areas), grid.rects());
    }
}

TEST(GridData, LargestAcceptedGridHasACellForEveryIndex)
{
    // 64 is the largest side accepted. The last cell's index is 63 * 64 + 63 = 4095, the final
    // entry of the 4096.
    QGridData grid(element("<layout w='64' h='64'><rect x='63' y='63' w='1' h='1'/></layout>"));
    ASSERT_EQ(QSize(64, 64), grid.size());
    ASSERT_EQ(64 * 64, grid.rects().size());
    EXPECT_EQ(QRect(63, 63, 1, 1), grid.rects().last());
}

TEST(GridData, AssignRepairsWhatItIsGiven)
{
    struct Case
    {
        const char* name;
        QSize size;
        QList<QRect> rects;
        QSize expectedSize;
        QList<QRect> expected;
    };
    const QVector<Case> cases = {
        {"no size, no entries", QSize(0, 0), {}, {1, 1}, {QRect(0, 0, 1, 1)}},
        {"too few entries are filled up", QSize(2, 2), {QRect(0, 0, 1, 1)}, {2, 2},
         {QRect(0, 0, 1, 1), QRect(), QRect(), QRect()}},
        {"areas are cut to the grid", QSize(2, 1), {QRect(0, 0, 5, 5), QRect(5, 5, 1, 1)}, {2, 1},
         {QRect(0, 0, 2, 1), QRect()}},
        {"turned rectangles are set upright", QSize(2, 2),
         {QRect(2, 2, -2, -2), QRect(), QRect(), QRect()}, {2, 2},
         {QRect(0, 0, 2, 2), QRect(), QRect(), QRect()}},
        // An entry beyond the cells would be an area outside the grid.
        {"entries beyond the cells go", QSize(1, 1), {QRect(0, 0, 1, 1), QRect(3, 3, 1, 1)}, {1, 1},
         {QRect(0, 0, 1, 1)}},
        {"a side beyond 64 gives one cell", QSize(100, 1), {QRect(0, 0, 1, 1)}, {1, 1}, {QRect(0, 0, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawGrid raw(c.size, c.rects);
        QGridData grid;
        // Example: for size 2 x 1, QRect(0, 0, 5, 5) is cut to (0, 0, 2, 1), while QRect(5, 5, 1,
        // 1), lying wholly outside, becomes null.
        grid.assign(&raw);
        EXPECT_EQ(c.expectedSize, grid.size());
        EXPECT_EQ(c.expected, grid.rects());
    }
    // With a null source, the default grid of one cell and one area stays.
    QGridData grid;
    grid.assign(nullptr);
    EXPECT_EQ(QList<QRect>{QRect(0, 0, 1, 1)}, grid.rects());
}

TEST(GridData, ChecksAndSetsAreas)
{
    struct Case
    {
        const char* name;
        QSize size;
        QVector<QRect> larger; // the start: one-cell areas besides these
        int index;
        QRect rect;
        bool accepted;
        QVector<QRect> largerAfter; // the result, likewise
        Areas extraAfter;           // further entries of the result, by index
        QVector<int> nullAfter;     // cells that end without an area of their own
    };
    const QVector<Case> cases = {
        {"swallows two one-cell areas", {3, 1}, {}, 0, QRect(0, 0, 3, 1), true, {QRect(0, 0, 3, 1)}, {}, {}},
        {"swallows a larger area whole", {4, 4}, {QRect(1, 1, 2, 2)}, 0, QRect(0, 0, 3, 3), true,
         {QRect(0, 0, 3, 3)}, {}, {}},
        {"refuses half of a larger area", {4, 4}, {QRect(1, 1, 2, 2)}, 0, QRect(0, 0, 2, 3), false,
         {QRect(1, 1, 2, 2)}, {}, {}},
        {"shrinking frees cells as one-cell areas", {4, 4}, {QRect(0, 0, 2, 2)}, 0, QRect(0, 0, 1, 1), true, {}, {}, {}},
        {"the null rectangle splits the area", {4, 4}, {QRect(0, 0, 2, 2)}, 0, QRect(), true, {}, {}, {}},
        {"a null rectangle elsewhere than the origin", {2, 2}, {}, 0, QRect(1, 1, 0, 0), false, {}, {}, {}},
        {"an area may cover the whole grid", {2, 2}, {}, 0, QRect(0, 0, 2, 2), true, {QRect(0, 0, 2, 2)}, {}, {}},
        {"outside the grid", {2, 2}, {}, 1, QRect(1, 0, 2, 1), false, {}, {}, {}},
        {"turned rectangle", {2, 2}, {}, 0, QRect(QPoint(1, 1), QPoint(0, 0)), false, {}, {}, {}},
        {"index below the entries", {2, 2}, {}, -1, QRect(0, 0, 1, 1), false, {}, {}, {}},
        {"index past the entries", {2, 2}, {}, 4, QRect(0, 0, 1, 1), false, {}, {}, {}},
        {"an area stays on the cell of its index", {2, 2}, {}, 0, QRect(1, 0, 1, 2), false, {}, {}, {}},
        {"a covered cell may become an area again", {4, 4}, {QRect(0, 0, 2, 2)}, 5, QRect(1, 1, 1, 1), false,
         {QRect(0, 0, 2, 2)}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start grid is built through XML from one-cell areas plus the case's larger ones. The
        // assertion below confirms the parse kept it exactly, so any later difference comes from
        // the calls under test.
        const Areas start = singlesWith(c.size.width(), c.size.height(), c.larger);
        QGridData grid(element(layoutXml(c.size.width(), c.size.height(), start)));
        const int cells = c.size.width() * c.size.height();
        ASSERT_EQ(entries(cells, start), grid.rects());

        // checkRect is asked first, on the unchanged start grid, and must agree with setRect's
        // answer.
        EXPECT_EQ(c.accepted, grid.checkRect(c.index, c.rect));
        EXPECT_EQ(c.accepted, grid.setRect(c.index, c.rect));
        // An accepted change must leave exactly singlesWith(largerAfter), so every freed cell is a
        // one-cell area again; a refused one must leave the start as it was. Example: a 4 x 4 grid
        // whose QRect(0, 0, 2, 2) is shrunk to (0, 0, 1, 1) ends with sixteen one-cell areas.
        const Areas after = c.accepted ? singlesWith(c.size.width(), c.size.height(), c.largerAfter) : start;
        EXPECT_EQ(entries(cells, after), grid.rects());
    }
}

TEST(GridData, ShrinkingTheTopLeftAreaMakesThreeNewAreas)
{
    QGridData grid(element(layoutXml(4, 4, singlesWith(4, 4, {QRect(0, 0, 2, 2)}))));
    ASSERT_TRUE(grid.setRect(0, QRect(0, 0, 1, 1)));
    EXPECT_EQ(QRect(0, 0, 1, 1), grid.rects().at(0));
    // Cells (1, 0), (0, 1) and (1, 1) of the 4-wide grid sit at indices 1, 4 and 5, the cells the
    // shrunk 2 x 2 area had covered.
    EXPECT_EQ(QRect(1, 0, 1, 1), grid.rects().at(1));
    EXPECT_EQ(QRect(0, 1, 1, 1), grid.rects().at(4));
    EXPECT_EQ(QRect(1, 1, 1, 1), grid.rects().at(5));
}

TEST(GridData, StoresAndLoadsThroughASettingsGroup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLocalSettingsFile(dir.path());
    // Three 2 x 2 blocks at indices 0, 2 and 8, plus one-cell areas at 10, 11, 14 and 15, the
    // bottom-right quarter.
    const Areas areas = singlesWith(4, 4, {QRect(0, 0, 2, 2), QRect(2, 0, 2, 2), QRect(0, 2, 2, 2)});
    {
        QSettingsLocal out(QStringLiteral("layout_a"));
        QGridData(element(layoutXml(4, 4, areas))).save(&out);
        // layout_b holds the default one-cell grid, which the second half of the test reads back.
        QSettingsLocal single(QStringLiteral("layout_b"));
        QGridData().save(&single);
    }
    // Read back from the file by settings objects of their own.
    QSettingsLocal in(QStringLiteral("layout_a"));
    QGridData grid;
    grid.load(&in);
    EXPECT_EQ(QSize(4, 4), grid.size());
    EXPECT_EQ(entries(16, areas), grid.rects());
    // The size lies in the group as a QSize variant under gridDataSize.
    EXPECT_EQ(QVariant(QSize(4, 4)), in.value(QStringLiteral("gridDataSize")));

    // A list of one entry reads back as that entry alone.
    QSettingsLocal single(QStringLiteral("layout_b"));
    RawGrid wide(QSize(2, 1), {QRect(0, 0, 2, 1), QRect()});
    // The grid is made 2 x 1 first, so a 1 x 1 result can only come from the load.
    grid.assign(&wide);
    grid.load(&single);
    EXPECT_EQ(QSize(1, 1), grid.size());
    EXPECT_EQ(QList<QRect>{QRect(0, 0, 1, 1)}, grid.rects());
}

TEST(GridData, LoadKeepsTheGridWhenTheStoredOneIsNoGrid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLocalSettingsFile(dir.path());
    struct Case
    {
        const char* name;
        QVariant size;
        QVariant list;
    };
    // Three one-cell areas: a list that is sound for a 3 x 1 grid, paired below with sizes that
    // are not.
    const QVariantList threeCells{QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(2, 0, 1, 1)};
    const QVector<Case> cases = {
        {"size missing", QVariant(), threeCells},
        {"size 0 x 0", QSize(0, 0), threeCells},
        {"size beyond 64", QSize(65, 1), threeCells},
        {"size no size", QStringLiteral("wide"), threeCells},
        {"list missing", QSize(3, 1), QVariant()},
        {"list empty", QSize(3, 1), QVariantList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettingsLocal group(QStringLiteral("stored"));
        group.remove(QString());
        // Only valid variants are written, so a missing key is tested by writing nothing for it.
        if (c.size.isValid())
            group.setValue(QStringLiteral("gridDataSize"), c.size);
        if (c.list.isValid())
            group.setValue(QStringLiteral("gridData"), c.list);
        // Before the load, the grid is 2 x 1 with one area over both cells, and each case must
        // leave exactly that.
        QGridData grid(element(layoutXml(2, 1, singlesWith(2, 1, {QRect(0, 0, 2, 1)}))));
        grid.load(&group);
        EXPECT_EQ(QSize(2, 1), grid.size());
        EXPECT_EQ((QList<QRect>{QRect(0, 0, 2, 1), QRect()}), grid.rects());
    }
    // A short list from another writer is filled up with empty cells.
    QSettingsLocal group(QStringLiteral("short"));
    group.setValue(QStringLiteral("gridDataSize"), QSize(3, 1));
    group.setValue(QStringLiteral("gridData"), QVariantList{QRect(0, 0, 2, 1), QRect()});
    QGridData grid;
    grid.load(&group);
    EXPECT_EQ(QSize(3, 1), grid.size());
    EXPECT_EQ((QList<QRect>{QRect(0, 0, 2, 1), QRect(), QRect()}), grid.rects());
}

TEST(GridData, LoadTakesOnlyTheGridsCellsAndNamesTheKeysItRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setLocalSettingsFile(dir.path());
    // Built from corners: no arithmetic on the extreme values here.
    const QRect farRight(QPoint(2147483000, 0), QPoint(2147483646, 0));
    const QRect farLeft(QPoint(-2147483647 - 1, -2147483647 - 1), QPoint(0, 0));
    struct Case
    {
        const char* name;
        QVariant size;
        QVariantList list;
        QSize expectedSize;
        QList<QRect> expected;
        QStringList refused;
    };
    const QVector<Case> cases = {
        {"a list longer than the cells", QSize(2, 1),
         {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 5, 1, 1), QRect(0, 0, 2, 1)}, {2, 1},
         {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)}, {"gridData"}},
        {"an area partly outside", QSize(2, 1), {QRect(0, 0, 3, 1), QRect()}, {2, 1},
         {QRect(0, 0, 2, 1), QRect()}, {"gridData"}},
        {"corners far out", QSize(2, 1), {farLeft, farRight}, {2, 1}, {QRect(), QRect()}, {"gridData"}},
        {"a side too large", QSize(100000, 100000), {QRect(0, 0, 1, 1)}, {1, 1}, {QRect(0, 0, 1, 1)},
         {"gridDataSize"}},
        {"a negative side", QSize(-3, 2), {QRect(0, 0, 1, 1)}, {1, 1}, {QRect(0, 0, 1, 1)}, {"gridDataSize"}},
        {"a sound grid", QSize(2, 1), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)}, {2, 1},
         {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettingsLocal group(QStringLiteral("stored"));
        group.remove(QString());
        group.setValue(QStringLiteral("gridDataSize"), c.size);
        group.setValue(QStringLiteral("gridData"), c.list);
        QGridData grid;
        QStringList refused;
        // refused gets the name of each key the load would not take; for a sound grid it names
        // none. Example: size 2 x 1 with four entries keeps the first two, and refused names
        // gridData.
        grid.load(&group, &refused);
        EXPECT_EQ(c.expectedSize, grid.size());
        EXPECT_EQ(c.expected, grid.rects());
        EXPECT_EQ(c.refused, refused);
        // Only the grid's own cells can be changed.
        EXPECT_FALSE(grid.checkRect(grid.rects().size(), QRect()));
    }
}

TEST(GridData, PixelRuleLeavesOnePixelBetweenAreas)
{
    struct Case
    {
        QRect area;
        QSize grid;
        QSize widget;
        QRect pixels;
    };
    // In the 642-pixel-wide widget of two columns, the areas take x 1 to 319 and 321 to 639, so
    // pixels 0, 320 and 641 stay free. A 100-pixel-high row takes y 1 to 98. The third of three
    // rows in 100 pixels starts at y 67 and ends at y 98. A null area gives a null pixel rect.
    const QVector<Case> cases = {
        {QRect(0, 0, 1, 1), {2, 1}, {642, 100}, QRect(1, 1, 319, 98)},
        {QRect(1, 0, 1, 1), {2, 1}, {642, 100}, QRect(321, 1, 319, 98)},
        {QRect(0, 0, 2, 1), {2, 1}, {642, 100}, QRect(1, 1, 639, 98)},
        {QRect(0, 2, 1, 1), {1, 3}, {50, 100}, QRect(1, 67, 48, 32)},
        {QRect(), {2, 2}, {100, 100}, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pixels, QGridData::pixelRect(c.area, c.grid, c.widget)) << c.area.x() << "," << c.area.y();
}
