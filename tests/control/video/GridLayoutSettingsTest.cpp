// The settings of one layout: its areas and grid as the views change them,
// what it stores and what never, single-channel layouts, the GUI-thread rule
// of the storing setters, and a reader in another thread.
#include "GlobalSettingsInterface.h"
#include "LayoutFixture.h"
#include "NestedSettingsValue.h"
#include "QGridData.h"
#include "QGridLayoutSettings.h"
#include "SettingsFileCheck.h"
#include "VariantStreamCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Tests QGridLayoutSettings through a fixture that starts the layout manager before each test.
// Layouts are either built directly with a type or fetched from the manager by id. They are edited
// area by area, then saved through globalSettings() and checked against the disk text, or reloaded
// after reconnect(). Stored input is seeded two ways: through the settings interface with store(),
// or as raw text in the profile's file with writeFile(). The raw text is used to check how
// malformed or deeply nested values load and what they log. Full is the picture's 10000 by 10000
// square, which zoom() reports when no zoom is set and which every zoom is clamped into.
constexpr QRect Full(0, 0, 10000, 10000);

class GridLayoutSettings : public LayoutFixture
{
protected:
    // Runs the base setup first and then starts the manager, so every test body can use m_manager.
    void SetUp() override
    {
        LayoutFixture::SetUp();
        startManager();
    }

    // Writes a stored layout the way another workstation might have left it.
    void store(const QString& group, const QVariantHash& values)
    {
        // The handle is owned here and deleted when the helper returns. A failed ASSERT_TRUE on
        // the lock returns from this helper only, leaving no values written while the test goes
        // on.
        std::unique_ptr<GlobalSettingsInterface> handle(m_settings->globalSettings(group));
        handle->validate();
        ASSERT_TRUE(handle->lock());
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            handle->setValue(it.key(), it.value());
        handle->unlock();
    }

    // Puts a file in the profile's folder as an editor would leave it.
    void writeFile(const QString& group, const QString& text)
    {
        // Creates the folder first because QFile does not create missing folders. Truncate
        // replaces any earlier content, and the file is closed when the QFile leaves scope, before
        // the test loads the layout.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(serverFile(group)).path()));
        QFile file(serverFile(group));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
};

// Blocks the caller until the work returns, so the test may read the layout's state right after.
// If ten seconds pass first, the wait fails as a fatal assertion in this helper.
void runInThread(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
}

} // namespace

TEST_F(GridLayoutSettings, NewLayoutTakesItsTypeAndIsMarkedModified)
{
    // The id "layout.u1" gives the settings name "layout_u1", with dots turned to underscores; the
    // same mapping names the groups used by diskText, store and writeFile.
    auto* typed = new QGridLayoutSettings(&m_kov, "layout.u1", "layout.grid2x2c4", m_manager.get());
    EXPECT_EQ(4, typed->areaCount());
    EXPECT_EQ(QString("layout_u1"), typed->settingsName());
    // A lock held straight after construction is how these tests see a layout waiting to be saved.
    EXPECT_TRUE(typed->globalSettings()->hasLock());

    // An empty type: neither a grid of a type nor a change to save.
    auto* plain = new QGridLayoutSettings(&m_kov, "layout.u2", QString(), m_manager.get());
    EXPECT_EQ(1, plain->areaCount());
    EXPECT_FALSE(plain->globalSettings()->hasLock());

    // An unknown type falls back to a single area, as the empty type does.
    auto* unknown = new QGridLayoutSettings(&m_kov, "layout.u3", "layout.nosuch", m_manager.get());
    EXPECT_EQ(1, unknown->areaCount());
}

