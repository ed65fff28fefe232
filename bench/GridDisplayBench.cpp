// Live video in a grid, end to end under an X display (Xvfb with Mesa): the
// simulated recording server (the kov-ovra-sim program, so that its work is
// not counted; two of them beyond 32 cameras) sends H.264 cameras of one
// size at one rate to the real core, and a video display with the
// background and camera layers draws an NxN layout of them (cell i shows
// camera i, every area on stream 2) into a GL widget. Per run, after a
// warm-up: frames received, decoded, handed to the display and drawn (new
// pictures a tick painted) and the dropped share of the decoded; the latency
// from the server's send (the frame time) to the stream's current frame, to
// the tick that drew it and to its present (at the next tick's start,
// "shown"); the wall time of the layers' drawing per tick and the interval
// between ticks that draw; the CPU of every thread of the process, grouped as the display
// thread, the decoder pool, the software renderer's threads (Mesa's
// llvmpipe) and the rest, per camera. Before each run, as its anchor, the
// same streams are decoded bare with libavcodec, paced: one thread per
// stream fed at the frame rate for as long as the run. The display thread's
// CPU per drawn picture is set against the anchor's CPU per picture, and the
// drawn latency's p95 against the anchor's p95 from due to decoded.
//
//   DISPLAY=:N bench/grid_display_bench [options] [seconds] [runs ...]
//
// A run is GRIDxGRID@WIDTHxHEIGHT (the window; grid 1 to 8), optionally
// followed by ":noshader" (the RGB texture path). Options:
//   --seconds N    measured seconds per run (10)
//   --size WxH     the cameras' picture size (1920x1080)
//   --fps N        their frame rate (25)
//   --cameras N    cameras served, 1 to 64 (by default as many as the
//                  largest run has cells); cells beyond show them again
//   --grid N       a run of an NxN grid in the window of --window
//   --window WxH   the window of --grid and --series runs (1920x1080)
//   --noshader     --grid and --series runs take the RGB texture path
//   --series       runs of 1, 4, 16 and 64 cells
//   --repeat N     every run N times (the figures' spread on a busy machine)
//   --bare N       only the paced bare decode of the first N cameras'
//                  streams, printed as cores used (no display needed)
// Without runs: 4x4 at 960x540 and 1920x1080, then 1x1, 2x2 and 3x3 at
// 960x540 and 4x4 at 960x540 without shaders. Ends with a table of every
// run. A benchmark, run by hand: nothing passes or fails on its figures.

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "OvraSimClip.h"
#include "OvraSimClipEncoder.h"
#include "OvraSimConfig.h"
#include "PacedDecode.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoRendererGlFactory.h"
#include "SimProgram.h"
#include "StreamWatch.h"
#include "TestCoreApp.h"
#include "TestGlHost.h"
#include "TestKov.h"
#include "TestLayoutSettings.h"
#include "ThreadCpu.h"
#include "VideoLayerInterface.h"
#include "VideoRendererInterface.h"

#include <QApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWarmUpMsecs = 3000;
// One simulator serves at most this many cameras (its camera masks are 32
// bits wide); more take a second one.
constexpr int kCamerasPerServer = 32;
constexpr int kMaxCameras = 2 * kCamerasPerServer;
constexpr int kMaxSide = 8;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double steadyMsecs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

template <class T>
T percentile(std::vector<T> values, double p)
{
    if (values.empty())
        return T(-1);
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

// The machine's load over the last minute, from /proc/loadavg: the figures
// of a shared machine are read beside it.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string minute;
    file >> minute;
    return minute.empty() ? std::string("?") : minute;
}

// The live channel of camera `camera` (from 0 over all servers): its server
// (from 1) and its number there.
int serverOf(int camera) { return camera / kCamerasPerServer + 1; }
int indexOf(int camera) { return camera % kCamerasPerServer; }

// A square grid, cell i on camera i (modulo the cameras served), each area
// on stream 2.
class SquareLayout : public TestLayoutSettings
{
public:
    SquareLayout(int side, int cameras) : TestLayoutSettings(side * side), m_side(side)
    {
        for (int i = 0; i < side * side; ++i) {
            const int camera = i % cameras;
            setView(i, QStringLiteral("video.live.0.ovra.%1.%2")
                           .arg(serverOf(camera), 3, 10, QLatin1Char('0'))
                           .arg(indexOf(camera)));
            setStream(i, 2);
        }
    }
    void gridData(QSize& size, QList<QRect>& rects) override
    {
        size = QSize(m_side, m_side);
        rects.clear();
        for (int i = 0; i < m_side * m_side; ++i)
            rects << QRect(i % m_side, i / m_side, 1, 1);
    }

private:
    int m_side;
};

