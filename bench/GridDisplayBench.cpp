// Live video in a grid, end to end under an X display (Xvfb with Mesa): the
// simulated recording server (the kov-ovra-sim program, so that its work is
// not counted) sends 16 cameras of 1920x1080 H.264 at 25 fps to the real
// core, and a video display with the background and camera layers draws an
// NxN layout of them, every area on stream 2, into a GL widget. Per run,
// after a warm-up: frames received, decoded, handed to the display and
// drawn (new pictures a tick painted), the display thread's CPU per drawn
// picture beside a bare libavcodec decode of the same clip, the wall time of
// the layers' drawing per tick, the tick interval, and the latency from the
// server's send (the frame time) to the stream's current frame, to the tick
// that drew it and to the next tick's start (which presents it first).
//
//   DISPLAY=:N bench/grid_display_bench [seconds, default 10] [runs ...]
//
// A run is GRIDxGRID@WIDTHxHEIGHT, optionally followed by ":noshader" (the
// RGB texture path); the default runs are 4x4 at 960x540 and 1920x1080, then
// 1x1, 2x2 and 3x3 at 960x540 and 4x4 at 960x540 without shaders.

#include "BareDecoder.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "OvraSimClip.h"
#include "OvraSimClipEncoder.h"
#include "OvraSimConfig.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoRendererGlFactory.h"
#include "SimProgram.h"
#include "StreamWatch.h"
#include "TestCoreApp.h"
#include "TestOvraServerList.h"
#include "TestGlHost.h"
#include "TestKov.h"
#include "TestLayoutSettings.h"
#include "VideoLayerInterface.h"

#include <QApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kCameras = 16;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 25;
constexpr int kWarmUpMsecs = 3000;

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