TEST_F(GridLayoutSettings, SingleChannelLayoutShowsItsChannelAndStoresOnlyItsParameters)
{
    const QString id = "video.live.0.ovra.001.0";
    // An id naming a video channel gives a layout of one area that shows that channel.
    QGridLayoutSettings* layout = m_manager->layout(id);
    EXPECT_EQ(1, layout->areaCount());
    EXPECT_EQ(id, layout->view(0));

    // Every per-area setter is ignored for such a layout, while setRect still reports success, as
    // the checks below show.
    layout->setView(0, "video.live.0.ovra.001.1");
    layout->setStream(0, 2);
    layout->setContext(0, {{"window", "w"}});
    layout->setValue(0, "k", 1);
    EXPECT_TRUE(layout->setRect(0, QRect(0, 0, 1, 1)));
    EXPECT_TRUE(layout->setRect(0, QRect()));
    EXPECT_EQ(id, layout->view(0));
    EXPECT_EQ(0, layout->stream(0));
    EXPECT_TRUE(layout->context(0).isEmpty());
    EXPECT_FALSE(layout->value(0, "k").isValid());
    EXPECT_FALSE(layout->isAreaEmpty(0));

    // Parameters are the only thing this layout writes: the text must hold params= but no view or
    // grid keys.
    layout->setParam("p", 7);
    ASSERT_TRUE(layout->globalSettings()->save());
    const QString text = diskText("video_live_0_ovra_001_0");
    EXPECT_TRUE(text.contains("params=")) << qPrintable(text);
    EXPECT_FALSE(text.contains("view_0")) << qPrintable(text);
    EXPECT_FALSE(text.contains("gridData")) << qPrintable(text);

    // The manager's save leaves single-channel layouts to their own timer.
    layout->setParam("p", 8);
    m_manager->onSaveSettings();
    // The lock still being held shows that the manager's save did not write this layout.
    EXPECT_TRUE(layout->globalSettings()->hasLock());
}

TEST_F(GridLayoutSettings, ZoomIsKeptInsideThePictureAndNeverStored)
{
    QGridLayoutSettings* layout = m_manager->layout("layout.z");
    QSignalSpy zoomed(layout, &QGridLayoutSettings::zoomChanged);
    struct Case {
        QRect given;
        QRect stored;
    };
    // Worked cases: x 9000 plus width 2000 ends at 11000, so it moves back by 1000 to 8000. A
    // negative x moves to 0. Width 20000 shrinks to 10000 at x 0 and y -7 becomes 0. Reversed
    // corners are normalized. An empty rect means no zoom, that is Full.
    const Case cases[] = {
        {QRect(9000, 9000, 2000, 2000), QRect(8000, 8000, 2000, 2000)},
        {QRect(-100, 50, 500, 500), QRect(0, 50, 500, 500)},
        {QRect(100, -7, 20000, 300), QRect(0, 0, 10000, 300)},
        {QRect(QPoint(600, 700), QPoint(100, 200)), QRect(QPoint(100, 200), QPoint(600, 700))},
        {QRect(5, 5, 0, 0), Full},
    };
    for (const Case& c : cases) {
        layout->setZoom(0, c.given);
        EXPECT_EQ(c.stored, layout->zoom(0)) << c.given.x() << "," << c.given.y();
        // isZoom is true exactly when the stored zoom differs from Full.
        EXPECT_EQ(c.stored != Full, layout->isZoom(0));
    }
    // Each of the five cases changed the zoom, the last one from the normalized rect back to Full,
    // so each emitted one signal.
    EXPECT_EQ(5, zoomed.size());
    layout->setZoom(0, Full); // unchanged: no signal
    layout->setZoom(1, QRect(1, 1, 10, 10)); // out of range
    EXPECT_EQ(5, zoomed.size());
    EXPECT_EQ(Full, layout->zoom(1));
    // A negative index reads as unzoomed, like an index past the last area.
    EXPECT_EQ(Full, layout->zoom(-1));

    // Any thread may zoom; nothing is to be saved.
    runInThread([layout] { layout->setZoom(0, QRect(0, 0, 5000, 5000)); });
    EXPECT_EQ(QRect(0, 0, 5000, 5000), layout->zoom(0));
    // Zooming takes no lock, so the layout is not marked for saving.
    EXPECT_FALSE(layout->globalSettings()->hasLock());
}

