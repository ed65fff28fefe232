// The layout catalogue: the built-in grid types as the product defines them,
// a catalogue file of the installation replacing them, and a file that
// cannot be used falling back to them.
#include "QGridData.h"
#include "QGridTypeCatalogue.h"
#include "TestAppLog.h"
#include "TestGridTypes.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the text to a file named layouts.xml in the given folder, replacing any earlier content,
// and returns its path. A failed open is only reported as a non-fatal expectation, so the path is
// returned anyway and the test goes on.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    // Each test uses its own QTemporaryDir, so the fixed name never clashes between tests.
    const QString file = dir.filePath(QStringLiteral("layouts.xml"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    return file;
}

// Which grid cells the areas cover, and how often.
QVector<int> coverage(const QGridData& grid)
{
    // Counts, cell by cell, how many areas cover it, in a row-major vector where cell (x, y) is at
    // index y * width + x. QRect's right() and bottom() are inclusive. For example, in a 2x2 grid
    // the rect (0,0, 2x1) adds one to cells 0 and 1.
    const QSize size = grid.size();
    QVector<int> cover(size.width() * size.height(), 0);
    // A null rect makes the inner loop's condition false at once, so cells held by a larger area
    // add nothing for their empty slots.
    for (const QRect& r : grid.rects())
        for (int y = r.top(); !r.isNull() && y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++cover[y * size.width() + x];
    return cover;
}

} // namespace

TEST(GridTypeCatalogue, BuiltInTypesFollowTheProductTables)
{
    QGridTypeCatalogue catalogue;
    // The path does not exist, so the catalogue falls back to its built-in types. No log is given,
    // so nothing is recorded.
    catalogue.load(QStringLiteral("/nonexistent/layouts.xml"), nullptr);

    const QDomElement root = catalogue.root();
    QVector<QDomElement> groups;
    for (QDomElement g = root.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
        groups.append(g);
    // Items are gathered group by group in document order, so items[i] lines up with
    // testGridTypes()[i] below.
    ASSERT_EQ(3, groups.size());
    QVector<QDomElement> items;
    for (int i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(QString(testGridTypeGroups()[i]), groups[i].attribute("text"));
        EXPECT_EQ(QString("folder"), groups[i].attribute("icon"));
        for (QDomElement t = groups[i].firstChildElement(); !t.isNull(); t = t.nextSiblingElement())
            items.append(t);
    }
    ASSERT_EQ(29, items.size());
    EXPECT_EQ(29, catalogue.grids().size());

    for (int i = 0; i < testGridTypes().size(); ++i) {
        const TestGridType& type = testGridTypes()[i];
        SCOPED_TRACE(type.id);
        EXPECT_EQ(QString(type.id), items[i].attribute("object"));
        EXPECT_EQ(QString(type.id), items[i].attribute("icon"));
        EXPECT_EQ(QString(type.text), items[i].attribute("text"));
        EXPECT_EQ(QString(testGridTypeGroups()[type.group]), items[i].parentNode().toElement().attribute("text"));

        QGridData* grid = catalogue.grid(type.id);
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ(QSize(type.w, type.h), grid->size());
        int areas = 0;
        for (const QRect& r : grid->rects())
            areas += r.isNull() ? 0 : 1;
        EXPECT_EQ(type.areas, areas);
        // The number of cameras the text names is the number of areas.
        EXPECT_TRUE(QString(type.text).endsWith(QStringLiteral(", %1 cameras").arg(areas)));
        // Every cell is covered exactly once, which means the areas tile the grid with no gap and
        // no overlap.
        EXPECT_EQ(QVector<int>(type.w * type.h, 1), coverage(*grid));
        // An area is stored at the index of its top-left cell. For example, in a 3-wide grid an
        // area starting at (1, 1) is at index 4. value() gives a null QRect for an index out of
        // range, so a missing entry fails the comparison.
        for (const QRect& larger : type.larger)
            EXPECT_EQ(larger, grid->rects().value(larger.y() * type.w + larger.x()));
        EXPECT_FALSE(grid->icon().isNull());
    }
    // An id that is not in the catalogue gives nullptr, not an empty grid.
    EXPECT_EQ(nullptr, catalogue.grid(QStringLiteral("layout.grid99x99")));
}

TEST(GridTypeCatalogue, IconOfTheFourCellGridShowsFourOutlines)
{
    QGridTypeCatalogue catalogue;
    catalogue.load(QStringLiteral("/nonexistent/layouts.xml"), nullptr);
    QGridData* grid = catalogue.grid(QStringLiteral("layout.grid2x2c4"));
    ASSERT_NE(nullptr, grid);
    // Converted to non-premultiplied ARGB32 so qAlpha and qRed read the pixel directly.
    const QImage image = grid->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(QSize(32, 32), image.size());
    // A pixel counts as drawn when its alpha is above 64 of 255, which tolerates antialiased
    // edges.
    const auto drawn = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) > 64; };
    // The outlines: the edges and the lines between the cells, across the
    // middle both ways.
    for (int i : {4, 11, 20, 27}) {
        // Two points in each half of the 32-pixel icon are checked. The middle line may land on
        // pixel 15 or 16, so either one is accepted.
        EXPECT_TRUE(drawn(i, 0)) << i;
        EXPECT_TRUE(drawn(0, i)) << i;
        EXPECT_TRUE(drawn(i, 16) || drawn(i, 15)) << i;
        EXPECT_TRUE(drawn(16, i) || drawn(15, i)) << i;
    }
    // Inside every cell nothing is drawn.
    for (const QPoint& centre : {QPoint(8, 8), QPoint(24, 8), QPoint(8, 24), QPoint(24, 24)})
        EXPECT_FALSE(drawn(centre.x(), centre.y())) << centre.x() << "," << centre.y();
    // Normal pictures are dark grey.
    const QRgb edge = image.pixel(8, 0);
    // Red scaled by 255/alpha must be within 40 of dark grey's red (128). qMax keeps a fully
    // transparent pixel from dividing by zero. For example, an opaque pixel passes with a red
    // between 88 and 168.
    EXPECT_NEAR(qRed(QColor(Qt::darkGray).rgb()), qRed(edge) * 255 / qMax(1, qAlpha(edge)), 40);
    // On failure the rendered icon is saved to the test log folder so it can be inspected.
    if (::testing::Test::HasFailure())
        image.save(QStringLiteral(KOV_TEST_LOG_DIR "/GridTypeCatalogue-grid2x2c4.png"));

    // Selected pictures are white; three sizes are drawn, others scaled.
    const QImage selected =
        grid->icon().pixmap(QSize(32, 32), QIcon::Selected).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb top = selected.pixel(8, 0);
    // The same edge pixel must be close to white when drawn in selected mode.
    EXPECT_GT(qRed(top) * 255 / qMax(1, qAlpha(top)), 200);
    EXPECT_EQ((QList<QSize>{{16, 16}, {32, 32}, {64, 64}}), grid->icon().availableSizes());
    // A size between the drawn ones is scaled to exactly what was asked for. QIcon never returns a
    // pixmap larger than requested, but it does not scale up past the largest size, so 128 gives
    // 64.
    EXPECT_EQ(QSize(20, 20), grid->icon().pixmap(20, 20).size());
    EXPECT_EQ(QSize(64, 64), grid->icon().pixmap(128, 128).size());
    EXPECT_FALSE(grid->icon().pixmap(16, 16, QIcon::Disabled).isNull());
}