// What the display thread saw; every member under the display's mutex.
struct TickStats
{
    bool counting = false;
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    double tickStart = 0;
    std::vector<double> tickIntervals;
    std::vector<double> drawMsecs;
    int delivered = 0;
    int drawn = 0;
    // Frame times of the pictures handed over since the last tick, per item
    // (the newest wins), and of those the last tick drew.
    std::vector<qint64> pending;
    std::vector<qint64> drawnLastTick;
    std::vector<qint64> toDrawn;
    std::vector<qint64> toPresent;
};

// The bottom of the stack: the start of a tick that draws. It also learns
// which thread ticks.
class TickStartProbe : public VideoLayerInterface
{
public:
    TickStartProbe(TickStats* stats, std::atomic<long>* displayThread) : m_stats(stats), m_displayThread(displayThread) {}

    bool event(QEvent*) override { return false; }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler*) override {}
    void frameReceived(int, IfFrame*) override {}
    void geometryChanged() override {}
    void rebuild() override {}
    void clear() override {}
    void paint() override
    {
        m_displayThread->store(long(syscall(SYS_gettid)));
        const double now = steadyMsecs();
        if (m_stats->counting) {
            if (m_stats->tickStart > 0)
                m_stats->tickIntervals.push_back(now - m_stats->tickStart);
            m_stats->cpuAtEnd = threadCpuSeconds();
        }
        m_stats->tickStart = now;
    }

private:
    TickStats* m_stats;
    std::atomic<long>* m_displayThread;
};

// The display's renderer, passed through: its present shows the pictures
// the last drawing drew (a display may present at the start of the next
// tick, whether that tick draws or not). Called in the display thread
// under the display's mutex, like the layers.
class PresentProbe : public VideoRendererInterface
{
public:
    PresentProbe(VideoRendererInterface* renderer, TickStats* stats) : m_renderer(renderer), m_stats(stats) {}
    ~PresentProbe() override { delete m_renderer; }

    void begin() override { m_renderer->begin(); }
    VideoRendererTextureRGBInterface* createTextureRGB(int width, int height) override
    {
        return m_renderer->createTextureRGB(width, height);
    }
    VideoRendererTextureYUVInterface* createTextureYUV(int width, int height) override
    {
        return m_renderer->createTextureYUV(width, height);
    }
    bool supportsShaders() override { return m_renderer->supportsShaders(); }
    void clear(const QColor& color) override { m_renderer->clear(color); }
    void drawLine(const QPointF& from, const QPointF& to, const QColor& color) override
    {
        m_renderer->drawLine(from, to, color);
    }
    void drawLine(const QPoint& from, const QPoint& to, const QColor& color) override
    {
        m_renderer->drawLine(from, to, color);
    }
    void fillRect(const QRectF& rect, const QColor& color) override { m_renderer->fillRect(rect, color); }
    void fillRect(const QRect& rect, const QColor& color) override { m_renderer->fillRect(rect, color); }
    void drawRect(const QRectF& rect, const QColor& color) override { m_renderer->drawRect(rect, color); }
    void drawRect(const QRect& rect, const QColor& color) override { m_renderer->drawRect(rect, color); }
    QSize size() override { return m_renderer->size(); }
    void resize(const QSize& size) override { m_renderer->resize(size); }
    void present() override
    {
        m_renderer->present();
        if (m_stats->counting) {
            const qint64 wall = QDateTime::currentMSecsSinceEpoch();
            for (qint64 time : m_stats->drawnLastTick)
                m_stats->toPresent.push_back(wall - time);
        }
        m_stats->drawnLastTick.clear();
    }
    void doneCurrent() override { m_renderer->doneCurrent(); }
    void flush() override { m_renderer->flush(); }

private:
    VideoRendererInterface* m_renderer;
    TickStats* m_stats;
};

// The top of the stack: the pictures handed to the display and the end of
// the layers' drawing.
class TickEndProbe : public VideoLayerInterface
{
public:
    explicit TickEndProbe(TickStats* stats) : m_stats(stats) {}

