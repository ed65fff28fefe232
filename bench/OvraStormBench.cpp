// Memory of core under a recording server that floods it: a peer of our own
// (in a child process, so that its memory is not counted) answers the logins
// of link 0 and link 1 and then sends records as fast as TCP takes them, of
// one kind per scenario. Core runs with a live viewer of stream 2 on every
// camera, as a grid of 32 tiles would. Reports the peak resident size
// (VmHWM) before the connect and at the end, and the resident size left.
//
//   bench/ovra_storm_bench [seconds per scenario, default 10] [scenarios...]
//
// Scenarios: video (coded pictures of 64 KiB to 8 MiB that a decoder cannot
// use), bigvideo (pictures of 16 MiB), text (text frames), audio (record 37
// with 32 blocks), huge (records of an unknown type of 60 MiB), small (names,
// states and events). Each scenario runs in a process of its own.

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfFrameAllocator.h"
#include "IfSettings.h"
#include "OvraSimRecords.h"
#include "QApp.h"
#include "QCoreSettingsManager.h"
#include "QIfPtr.h"
#include "StreamWatch.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared so that main can spawn each scenario with this process's environment.
extern char** environ;

namespace {

using ovrasim::OvraSimRecords;
using Bytes = std::vector<uint8_t>;
using boost::asio::ip::tcp;

// The number of live viewers, and also the number of cameras the video, text and small records
// name.
constexpr int kCameras = 32;

// One frame as it travels: type, length, payload.
Bytes framed(uint32_t type, const Bytes& payload)
{
    Bytes frame(8);
    OvraSimRecords::putU32(frame, 0, type);
    OvraSimRecords::putU32(frame, 4, uint32_t(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Bytes without an H.264 start code: nothing a decoder can take.
Bytes noise(size_t size, unsigned seed)
{
    // Every byte is in 1..255, so no zero byte and therefore no 00 00 01 start code can occur. The
    // same seed always gives the same bytes.
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = uint8_t(1 + random() % 255);
    return bytes;
}

// The records a link floods with, sent in turn.
std::vector<Bytes> floodRecords(const std::string& scenario, int link)
{
    std::vector<Bytes> records;
    // Camera i gets sizes[i % 4] and is flagged as a key frame when i % 3 == 0; camera 6, for
    // example, gets 8 MiB and the flag. bigvideo sends 16 MiB less 64 for every camera.
    if (link == 0 && (scenario == "video" || scenario == "bigvideo")) {
        const std::vector<size_t> sizes = scenario == "video" ? std::vector<size_t>{65536, 1 << 20, 8 << 20, 300000}
                                                              : std::vector<size_t>{(16 << 20) - 64};
        std::vector<Bytes> payloads;
        for (size_t size : sizes)
            payloads.push_back(noise(size, unsigned(size)));
        for (int camera = 0; camera < kCameras; ++camera) {
            const Bytes& payload = payloads[size_t(camera) % payloads.size()];
            records.push_back(framed(14, OvraSimRecords::videoFrame(0, camera, camera % 3 == 0, 5, 352, 288, payload)));
        }
    } else if (link == 0 && scenario == "text") {
        for (int camera = 0; camera < kCameras; ++camera) {
            Bytes text = OvraSimRecords::videoFrame(0, camera, false, 5, 352, 288, Bytes(64, 'x'));
            // The text flag, and the text after 4 unread bytes.
            OvraSimRecords::putU16(text, 15, 0x0004);
            records.push_back(framed(14, text));
        }
    } else if (link == 1 && scenario == "audio") {
        // Size word, 8 unread bytes, the block table of 32 sizes, the blocks.
        const uint32_t block = 1600;
        // 284 + 32 × 1600 is 51484 bytes, and the size word holds 51472. The table of 32 words
        // fills bytes 12 to 139.
        Bytes packet(284 + 32 * block, 0);
        OvraSimRecords::putU32(packet, 0, uint32_t(packet.size() - 12));
        for (int i = 0; i < 32; ++i)
            OvraSimRecords::putU32(packet, 12 + 4 * size_t(i), block);
        records.push_back(framed(37, packet));
    } else if (scenario == "huge") {
        // Sent on both links, each with its own seed.
        records.push_back(framed(999, noise(60 << 20, unsigned(link))));
    } else if (scenario == "small") {
        // Any other combination of scenario and link, an unknown name included, gives an empty
        // list, and that link sends only the login reply.
        if (link == 0) {
            for (int i = 0; i < kCameras; ++i) {
                records.push_back(framed(6, OvraSimRecords::cameraName(i, 0, "Camera " + std::to_string(i))));
                records.push_back(framed(8, OvraSimRecords::channelName(i, "Input")));
                records.push_back(framed(7, OvraSimRecords::states(uint32_t(i), uint32_t(~i))));
            }
        } else {
            for (int i = 0; i < kCameras; ++i) {
                records.push_back(framed(10, OvraSimRecords::event(i % 2 ? 22 : 23, i)));
                records.push_back(framed(43, OvraSimRecords::cameraStates(uint32_t(i), uint32_t(~i))));
            }
        }
    }
    return records;
}

// One accepted connection of the flooding peer.
class StormSession : public std::enable_shared_from_this<StormSession>
{
public:
    StormSession(tcp::socket socket, int link, const std::string& scenario)
        : m_socket(std::move(socket)), m_link(link), m_scenario(scenario)
    {
    }

    void start() { readHeader(); }

private:
    void readHeader()
    {
        auto self = shared_from_this();
        // The header is read raw into two host-order words: the type, then the length. The payload
        // is then sized to that length and read in full.
        boost::asio::async_read(m_socket, boost::asio::buffer(m_header), [self](const boost::system::error_code& error, size_t) {
            if (error)
                return;
            self->m_payload.assign(self->m_header[1], 0);
            boost::asio::async_read(self->m_socket, boost::asio::buffer(self->m_payload),
                                    [self](const boost::system::error_code& failed, size_t) {
                                        if (!failed)
                                            self->onRecord();
                                    });
        });
    }

    void onRecord()
    {
        const uint32_t type = m_header[0];
        // A login of link 0 is type 3 with byte 60 equal to 0x40; link 1 logs in with type 20. The
        // reply is type 4 or 21, and every live, archive, input, output and audio bit is set.
        const bool mainLogin = m_link == 0 && type == 3 && m_payload.size() > 60 && m_payload[60] == 0x40;
        if (mainLogin || (m_link == 1 && type == 20)) {
            ovrasim::OvraSimLoginReply reply;
            reply.liveMask = reply.archiveMask = 0xffffffffu;
            reply.inputMask = reply.outputMask = reply.audioMask = 0xffffffffu;
            reply.serverName = "Storm";
            m_login = framed(m_link == 0 ? 4 : 21, OvraSimRecords::loginReply(reply));
            m_records = floodRecords(m_scenario, m_link);
            // The reply is written with a blocking write before the flood starts, so it reaches
            // core ahead of any flooded record.
            boost::asio::write(m_socket, boost::asio::buffer(m_login));
            writeNext();
        }
        // Reading continues after every record, so core's later requests are consumed and do not
        // fill the socket.
        readHeader();
    }

    // Cycles through the records forever. Each completed write starts the next, and the first
    // error, such as core closing the socket, ends the flood.
    void writeNext()
    {
        if (m_records.empty())
            return;
        auto self = shared_from_this();
        const Bytes& record = m_records[m_next];
        m_next = (m_next + 1) % m_records.size();
        boost::asio::async_write(m_socket, boost::asio::buffer(record), [self](const boost::system::error_code& error, size_t) {
            if (!error)
                self->writeNext();
        });
    }

    tcp::socket m_socket;
    int m_link;
    std::string m_scenario;
    uint32_t m_header[2] = {0, 0};
    Bytes m_payload;
    Bytes m_login;
    std::vector<Bytes> m_records;
    size_t m_next = 0;
};

void accept(tcp::acceptor& acceptor, int link, const std::string& scenario)
{
    // Re-arms after each accepted socket, so core may reconnect. The acceptor is captured by
    // reference and lives in runPeer for as long as io.run runs.
    acceptor.async_accept([&acceptor, link, scenario](const boost::system::error_code& error, tcp::socket socket) {
        if (error)
            return;
        std::make_shared<StormSession>(std::move(socket), link, scenario)->start();
        accept(acceptor, link, scenario);
    });
}

// The peer's process: listens on two consecutive ports, writes the first
// to `out` and serves until killed.
[[noreturn]] void runPeer(const std::string& scenario, int out)
{
    boost::asio::io_context io;
    const auto loopback = boost::asio::ip::address_v4::loopback();
    // Link 1 must sit on the port after link 0. If that port is taken, both acceptors are closed
    // at the end of the iteration and a new ephemeral port is tried.
    for (;;) {
        tcp::acceptor first(io, tcp::endpoint(loopback, 0));
        const uint16_t port = first.local_endpoint().port();
        boost::system::error_code error;
        tcp::acceptor second(io);
        second.open(tcp::v4());
        second.bind(tcp::endpoint(loopback, uint16_t(port + 1)), error);
        if (error)
            continue;
        second.listen();
        accept(first, 0, scenario);
        accept(second, 1, scenario);
        // The port goes to the parent as two raw bytes. _exit leaves without the atexit handlers
        // and stdio buffers copied from the parent by fork.
        if (write(out, &port, sizeof(port)) != sizeof(port))
            _exit(1);
        close(out);
        io.run();
        _exit(0);
    }
}

// Reads a line such as "VmHWM:   123456 kB", where atol skips the spaces and gives 123456. It
// returns -1 if no line starts with the key.
long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

void writeServerList(QApp& app, quint16 port)
{
    auto* settings = static_cast<QCoreSettingsManager*>(app.settingsManager());
    settings->setProfile("bench");
    IfSettings* out = nullptr;
    settings->openGlobal(QStringLiteral("OvraConnectionManager"), &out);
    QIfPtr<IfSettings> group;
    group.adopt(out);
    group->setValue(QStringLiteral("servers"), 1);
    IfSettings* child = nullptr;
    group->openChild(QStringLiteral("server0"), &child);
    QIfPtr<IfSettings> server;
    server.adopt(child);
    server->setValue(QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    server->setValue(QStringLiteral("port"), int(port));
    // Both handles are released before clearProfile.
    server.reset();
    group.reset();
    settings->clearProfile();
}

int runScenario(const std::string& scenario, int seconds)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    // The fork comes before any QApp exists, so the child holds no app threads, and runPeer never
    // returns to this code.
    const pid_t peer = fork();
    if (peer == 0) {
        close(pipeFds[0]);
        runPeer(scenario, pipeFds[1]);
    }
    close(pipeFds[1]);
    quint16 port = 0;
    // Blocks until the child has bound both ports and written the first.
    if (read(pipeFds[0], &port, sizeof(port)) != sizeof(port))
        return 1;
    close(pipeFds[0]);

    QTemporaryDir dir;
    auto app = std::make_unique<QApp>(dir.path(), QStringList{"kov", "-log_path", dir.filePath("logs"),
                                                              "-settings_path", dir.path()},
                                      0);
    app->taskSchedulerThread()->start(QThread::InheritPriority);
    QDeadlineTimer started(30000);
    while (!app->isStarted() && !started.hasExpired())
        QThread::msleep(5);
    writeServerList(*app, port);
    std::vector<std::unique_ptr<StreamWatch>> watches;
    for (int i = 0; i < kCameras; ++i)
        watches.push_back(std::make_unique<StreamWatch>(app.get(), i, 2, true));
    const long before = statusKiB("VmHWM:");
    app->connectionManager()->connect("bench", "op", "pw");
    QThread::msleep(unsigned(seconds) * 1000);
    const long peak = statusKiB("VmHWM:");
    const long resident = statusKiB("VmRSS:");
    // The heap figures, frame totals and resident sizes are all taken before teardown, while the
    // flood is still running.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  heap: %.1f MiB in use, %.1f MiB free in arenas, %.1f MiB mapped\n", double(heap.uordblks) / 1048576.0,
                double(heap.fordblks) / 1048576.0, double(heap.hblkhd) / 1048576.0);
    IfFrameAllocator* frames = app->frameAllocator();
    const double frameMiB = double(frames->totalBytes()) / 1048576.0;
    const int framesInUse = frames->framesInUse();
    watches.clear();
    app->connectionManager()->disconnect();
    app.reset();
    // The peer serves until killed, so SIGKILL is the only way it ends; waitpid reaps it.
    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    std::printf("%-9s peak %7.1f MiB (before the connect %6.1f MiB), resident at the end %7.1f MiB; frames %.1f MiB, "
                "%d in use\n",
                scenario.c_str(), double(peak) / 1024.0, double(before) / 1024.0, double(resident) / 1024.0, frameMiB,
                framesInUse);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The per-scenario mode, reached through the spawns below.
    if (argc == 4 && std::string(argv[1]) == "--run")
        return runScenario(argv[2], std::max(1, std::atoi(argv[3])));
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<std::string> scenarios;
    for (int i = 2; i < argc; ++i)
        scenarios.push_back(argv[i]);
    if (scenarios.empty())
        scenarios = {"video", "bigvideo", "text", "audio", "huge", "small"};
    std::printf("ovra storm bench: %d s per scenario, 32 live viewers\n", seconds);
    std::fflush(stdout);
    // Each scenario is a fresh exec of this program, because VmHWM only grows within a process and
    // a peak from one scenario would hide the next. The child's exit status is not checked.
    for (const std::string& scenario : scenarios) {
        std::string self = "/proc/self/exe";
        std::string run = "--run";
        std::string name = scenario;
        std::string time = std::to_string(seconds);
        char* args[] = {&self[0], &run[0], &name[0], &time[0], nullptr};
        pid_t child = -1;
        if (posix_spawn(&child, args[0], nullptr, nullptr, args, environ) != 0)
            return 1;
        waitpid(child, nullptr, 0);
    }
    return 0;
}