TEST(GridTypeCatalogue, InstallationFileReplacesTheBuiltInOne)
{
    QTemporaryDir dir;
    // One valid 2x1 layout and two layouts whose width falls outside the accepted range: 65 and 0.
    const QString file = writeFile(dir, R"(<layouts>
  <group text="Ours" icon="folder">
    <layout id="layout.ours" text="Ours, 2 cameras" icon="layout.ours" w="2" h="1">
      <rect x="0" y="0" w="1" h="1"/><rect x="1" y="0" w="1" h="1"/>
    </layout>
    <layout id="layout.huge" text="Too large" icon="layout.huge" w="65" h="2"/>
    <layout id="layout.none" text="No cells" icon="layout.none" w="0" h="2"/>
  </group>
</layouts>)");
    TestAppLog log;
    QGridTypeCatalogue catalogue;
    // A log is passed here so that each rejected layout can be counted.
    catalogue.load(file, &log);

    // Only the valid layout is left. None of the built-in types is merged in with the file's.
    EXPECT_EQ(QStringList{"layout.ours"}, QStringList(catalogue.grids().keys()));
    EXPECT_EQ(QSize(2, 1), catalogue.grid("layout.ours")->size());
    EXPECT_EQ(nullptr, catalogue.grid("layout.grid2x2c4"));
    const QDomElement group = catalogue.root().firstChildElement();
    EXPECT_EQ(QString("Ours"), group.attribute("text"));
    // In the catalogue tree, each item carries the layout id in its "object" attribute.
    EXPECT_EQ(QString("layout.ours"), group.firstChildElement().attribute("object"));
    EXPECT_TRUE(group.nextSiblingElement().isNull());
    // Each grid outside the accepted sides is left out with one line.
    ASSERT_EQ(2, log.lines().size());
    EXPECT_TRUE(log.lines()[0].message.contains("layout.huge"));
    EXPECT_TRUE(log.lines()[1].message.contains("layout.none"));
}

TEST(GridTypeCatalogue, MalformedOrTooDeepFileFallsBackToTheBuiltInOne)
{
    // A well-formed file whose one layout lies inside 100,000 nested
    // elements: refused before any tree is built.
    QString deep = "<layouts><group text=\"Deep\" icon=\"folder\"><layout id=\"layout.deep\" text=\"D\" "
                   "icon=\"layout.deep\" w=\"1\" h=\"1\"><rect x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>";
    // The nested elements all close again, so the file is well-formed. It fails only because of
    // its depth.
    deep += QString("<x>").repeated(100000) + QString("</x>").repeated(100000) + "</layout></group></layouts>";
    // The first text stops in the middle of a tag, so it is not well-formed XML.
    for (const QString& text : {QString("<layouts><group text=\"Broken\"><layout id=\"x\""), deep}) {
        QTemporaryDir dir;
        const QString file = writeFile(dir, text.toUtf8());
        QGridTypeCatalogue catalogue;
        catalogue.load(file, nullptr);
        // Either failure gives back all 29 built-in types, including the largest one, and nothing
        // from the file.
        EXPECT_EQ(29, catalogue.grids().size());
        EXPECT_NE(nullptr, catalogue.grid("layout.grid9x7c63"));
        EXPECT_EQ(nullptr, catalogue.grid("layout.deep"));
    }
}