// A square grid of the first cameras, each area on stream 2.
class SquareLayout : public TestLayoutSettings
{
public:
    explicit SquareLayout(int side) : TestLayoutSettings(side * side), m_side(side)
    {
        for (int i = 0; i < side * side; ++i) {
            setView(i, QStringLiteral("video.live.0.ovra.001.%1").arg(i));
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

// The bottom of the stack: the tick's start, which first presents what the
// tick before drew.
class TickStartProbe : public VideoLayerInterface
{
public:
    explicit TickStartProbe(TickStats* stats) : m_stats(stats) {}

    bool event(QEvent*) override { return false; }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler*) override {}
    void frameReceived(int, IfFrame*) override {}
    void geometryChanged() override {}
    void rebuild() override {}
    void clear() override {}
    void paint() override
    {
        const double now = steadyMsecs();
        if (m_stats->counting) {
            if (m_stats->tickStart > 0)
                m_stats->tickIntervals.push_back(now - m_stats->tickStart);
            const qint64 wall = QDateTime::currentMSecsSinceEpoch();
            for (qint64 time : m_stats->drawnLastTick)
                m_stats->toPresent.push_back(wall - time);
            m_stats->cpuAtEnd = threadCpuSeconds();
        }
        m_stats->drawnLastTick.clear();
        m_stats->tickStart = now;
    }

private:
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
    QString name() const
    {
        return QStringLiteral("%1x%1@%2x%3%4").arg(side).arg(size.width()).arg(size.height()).arg(noShader ? ":noshader" : "");
    }
};

bool parseRun(const QString& text, Run& run)
{
    const QRegularExpression form(QStringLiteral("^(\\d)x\\1@(\\d+)x(\\d+)(:noshader)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    run.side = match.captured(1).toInt();
    run.size = QSize(match.captured(2).toInt(), match.captured(3).toInt());
    run.noShader = !match.captured(4).isEmpty();
    return run.side >= 1 && run.side <= 4 && !run.size.isEmpty();
}

void measure(IfApp* app, const Run& run, int seconds, double bareDecode)
{
    TestKov kov;
    kov.parts.app = app;
    SquareLayout layout(run.side);
    TestGlHost host(run.size);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) {
        std::fprintf(stderr, "%s: the window did not show\n", qPrintable(run.name()));
        return;
    }
    QVideoDisplayFactory factory;
    qputenv("KOV_GL_CAPS", run.noShader ? "noshader" : "");
    factory.addRenderer(new QVideoRendererGlFactory);
    qunsetenv("KOV_GL_CAPS");
    TickStats stats;
    auto display = std::make_unique<QVideoDisplay>(&kov, factory.displayThread(), factory.createRenderer(0, &host),
                                                   &layout, &host, QVariantHash());
    display->addLayer(new TickStartProbe(&stats));
    display->addLayer(new QVideoLayerBackground(&kov, &host, display.get()));
    display->addLayer(new QVideoLayerCamera(&kov, &host, display.get()));
    display->addLayer(new TickEndProbe(&stats));
    display->setSize(run.size);
    if (!display->start()) {
        std::fprintf(stderr, "%s: the display did not start\n", qPrintable(run.name()));
        return;
    }
    const int cameras = run.side * run.side;
    std::vector<std::unique_ptr<StreamWatch>> watches;
    for (int i = 0; i < cameras; ++i)
        watches.push_back(std::make_unique<StreamWatch>(app, i, 2, false));
    QTest::qWait(kWarmUpMsecs);

    const double startMs = steadyMsecs();
    {
        QMutexLocker lock(display->mutex());
        stats.counting = true;
        stats.cpuAtStart = stats.cpuAtEnd = 0;
    }
    for (auto& watch : watches)
        watch->setCounting(true);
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
        return;
    }
    QTest::qWait(seconds * 1000);
    for (auto& watch : watches)
        watch->setCounting(false);
    TickStats result;
    {
        QMutexLocker lock(display->mutex());
        stats.counting = false;
        result = stats;
    }
    const double wall = (steadyMsecs() - startMs) / 1000.0;
    int coded = 0;
    int decoded = 0;
    std::vector<qint64> toCurrent;
    for (auto& watch : watches) {
        coded += watch->coded();
        decoded += watch->pictures();
        const auto l = watch->latencies();
        toCurrent.insert(toCurrent.end(), l.begin(), l.end());
    }
    watches.clear();
    display.reset();

    const double sent = double(cameras * kFrameRate);
    const double displayCpu = result.cpuAtEnd - result.cpuAtStart;
    const double cpuPerDrawn = result.drawn ? displayCpu / result.drawn : 0;
    const int dropped = std::max(0, decoded - result.drawn);
    std::printf("%-22s sent %6.1f/s  received %6.1f/s (%5.1f%%)  decoded %6.1f/s (%5.1f%%)  handed to the display %6.1f/s  "
                "drawn %6.1f/s (%5.1f%%)  dropped %6.1f/s (%5.1f%% of decoded)\n",
                qPrintable(run.name()), sent, coded / wall, 100.0 * coded / wall / sent, decoded / wall,
                100.0 * decoded / wall / sent, result.delivered / wall, result.drawn / wall,
                100.0 * result.drawn / wall / sent, dropped / wall, decoded ? 100.0 * dropped / decoded : 0.0);
    std::printf("%-22s display thread CPU %6.2f ms per drawn picture, %5.1f%% of one core; bare decode %6.2f ms per picture; "
                "ratio %5.2f (goal at 4x4: at most 0.25)\n",
                "", cpuPerDrawn * 1e3, 100.0 * displayCpu / wall, bareDecode * 1e3,
                bareDecode > 0 ? cpuPerDrawn / bareDecode : 0.0);
    const qint64 p95Current = percentile(toCurrent, 0.95);
    const qint64 p95Drawn = percentile(result.toDrawn, 0.95);
    std::printf("%-22s layers' drawing per tick ms p50 %5.2f p99 %5.2f  tick interval ms p50 %5.2f p99 %5.2f\n", "",
                percentile(result.drawMsecs, 0.5), percentile(result.drawMsecs, 0.99),
                percentile(result.tickIntervals, 0.5), percentile(result.tickIntervals, 0.99));
    std::printf("%-22s latency ms p50/p95/max: to current frame %lld/%lld/%lld  to drawn %lld/%lld/%lld  to presented "
                "%lld/%lld/%lld  (goal: p95 drawn <= p95 current + 20: %s)\n",
                "", (long long)percentile(toCurrent, 0.5), (long long)p95Current, (long long)percentile(toCurrent, 1.0),
                (long long)percentile(result.toDrawn, 0.5), (long long)p95Drawn,
                (long long)percentile(result.toDrawn, 1.0), (long long)percentile(result.toPresent, 0.5),
                (long long)percentile(result.toPresent, 0.95), (long long)percentile(result.toPresent, 1.0),
                p95Drawn <= p95Current + 20 ? "met" : "missed");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    const QStringList args = application.arguments().mid(1);
    const int seconds = args.isEmpty() ? 10 : std::max(1, args.first().toInt());
    std::vector<Run> runs;
    for (const QString& text : args.mid(1)) {
        Run run;
        if (!parseRun(text, run)) {
            std::fprintf(stderr, "\"%s\" is no run: write GRIDxGRID@WIDTHxHEIGHT[:noshader], grid 1 to 4\n",
                         qPrintable(text));
            return 2;
        }
        runs.push_back(run);
    }
    if (runs.empty())
        for (const char* text : {"4x4@960x540", "4x4@1920x1080", "1x1@960x540", "2x2@960x540", "3x3@960x540",
                                 "4x4@960x540:noshader"}) {
            Run run;
            parseRun(QString::fromLatin1(text), run);
            runs.push_back(run);
        }

    ovrasim::OvraSimConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.frameRate = kFrameRate;
    const ovrasim::OvraSimClip clip =
        ovrasim::OvraSimClipEncoder::encode(0, ovrasim::CodecH264, kWidth, kHeight, kFrameRate,
                                            config.resolvedClipFrames(), config.resolvedKeyInterval(),
                                            config.resolvedBitRate());
    const double bareDecode = BareDecoder::backToBack(clip, 2);

    SimProgram sim(KOV_APP_DIR, kCameras, kWidth, kHeight, kFrameRate);
    if (!sim.port()) {
        std::fprintf(stderr, "kov-ovra-sim did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString settings = dir.path() + "/core-settings";
    writeOvraServerList(settings, "site", sim.port());
    TestCoreApp core({"-log_path", dir.path() + "/logs", "-settings_path", settings});
    if (!core.app() || !core.app()->connectionManager()->connect("site", "op", "pw")) {
        std::fprintf(stderr, "core did not start or connect: %s\n", qPrintable(core.error()));
        return 1;
    }
    std::printf("grid display bench: %d cameras %dx%d H.264 at %d fps, %d s per run after %d ms warm-up, %d cores\n",
                kCameras, kWidth, kHeight, kFrameRate, seconds, kWarmUpMsecs, QThread::idealThreadCount());
    for (const Run& run : runs)
        measure(core.app(), run, seconds, bareDecode);
    core.app()->connectionManager()->disconnect();
    return 0;
}