    bool event(QEvent*) override { return false; }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler*) override {}
    void geometryChanged() override {}
    void rebuild() override { m_stats->pending.assign(m_stats->pending.size(), 0); }
    void clear() override {}
    void frameReceived(int item, IfFrame* frame) override
    {
        if (!frame || frame->meta()->format() != IfFrameMeta::FormatYuv420 || item < 0)
            return;
        if (size_t(item) >= m_stats->pending.size())
            m_stats->pending.resize(size_t(item) + 1, 0);
        m_stats->pending[size_t(item)] = frame->meta()->time();
        if (m_stats->counting)
            ++m_stats->delivered;
    }
    void paint() override
    {
        const qint64 wall = QDateTime::currentMSecsSinceEpoch();
        for (qint64& time : m_stats->pending) {
            if (!time)
                continue;
            if (m_stats->counting) {
                ++m_stats->drawn;
                m_stats->toDrawn.push_back(wall - time);
                m_stats->drawnLastTick.push_back(time);
            }
            time = 0;
        }
        if (m_stats->counting)
            m_stats->drawMsecs.push_back(steadyMsecs() - m_stats->tickStart);
    }

private:
    TickStats* m_stats;
};

struct Run
{
    int side = 4;
    QSize size{960, 540};
    bool noShader = false;
    int cells() const { return side * side; }
    QString name() const
    {
        return QStringLiteral("%1x%1@%2x%3%4").arg(side).arg(size.width()).arg(size.height()).arg(noShader ? ":noshader" : "");
    }
};

bool parseSize(const QString& text, QSize& size)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$")).match(text);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return size.width() >= 16 && size.height() >= 16;
}

bool parseRun(const QString& text, Run& run)
{
    const QRegularExpression form(QStringLiteral("^(\\d)x\\1@(\\d{1,4}x\\d{1,4})(:noshader)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    run.side = match.captured(1).toInt();
    run.noShader = !match.captured(3).isEmpty();
    return parseSize(match.captured(2), run.size) && run.side >= 1 && run.side <= kMaxSide;
}

struct Options
{
    int seconds = 10;
    QSize size{1920, 1080};
    int frameRate = 25;
    int cameras = 0;
    int repeat = 1;
    int bare = 0;
    std::vector<Run> runs;
};

// CPU seconds of a span, per group of threads.
struct CpuGroups
{
    double display = 0;
    double decoders = 0;
    double renderer = 0;
    double rest = 0;
    double all() const { return display + decoders + renderer + rest; }
};

// Qt's pool threads carry the name "Thread (pooled)"; libavcodec's own
// frame and slice threads (should a decoder ask for them) start with "av:";
// Mesa's software renderer names its threads "llvmpipe-N".
CpuGroups groupThreads(const std::map<long, ThreadCpu::Thread>& threads, long displayThread)
{
    CpuGroups groups;
    for (const auto& entry : threads) {
        const std::string& name = entry.second.name;
        if (entry.first == displayThread)
            groups.display += entry.second.seconds;
        else if (name.rfind("llvmpipe", 0) == 0)
            groups.renderer += entry.second.seconds;
        else if (name == "Thread (pooled)" || name.rfind("av:", 0) == 0)
            groups.decoders += entry.second.seconds;
        else
            groups.rest += entry.second.seconds;
    }
    return groups;
}

// One row of the closing table.
struct Row
{
    QString name;
    int cells = 0;
    double droppedShare = 0;
    qint64 drawnP50 = 0;
    qint64 drawnP95 = 0;
    qint64 shownP50 = 0;
    qint64 shownP95 = 0;
    double bareP95 = 0;
    double displayPerDrawn = 0;
    double barePerPicture = 0;
    // Per camera, in percent of one core.
    CpuGroups perCamera;
    double barePerCamera = 0;
};

// The clips of cameras 0..count-1 as the simulators send them (a second
// simulator's cameras repeat the first one's), encoded on several threads.
std::vector<ovrasim::OvraSimClip> encodeClips(int count, const Options& options)
{
    const int distinct = std::min(count, kCamerasPerServer);
    std::vector<ovrasim::OvraSimClip> clips(static_cast<size_t>(distinct));
    ovrasim::OvraSimConfig config;
    config.width = options.size.width();
    config.height = options.size.height();
    config.frameRate = options.frameRate;
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, std::min(distinct, QThread::idealThreadCount())); ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < distinct; i = next++)
                clips[size_t(i)] = ovrasim::OvraSimClipEncoder::encode(
                    i, ovrasim::CodecH264, config.width, config.height, config.frameRate, config.resolvedClipFrames(),
                    config.resolvedKeyInterval(), config.resolvedBitRate());
        });
    for (std::thread& thread : threads)
        thread.join();
    return clips;
}