TEST_F(GridLayoutSettings, AreasKeepTheirRecordsThroughEditsAndSwaps)
{
    auto* layout = new QGridLayoutSettings(&m_kov, "layout.e", "layout.grid4x4c16", m_manager.get());
    QSignalSpy views(layout, &QGridLayoutSettings::viewChanged);
    QSignalSpy grids(layout, &QGridLayoutSettings::gridChanged);

    layout->setContext(0, {{"window", "w1"}});
    layout->setView(0, "cam0");
    EXPECT_TRUE(layout->context(0).isEmpty()); // a new view starts without context
    layout->setContext(0, {{"window", "w1"}});
    layout->setView(1, "cam1");
    layout->setContext(1, {{"window", "w2"}});
    layout->setValue(1, "k", 3);
    EXPECT_FALSE(layout->setStream(1, 2)); // false although it changed
    EXPECT_EQ(2, layout->stream(1));

    views.clear();
    // A swap emits viewChanged for both areas, the lower index first. Context, stream and values
    // travel with the view.
    EXPECT_TRUE(layout->swap(0, 1));
    ASSERT_EQ(2, views.size());
    EXPECT_EQ((QVariantList{0, "cam1"}), views[0]);
    EXPECT_EQ((QVariantList{1, "cam0"}), views[1]);
    EXPECT_EQ(QVariant("w2"), layout->context(0).value("window"));
    EXPECT_EQ(QVariant("w1"), layout->context(1).value("window"));
    EXPECT_EQ(2, layout->stream(0));
    EXPECT_EQ(QVariant(3), layout->value(0, "k"));
    // Index 16 is one past the last area of a 16-area grid, so the swap is refused.
    EXPECT_FALSE(layout->swap(0, 16));

    // Area 0 swallows area 1; area 1 keeps its record for when it comes back.
    EXPECT_TRUE(layout->setRect(0, QRect(0, 0, 2, 1)));
    EXPECT_EQ(1, grids.size());
    // Area 1 is covered but keeps its view, and the area count stays 16.
    EXPECT_TRUE(layout->isAreaEmpty(1));
    EXPECT_EQ(QString("cam0"), layout->view(1));
    EXPECT_EQ(16, layout->areaCount());
    // A second area may not overlap part of it.
    EXPECT_FALSE(layout->checkRect(1, QRect(1, 0, 2, 1)));
    // Area 0 now covers cells (0,0) and (1,0), so a rect starting at (1,0) would overlap it.
    EXPECT_FALSE(layout->setRect(1, QRect(1, 0, 2, 1)));
    EXPECT_TRUE(layout->setRect(0, QRect(0, 0, 2, 1))); // unchanged: true, no signal
    EXPECT_EQ(1, grids.size());
    // Shrinking area 0 back to one cell uncovers area 1, which shows its old view again.
    EXPECT_TRUE(layout->setRect(0, QRect(0, 0, 1, 1)));
    EXPECT_FALSE(layout->isAreaEmpty(1));
    EXPECT_EQ(QString("cam0"), layout->view(1));

    // Out of range: defaults, no change.
    layout->setView(16, "x");
    EXPECT_EQ(QString(), layout->view(16));
    EXPECT_EQ(0, layout->stream(-1));
    EXPECT_TRUE(layout->context(99).isEmpty());
    EXPECT_TRUE(layout->isAreaEmpty(16));
}

TEST_F(GridLayoutSettings, StoresEveryCellAndReadsItBack)
{
    auto* layout = new QGridLayoutSettings(&m_kov, "layout.s", "layout.grid4x4c16", m_manager.get());
    layout->setView(12, "video.x");
    layout->setStream(12, 2);
    layout->setContext(12, {{"window", "w1"}});
    layout->setValue(12, "k", 5);
    layout->setParam("p", "v");
    // Set only to check below that zoom never reaches the file.
    layout->setZoom(12, QRect(100, 100, 1000, 1000));
    ASSERT_TRUE(layout->setRect(0, QRect(0, 0, 2, 2)));
    ASSERT_TRUE(layout->globalSettings()->save());

    const QString text = diskText("layout_s");
    // view_15= is present although area 15 was never set: every cell is written, empty ones
    // included.
    for (const char* key : {"view_12=video.x", "stream_12=2", "context_12=", "values_12=", "view_15=", "params=",
                            "gridData=", "gridDataSize="})
        EXPECT_TRUE(text.contains(key)) << key << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains("zoom", Qt::CaseInsensitive));

    // reconnect() rebuilds the manager, so the layout fetched next is a new object read from disk.
    reconnect();
    QGridLayoutSettings* again = m_manager->layout("layout.s");
    ASSERT_NE(layout, again);
    EXPECT_EQ(16, again->areaCount());
    EXPECT_EQ(QString("video.x"), again->view(12));
    EXPECT_EQ(2, again->stream(12));
    EXPECT_EQ(QVariant("w1"), again->context(12).value("window"));
    EXPECT_EQ(QVariant(5), again->value(12, "k"));
    EXPECT_EQ(QVariant("v"), again->param("p"));
    // The zoom set before saving is gone after the reload.
    EXPECT_EQ(Full, again->zoom(12));
    // Area 0 spans 2 by 2 cells, so area 1 is still covered after the reload.
    EXPECT_TRUE(again->isAreaEmpty(1));
    QSize size;
    QList<QRect> rects;
    again->gridData(size, rects);
    EXPECT_EQ(QSize(4, 4), size);
    EXPECT_EQ(QRect(0, 0, 2, 2), rects.value(0));
}

// A swap is an edit like any other: it is saved although the edits before it
// were saved long ago, and also when it comes from another thread.
TEST_F(GridLayoutSettings, ASwapIsSavedAfterTheEarlierEditsSaveRanOut)
{
    // addLayout builds the id "layout.sw" from "sw".
    ASSERT_EQ(QString("layout.sw"), m_manager->addLayout("sw", "layout.grid2x2c4", "Swap", 0, ""));
    QGridLayoutSettings* layout = m_manager->layout("layout.sw");
    layout->setView(0, "video.a");
    layout->setView(1, "video.b");
    // The deferred save writes the layout and lets its lock go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layout->globalSettings()->hasLock(); }, 20000));
    ASSERT_TRUE(diskText("layout_sw").contains("view_0=video.a"));

    // The earlier save has finished and let its lock go, so this swap must mark the layout again
    // for the reload to see it.
    EXPECT_TRUE(layout->swap(0, 1));
    reconnect();
    layout = m_manager->layout("layout.sw");
    EXPECT_EQ(QString("video.b"), layout->view(0));
    EXPECT_EQ(QString("video.a"), layout->view(1));

    // The swap comes from a worker thread; waiting for the lock shows it was marked for saving
    // before the reconnect reads the disk.
    runInThread([layout] { EXPECT_TRUE(layout->swap(1, 2)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return layout->globalSettings()->hasLock(); }, 10000));
    reconnect();
    layout = m_manager->layout("layout.sw");
    EXPECT_EQ(QString("video.b"), layout->view(0));
    // Area 2 had no view before, so after swapping areas 1 and 2 area 1 is empty and area 2 shows
    // video.a.
    EXPECT_EQ(QString(), layout->view(1));
    EXPECT_EQ(QString("video.a"), layout->view(2));
}