PacedDecode::Result bareDecode(const std::vector<ovrasim::OvraSimClip>& clips, int streams, const Options& options)
{
    std::vector<const ovrasim::OvraSimClip*> fed;
    for (int i = 0; i < streams; ++i)
        fed.push_back(&clips[size_t(indexOf(i) % int(clips.size()))]);
    return PacedDecode::run(fed, options.frameRate, options.seconds);
}

bool measure(IfApp* app, const Run& run, const Options& options, const std::vector<ovrasim::OvraSimClip>& clips,
             Row& row)
{
    const int cells = run.cells();
    const int cameras = std::min(cells, options.cameras);
    const PacedDecode::Result bare = bareDecode(clips, cameras, options);

    TestKov kov;
    kov.parts.app = app;
    SquareLayout layout(run.side, options.cameras);
    TestGlHost host(run.size);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) {
        std::fprintf(stderr, "%s: the window did not show\n", qPrintable(run.name()));
        return false;
    }
    QVideoDisplayFactory factory;
    qputenv("KOV_GL_CAPS", run.noShader ? "noshader" : "");
    factory.addRenderer(new QVideoRendererGlFactory);
    qunsetenv("KOV_GL_CAPS");
    TickStats stats;
    std::atomic<long> displayThread{0};
    auto display = std::make_unique<QVideoDisplay>(&kov, factory.displayThread(),
                                                   new PresentProbe(factory.createRenderer(0, &host), &stats), &layout,
                                                   &host, QVariantHash());
    display->addLayer(new TickStartProbe(&stats, &displayThread));
    display->addLayer(new QVideoLayerBackground(&kov, &host, display.get()));
    display->addLayer(new QVideoLayerCamera(&kov, &host, display.get()));
    display->addLayer(new TickEndProbe(&stats));
    display->setSize(run.size);
    if (!display->start()) {
        std::fprintf(stderr, "%s: the display did not start\n", qPrintable(run.name()));
        return false;
    }
    // One watch per camera shown; a camera in several cells is decoded once
    // and drawn in each of them.
    std::vector<std::unique_ptr<StreamWatch>> watches;
    for (int i = 0; i < cameras; ++i)
        watches.push_back(std::make_unique<StreamWatch>(app, indexOf(i), 2, false, serverOf(i)));
    QTest::qWait(kWarmUpMsecs);

    const double startMs = steadyMsecs();
    {
        QMutexLocker lock(display->mutex());
        stats.counting = true;
        stats.cpuAtStart = stats.cpuAtEnd = 0;
    }
    for (auto& watch : watches)
        watch->setCounting(true);
    const ThreadCpu cpuStart = ThreadCpu::read();
    // The display thread's CPU clock is read in that thread, at tick starts:
    // the first one read after counting began is the start.
    const bool ticking = QTest::qWaitFor(
        [&] {
            QMutexLocker lock(display->mutex());
            if (stats.cpuAtEnd > 0 && stats.cpuAtStart == 0)
                stats.cpuAtStart = stats.cpuAtEnd;
            return stats.cpuAtStart > 0;
        },
        1000);
    if (!ticking) {
        std::fprintf(stderr, "%s: the display does not tick\n", qPrintable(run.name()));
        return false;
    }
    QTest::qWait(options.seconds * 1000);
    for (auto& watch : watches)
        watch->setCounting(false);
    const ThreadCpu cpuEnd = ThreadCpu::read();
    TickStats result;
    {
        QMutexLocker lock(display->mutex());
        stats.counting = false;
        result = stats;
    }
    const double wall = (steadyMsecs() - startMs) / 1000.0;
    int coded = 0;
    int decoded = 0;
    int decodedForCells = 0;
    std::vector<qint64> toCurrent;
    for (int i = 0; i < cameras; ++i) {
        StreamWatch& watch = *watches[size_t(i)];
        coded += watch.coded();
        decoded += watch.pictures();
        decodedForCells += watch.pictures() * ((cells - 1 - i) / cameras + 1);
        const auto l = watch.latencies();
        toCurrent.insert(toCurrent.end(), l.begin(), l.end());
    }
    watches.clear();
    display.reset();
    const std::map<long, ThreadCpu::Thread> threads = cpuEnd.since(cpuStart);
    const CpuGroups cpu = groupThreads(threads, displayThread.load());

    const double sent = double(cameras * options.frameRate);
    const double displayCpu = result.cpuAtEnd - result.cpuAtStart;
    const double cpuPerDrawn = result.drawn ? displayCpu / result.drawn : 0;
    const int dropped = std::max(0, decodedForCells - result.drawn);
    const double bareP95 = percentile(bare.latencyMsecs, 0.95);
    row.name = run.name();
    row.cells = cells;
    row.droppedShare = decodedForCells ? double(dropped) / decodedForCells : 0;
    row.drawnP50 = percentile(result.toDrawn, 0.5);
    row.drawnP95 = percentile(result.toDrawn, 0.95);
    row.shownP50 = percentile(result.toPresent, 0.5);
    row.shownP95 = percentile(result.toPresent, 0.95);
    row.bareP95 = bareP95;
    row.displayPerDrawn = cpuPerDrawn;
    row.barePerPicture = bare.cpuPerPicture();
    const double perCamera = 100.0 / wall / cameras;
    row.perCamera = {cpu.display * perCamera, cpu.decoders * perCamera, cpu.renderer * perCamera,
                     cpu.rest * perCamera};
    row.barePerCamera = 100.0 * bare.cpuSeconds / options.seconds / cameras;

    std::printf("%-22s %d cells of %d cameras, load average %s: sent %6.1f/s  received %6.1f/s (%5.1f%%)  decoded %6.1f/s (%5.1f%%)  "
                "handed to the display %6.1f/s  drawn %6.1f/s  dropped %5.1f%% of the decoded pictures due\n",
                qPrintable(run.name()), cells, cameras, loadAverage().c_str(), sent, coded / wall, 100.0 * coded / wall / sent,
                decoded / wall, 100.0 * decoded / wall / sent, result.delivered / wall, result.drawn / wall,
                100.0 * row.droppedShare);
    std::printf("%-22s display thread CPU %6.2f ms per drawn picture, %5.1f%% of one core; paced bare decode %6.2f ms "
                "per picture; ratio %5.2f (goal at 4x4@960x540: at most 0.25)\n",
                "", cpuPerDrawn * 1e3, 100.0 * displayCpu / wall, bare.cpuPerPicture() * 1e3,
                bare.cpuPerPicture() > 0 ? cpuPerDrawn / bare.cpuPerPicture() : 0.0);
    std::printf("%-22s CPU per camera, %% of one core: all %5.1f = display %5.1f + decoder pool %5.1f + renderer "
                "%5.1f + rest %5.1f; paced bare decode %5.1f (whole process %4.2f of it)\n",
                "", row.perCamera.all(), row.perCamera.display, row.perCamera.decoders, row.perCamera.renderer,
                row.perCamera.rest, row.barePerCamera,
                row.barePerCamera > 0 ? row.perCamera.all() / row.barePerCamera : 0.0);
    std::map<std::string, std::pair<int, double>> byName;
    for (const auto& entry : threads) {
        const std::string name = entry.first == displayThread.load() ? "(display) " + entry.second.name : entry.second.name;
        ++byName[name].first;
        byName[name].second += entry.second.seconds;
    }
    std::printf("%-22s threads, %% of one core:", "");
    for (const auto& entry : byName)
        if (entry.second.second > 0)
            std::printf("  %s x%d %.1f", entry.first.c_str(), entry.second.first, 100.0 * entry.second.second / wall);
    std::printf("\n");
    std::printf("%-22s layers' drawing per tick ms p50 %5.2f p99 %5.2f  interval between drawing ticks ms p50 %5.2f "
                "p99 %5.2f\n",
                "",
                percentile(result.drawMsecs, 0.5), percentile(result.drawMsecs, 0.99),
                percentile(result.tickIntervals, 0.5), percentile(result.tickIntervals, 0.99));
    std::printf("%-22s latency ms p50/p95/max: to current frame %lld/%lld/%lld  to drawn %lld/%lld/%lld  to shown "
                "%lld/%lld/%lld  paced bare decode due to decoded %.1f/%.1f  (goal: p95 drawn <= bare p95 + 20: "
                "%s)\n",
                "", (long long)percentile(toCurrent, 0.5), (long long)percentile(toCurrent, 0.95),
                (long long)percentile(toCurrent, 1.0), (long long)row.drawnP50, (long long)row.drawnP95,
                (long long)percentile(result.toDrawn, 1.0), (long long)row.shownP50, (long long)row.shownP95,
                (long long)percentile(result.toPresent, 1.0), percentile(bare.latencyMsecs, 0.5), bareP95,
                row.drawnP95 <= bareP95 + 20 ? "met" : "missed");
    std::fflush(stdout);
    return true;
}

void printTable(const std::vector<Row>& rows)
{
    std::printf("\n%-22s %5s %8s %13s %13s %8s %8s %8s %6s %38s %6s\n", "run", "cells", "dropped", "drawn p50/95",
                "shown p50/95", "bare p95", "disp ms", "bare ms", "ratio",
                "CPU/camera %: all disp dec rend rest", "bare");
    for (const Row& r : rows)
        std::printf("%-22s %5d %7.1f%% %6lld/%-6lld %6lld/%-6lld %8.1f %8.2f %8.2f %6.2f %8.1f %6.1f %5.1f %5.1f %5.1f "
                    "%6.1f\n",
                    qPrintable(r.name), r.cells, 100.0 * r.droppedShare, (long long)r.drawnP50, (long long)r.drawnP95,
                    (long long)r.shownP50, (long long)r.shownP95, r.bareP95, r.displayPerDrawn * 1e3,
                    r.barePerPicture * 1e3, r.barePerPicture > 0 ? r.displayPerDrawn / r.barePerPicture : 0.0,
                    r.perCamera.all(), r.perCamera.display, r.perCamera.decoders, r.perCamera.renderer,
                    r.perCamera.rest, r.barePerCamera);
    std::fflush(stdout);
}

// Core's server list of a profile: one recording server per simulator, in
// order, so that server N's cameras are "video.live.0.ovra.00N.*".
void writeServerList(const QString& coreSettingsPath, const QString& profile, const std::vector<quint16>& ports)
{
    QSettings list(coreSettingsPath + "/core/global/" + profile + "/OvraConnectionManager.ini", QSettings::IniFormat);
    list.setValue("OvraConnectionManager/servers", int(ports.size()));
    for (size_t i = 0; i < ports.size(); ++i) {
        list.beginGroup(QStringLiteral("OvraConnectionManager.server%1").arg(i));
        list.setValue("address", "127.0.0.1");
        list.setValue("port", ports[i]);
        list.setValue("login", "op");
        list.setValue("password", "pw");
        list.endGroup();
    }
}