TEST_F(GridLayoutSettings, StoredGridOutsideTheAcceptedSidesIsIgnored)
{
    struct Case {
        const char* uuid;
        QVariant size;
        int areas;
    };
    const QVariantList oneRect{QRect(0, 0, 1, 1)};
    // A side above 64 (65 by 1, or 100000), a negative side or a zero size is refused and leaves a
    // single area. 64 by 2 is accepted and gives 128 areas, and 3 by 2 gives 6.
    const Case cases[] = {
        {"big", QSize(100000, 100000), 1},
        {"wide", QSize(65, 1), 1},
        {"negative", QSize(-3, 2), 1},
        {"empty", QSize(0, 0), 1},
        {"fits", QSize(64, 2), 128},
        {"small", QSize(3, 2), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        const QString id = QStringLiteral("layout.") + c.uuid;
        store(QStringLiteral("layout_") + c.uuid, {{"gridDataSize", c.size}, {"gridData", oneRect}});
        QGridLayoutSettings* layout = m_manager->layout(id);
        EXPECT_EQ(c.areas, layout->areaCount());
        // In every case, refused or not, area 0 holds the stored cell.
        EXPECT_FALSE(layout->isAreaEmpty(0));
    }
}

TEST_F(GridLayoutSettings, AHandWrittenGridLongerThanItsCellsLoadsOnlyItsCells)
{
    // Written by hand, as a file that came through the management server
    // may be: five entries for two cells, the last one far below the grid.
    m_kov.testLog.clear();
    writeFile("layout_long", "[layout_long]\n"
                             "gridDataSize=@Size(2 1)\n"
                             "gridData=@Rect(0 0 1 1), @Rect(1 0 1 1), @Rect(0 0 0 0), @Rect(0 0 0 0), "
                             "@Rect(0 5 1 1)\n"
                             "view_0=video.first\n"
                             "view_4=video.beyond\n");
    QGridLayoutSettings* layout = m_manager->layout("layout.long");
    // The 2 by 1 size allows two cells, so the three extra entries are not loaded as areas.
    EXPECT_EQ(2, layout->areaCount());
    QSize size;
    QList<QRect> rects;
    layout->gridData(size, rects);
    EXPECT_EQ(QSize(2, 1), size);
    EXPECT_EQ((QList<QRect>{QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)}), rects);
    EXPECT_EQ(QString("video.first"), layout->view(0));
    // view_4 belongs to an entry that was dropped, so it is not read.
    EXPECT_EQ(QString(), layout->view(4));
    // Splitting the entry beyond the grid would write cell (0, 5).
    EXPECT_FALSE(layout->setRect(4, QRect()));
    // The rect for area 2 is refused too, since area 2 is not one of the two loaded cells.
    EXPECT_FALSE(layout->checkRect(2, QRect()));
    EXPECT_TRUE(layout->isAreaEmpty(4));
    // The dropped entries give exactly one log line, which names the gridData key and the file's
    // path.
    ASSERT_EQ(1, m_kov.testLog.lines().size()) << m_kov.testLog.messages().join('\n').toStdString();
    const QString line = m_kov.testLog.lines().at(0).message;
    EXPECT_TRUE(line.contains("\"gridData\"")) << line.toStdString();
    EXPECT_TRUE(line.contains(serverFile("layout_long"))) << line.toStdString();
}

TEST_F(GridLayoutSettings, EachStoredValueOutOfRangeGetsOneLineNamingItsKeyAndFile)
{
    struct Case
    {
        const char* uuid;
        const char* values;
        int areas;
        int stream;
        QStringList keys;
    };
    // Cases: 99999999999999999999 does not fit an int, so stream_0 reads as 0 and is logged. In
    // "far", x 2147483000 plus width 1000 passes the int range, so gridData gets one line. "sound"
    // is in range and logs nothing.
    const Case cases[] = {
        {"huge", "gridDataSize=@Size(100000 100000)\ngridData=@Rect(0 0 1 1)\n", 1, 0, {"gridDataSize"}},
        {"negative", "gridDataSize=@Size(-3 2)\ngridData=@Rect(0 0 1 1)\nstream_0=-5\n", 1, 0,
         {"gridDataSize", "stream_0"}},
        {"streams", "gridDataSize=@Size(2 1)\ngridData=@Rect(0 0 1 1), @Rect(1 0 1 1)\n"
                    "stream_0=99999999999999999999\nstream_1=1\n", 2, 0, {"stream_0"}},
        {"far", "gridDataSize=@Size(2 1)\ngridData=@Rect(2147483000 0 1000 1), @Rect(-2147483648 0 5 5)\n", 2, 0,
         {"gridData"}},
        {"sound", "gridDataSize=@Size(2 1)\ngridData=@Rect(0 0 1 1), @Rect(1 0 1 1)\nstream_0=2\n", 2, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        m_kov.testLog.clear();
        const QString group = QStringLiteral("layout_") + c.uuid;
        writeFile(group, "[" + group + "]\n" + c.values);
        QGridLayoutSettings* layout = m_manager->layout(QStringLiteral("layout.") + c.uuid);
        EXPECT_EQ(c.areas, layout->areaCount());
        EXPECT_EQ(c.stream, layout->stream(0));
        const QStringList lines = m_kov.testLog.messages();
        // One line per key, in the order the keys are listed; in "negative", gridDataSize comes
        // before stream_0.
        ASSERT_EQ(c.keys.size(), lines.size()) << lines.join('\n').toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines.at(i).contains("\"" + c.keys.at(i) + "\"")) << lines.at(i).toStdString();
            EXPECT_TRUE(lines.at(i).contains(serverFile(group))) << lines.at(i).toStdString();
        }
    }
}

// A layout's file, which every client receives from the management server,
// holding a value nested deeper than Qt's reader survives: the layout loads
// without it, the log names the file and the key, and the layout's other
// keys are read and written back as they were. A value nested to the bound
// is read as any other.
TEST_F(GridLayoutSettings, AValueNestedTooDeepIsLeftOutAndTheOtherKeysStay)
{
    QStringList lines;
    // The log lambda captures the local list by reference; it is reset at the end so later logging
    // does not reach this finished test's list.
    SettingsFileCheck::setLog([&lines](const QString& line) { lines << line; });
    auto* source = new QGridLayoutSettings(&m_kov, "layout.source", "layout.grid2x2c4", m_manager.get());
    source->setView(0, "video.a");
    source->setView(1, "video.b");
    source->setStream(1, 2);
    source->setContext(2, {{"window", "w1"}});
    source->setValue(3, "k", 5);
    source->setParam("p", "v");
    ASSERT_TRUE(source->globalSettings()->save());
    const QString stored = diskText("layout_source");

    const int bound = VariantStreamCheck::MaxDepth;
    // The bound itself must load quietly, while one past it and a far deeper value must be
    // refused.
    for (const int depth : {bound, bound + 1, 30000}) {
        SCOPED_TRACE(depth);
        const bool refused = depth > bound;
        const QString group = QString("layout_deep%1").arg(depth);
        // A copy of the saved source with only the group header renamed, so every other key is a
        // known good value.
        QStringList fileLines = QString(stored).replace("[layout_source]", "[" + group + "]").split('\n');
        for (QString& line : fileLines) {
            if (line.startsWith("view_0="))
                line = "view_0=" + QString::fromLatin1(nestedSettingsValue(depth));
        }
        writeFile(group, fileLines.join('\n'));
        lines.clear();

        QGridLayoutSettings* layout = m_manager->layout(QString("layout.deep%1").arg(depth));
        ASSERT_NE(nullptr, layout);
        EXPECT_EQ(4, layout->areaCount());
        // view_0 is expected empty at every depth; only the log tells the refused depths apart.
        EXPECT_EQ(QString(), layout->view(0));
        EXPECT_EQ(QString("video.b"), layout->view(1));
        EXPECT_EQ(2, layout->stream(1));
        EXPECT_EQ(QVariant("w1"), layout->context(2).value("window"));
        EXPECT_EQ(QVariant(5), layout->value(3, "k"));
        EXPECT_EQ(QVariant("v"), layout->param("p"));
        if (refused) {
            // A refused value gives exactly one line, naming both the file and the view_0 key.
            EXPECT_EQ(1, lines.size()) << qPrintable(lines.join('\n'));
            EXPECT_TRUE(lines.join('\n').contains(serverFile(group))) << qPrintable(lines.join('\n'));
            EXPECT_TRUE(lines.join('\n').contains("view_0")) << qPrintable(lines.join('\n'));
        } else {
            EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));
        }

        layout->setView(3, "video.c");
        ASSERT_TRUE(layout->globalSettings()->save());
        const QStringList after = diskText(group).split('\n');
        EXPECT_TRUE(after.contains("view_3=video.c"));
        // After saving, every original line except view_0 and the edited view_3 must come back
        // unchanged.
        for (const QString& line : qAsConst(fileLines)) {
            if (!line.startsWith("view_0=") && !line.startsWith("view_3=")) {
                EXPECT_TRUE(after.contains(line)) << qPrintable(line);
            }
        }
    }
    SettingsFileCheck::setLog(SettingsFileCheck::Log());
}