const char* const kUsage =
    "usage: grid_display_bench [--seconds N] [--size WxH] [--fps N] [--cameras N] [--grid N] [--window WxH]\n"
    "                          [--noshader] [--series] [--repeat N] [--bare N] [seconds] [GRIDxGRID@WxH[:noshader] ...]\n";

// False (with a message) on a wrong command line.
bool parseOptions(const QStringList& args, Options& options)
{
    QSize window(1920, 1080);
    bool noShader = false;
    std::vector<int> sides;
    bool secondsGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto number = [&](int low, int high, int& out) {
            bool ok = false;
            out = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || out < low || out > high) {
                std::fprintf(stderr, "%s takes a whole number from %d to %d\n", qPrintable(arg), low, high);
                return false;
            }
            return true;
        };
        const auto size = [&](QSize& out) {
            if (i + 1 < args.size() && parseSize(args[++i], out))
                return true;
            std::fprintf(stderr, "%s takes WIDTHxHEIGHT\n", qPrintable(arg));
            return false;
        };
        int side = 0;
        Run run;
        if (arg == "--seconds") {
            if (!number(1, 3600, options.seconds))
                return false;
        } else if (arg == "--size") {
            if (!size(options.size))
                return false;
        } else if (arg == "--fps") {
            if (!number(1, 60, options.frameRate))
                return false;
        } else if (arg == "--cameras") {
            if (!number(1, kMaxCameras, options.cameras))
                return false;
        } else if (arg == "--grid") {
            if (!number(1, kMaxSide, side))
                return false;
            sides.push_back(side);
        } else if (arg == "--window") {
            if (!size(window))
                return false;
        } else if (arg == "--noshader") {
            noShader = true;
        } else if (arg == "--series") {
            sides.insert(sides.end(), {1, 2, 4, 8});
        } else if (arg == "--repeat") {
            if (!number(1, 100, options.repeat))
                return false;
        } else if (arg == "--bare") {
            if (!number(1, kMaxCameras, options.bare))
                return false;
        } else if (!secondsGiven && options.runs.empty() && arg.toInt() > 0) {
            secondsGiven = true;
            options.seconds = std::min(3600, arg.toInt());
        } else if (parseRun(arg, run)) {
            options.runs.push_back(run);
        } else {
            std::fprintf(stderr, "\"%s\" is no option nor run\n%s", qPrintable(arg), kUsage);
            return false;
        }
    }
    for (int side : sides) {
        Run run;
        run.side = side;
        run.size = window;
        run.noShader = noShader;
        options.runs.push_back(run);
    }
    if (options.runs.empty() && !options.bare)
        for (const char* text : {"4x4@960x540", "4x4@1920x1080", "1x1@960x540", "2x2@960x540", "3x3@960x540",
                                 "4x4@960x540:noshader"}) {
            Run run;
            parseRun(QString::fromLatin1(text), run);
            options.runs.push_back(run);
        }
    int cells = options.bare;
    for (const Run& run : options.runs)
        cells = std::max(cells, run.cells());
    if (!options.cameras)
        options.cameras = cells;
    std::vector<Run> repeated;
    for (const Run& run : options.runs)
        repeated.insert(repeated.end(), size_t(options.repeat), run);
    options.runs = repeated;
    return true;
}