TEST_F(GridLayoutSettings, StoringSettersRunInTheGuiThreadOnly)
{
    auto* layout = new QGridLayoutSettings(&m_kov, "layout.t", "layout.grid2x2c4", m_manager.get());
    // Each storing setter is ignored off the GUI thread; setStream and setRect report this by
    // returning false.
    runInThread([layout] {
        layout->setView(0, "v");
        layout->setParam("p", 1);
        layout->setValue(0, "k", 1);
        EXPECT_FALSE(layout->setStream(0, 1));
        layout->setContext(0, {{"window", "w"}});
        EXPECT_FALSE(layout->setRect(0, QRect(0, 0, 2, 1)));
        // Reading and swapping are safe anywhere.
        EXPECT_EQ(4, layout->areaCount());
        // The swap is allowed from this thread, but both areas hold no view, so nothing visible
        // changes.
        EXPECT_TRUE(layout->swap(0, 1));
    });
    EXPECT_EQ(QString(), layout->view(0));
    EXPECT_FALSE(layout->param("p").isValid());
    EXPECT_FALSE(layout->value(0, "k").isValid());
    EXPECT_EQ(0, layout->stream(0));
    EXPECT_TRUE(layout->context(0).isEmpty());
    // setRect was refused, so area 0 never covered area 1.
    EXPECT_FALSE(layout->isAreaEmpty(1));
}

TEST_F(GridLayoutSettings, ReaderInAnotherThreadSeesOnlyWholeStates)
{
    auto* layout = new QGridLayoutSettings(&m_kov, "layout.r", "layout.grid4x4c16", m_manager.get());
    for (int i = 0; i < 16; ++i)
        layout->setView(i, QStringLiteral("cam%1").arg(i));
    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    std::atomic<int> reads{0};
    // Each pass takes one snapshot and counts a fault for any of these: a size other than 4 by 4,
    // fewer than 16 rects, a non-null rect outside the grid, a view not starting with "cam", a
    // stream outside 0 to 3, or a zoom outside Full.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop) {
            QSize size;
            QList<QRect> rects;
            layout->gridData(size, rects);
            const QRect grid(QPoint(0, 0), size);
            if (size != QSize(4, 4) || rects.size() < 16)
                ++faults;
            for (const QRect& r : rects)
                if (!r.isNull() && (r & grid) != r)
                    ++faults;
            for (int i = 0; i < layout->areaCount(); ++i) {
                const QString view = layout->view(i);
                if (!view.startsWith("cam") || layout->stream(i) < 0 || layout->stream(i) > 3 ||
                    (layout->zoom(i) & Full) != layout->zoom(i))
                    ++faults;
            }
            ++reads;
        }
    }));
    reader->start();
    // Runs at least 300 rounds and keeps going until the reader has finished 50 passes, giving up
    // after 100000 rounds.
    for (int round = 0; round < 300 || reads < 50; ++round) {
        const int a = round % 16;
        // Odd rounds grow area 0 to 2 by 2, covering areas 1, 4 and 5; even rounds shrink it back.
        layout->setRect(0, round % 2 ? QRect(0, 0, 2, 2) : QRect(0, 0, 1, 1));
        layout->setView(a, QStringLiteral("cam%1").arg(round));
        layout->setStream(a, round % 4);
        // 15 minus a never equals a because 15 is odd; for example round 19 gives a 3, which swaps
        // areas 3 and 12.
        EXPECT_TRUE(layout->swap(a, 15 - a));
        if (round > 100000)
            break;
    }
    // The stop flag is set before waiting so the reader's loop can end and the thread can be
    // joined.
    stop = true;
    ASSERT_TRUE(reader->wait(10000));
    EXPECT_EQ(0, faults.load());
    EXPECT_GE(reads.load(), 50);
}