// The paced bare decode alone, for measuring another program against it.
int runBare(const Options& options)
{
    const std::vector<ovrasim::OvraSimClip> clips = encodeClips(options.bare, options);
    const PacedDecode::Result bare = bareDecode(clips, options.bare, options);
    std::printf("paced bare decode: %d streams %dx%d at %d fps for %d s: %.3f cores, %.2f ms per picture, "
                "due to decoded p50 %.1f ms p95 %.1f ms\n",
                options.bare, options.size.width(), options.size.height(), options.frameRate, options.seconds,
                bare.cpuSeconds / options.seconds, bare.cpuPerPicture() * 1e3, percentile(bare.latencyMsecs, 0.5),
                percentile(bare.latencyMsecs, 0.95));
    return bare.pictures ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options options;
    if (!parseOptions(args, options))
        return 2;
    av_log_set_level(AV_LOG_ERROR);
    if (options.bare)
        return runBare(options);

    QApplication application(argc, argv);
    const std::vector<ovrasim::OvraSimClip> clips = encodeClips(options.cameras, options);
    std::vector<std::unique_ptr<SimProgram>> sims;
    std::vector<quint16> ports;
    for (int first = 0; first < options.cameras; first += kCamerasPerServer) {
        sims.push_back(std::make_unique<SimProgram>(KOV_APP_DIR, std::min(kCamerasPerServer, options.cameras - first),
                                                    options.size.width(), options.size.height(), options.frameRate));
        if (!sims.back()->port()) {
            std::fprintf(stderr, "kov-ovra-sim did not start\n");
            return 1;
        }
        ports.push_back(sims.back()->port());
    }
    QTemporaryDir dir;
    const QString settings = dir.path() + "/core-settings";
    writeServerList(settings, "site", ports);
    TestCoreApp core({"-log_path", dir.path() + "/logs", "-settings_path", settings});
    if (!core.app() || !core.app()->connectionManager()->connect("site", "op", "pw")) {
        std::fprintf(stderr, "core did not start or connect: %s\n", qPrintable(core.error()));
        return 1;
    }
    std::printf("grid display bench: %d cameras %dx%d H.264 at %d fps on %zu simulated servers, %d s per run after "
                "%d ms warm-up, %d cores\n",
                options.cameras, options.size.width(), options.size.height(), options.frameRate, sims.size(),
                options.seconds, kWarmUpMsecs, QThread::idealThreadCount());
    std::vector<Row> rows;
    for (const Run& run : options.runs) {
        Row row;
        if (measure(core.app(), run, options, clips, row))
            rows.push_back(row);
    }
    core.app()->connectionManager()->disconnect();
    printTable(rows);
    return rows.size() == options.runs.size() ? 0 : 1;
}
