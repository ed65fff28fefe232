// Frames per second and MB/s through a message socket pair on loopback, side
// by side with a plain Boost.Asio client and server sending the same frames in
// the same run. Each side of a pair has its own thread and socket service, as
// a client and a server would. Run by hand: kov-bench-msgsocket [rounds].

#include "IfMsgServerObserver.h"
#include "IfMsgSocketObserver.h"
#include "QIfPtr.h"
#include "QMsgSendBuffer.h"
#include "QMsgServer.h"
#include "QMsgSocket.h"

#include <QtEndian>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Runs one io_context on its own thread. The work guard keeps run() from returning while no work
// is queued. The members must stay in this order, so the thread starts only after the context and
// guard exist.
class ServiceThread
{
public:
    ServiceThread() : m_guard(m_context.get_executor()), m_thread([this] { m_context.run(); }) {}
    // Drops the guard, stops the context and waits for the thread, in that order.
    ~ServiceThread()
    {
        m_guard.reset();
        m_context.stop();
        m_thread.join();
    }
    boost::asio::io_context& context() { return m_context; }

    // Runs f on the service thread and blocks until it returns, handing back its result. task may
    // be captured by reference because result.get() waits for it to run. Calling this from the
    // service thread itself would wait forever.
    template <class F>
    auto call(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        boost::asio::post(m_context, [&task] { task(); });
        return result.get();
    }

private:
    boost::asio::io_context m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

struct Result
{
    double seconds;
    size_t frames;
    size_t payload;
    double framesPerSecond() const { return double(frames) / seconds; }
    // Counts the 8-byte header of each frame. Example: 1024 frames of 1 MiB in 0.5 s gives 1024 ×
    // 1048584 / 0.5 / 1e6 ≈ 2147.5 MB/s.
    double megabytesPerSecond() const { return double(frames) * double(payload + 8) / seconds / 1e6; }
};

// Counts what arrives and notes the time of the last frame.
class Counter : public IfMsgSocketObserver, public IfMsgServerObserver
{
public:
    explicit Counter(size_t expected) : m_expected(expected) {}

    void onData(int, quint32 type, const void*, quint32 length) override
    {
        // Frames must arrive in order with type equal to their sequence number 0, 1, 2, …, and
        // each with the set length.
        if (type != m_received || length != m_length)
            m_wrong = true;
        // m_received only rises, so the promise is set once, when the expected count is reached.
        if (++m_received == m_expected)
            m_done.set_value(Clock::now());
    }
    void onState(int, int state) override
    {
        if (state == IfMsgSocket::Error && m_received < m_expected)
            m_wrong = true;
    }
    // Keeps the accepted socket alive, so transfer can close it on the receiver thread at cleanup.
    void onConnection(int, IfMsgSocket* socket) override { m_accepted = QIfPtr<IfMsgSocket>(socket); }

    void setLength(quint32 length) { m_length = length; }
    std::future<Clock::time_point> done() { return m_done.get_future(); }
    bool wrong() const { return m_wrong; }
    QIfPtr<IfMsgSocket> m_accepted;

private:
    size_t m_expected;
    quint32 m_received = 0;
    quint32 m_length = 0;
    bool m_wrong = false;
    std::promise<Clock::time_point> m_done;
};

// Binding port 0 lets the system choose a port. The acceptor closes on return, so the port can be
// taken again before use; transfer therefore retries until listen succeeds.
quint16 freePort()
{
    boost::asio::io_context context;
    tcp::acceptor acceptor(context, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

// The plain receiver: reads a header, then the payload into a vector.
class PlainReceiver
{
public:
    PlainReceiver(tcp::socket socket, size_t expected, quint32 length)
        : m_socket(std::move(socket)), m_expected(expected), m_length(length)
    {
    }
    void start() { readHeader(); }
    std::future<Clock::time_point> done() { return m_done.get_future(); }
    bool wrong() const { return m_wrong; }
    void close()
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
    }

private:
    // Reads an 8-byte header of two little-endian 32-bit words, the sequence number then the
    // length. It then reads that many payload bytes and repeats until all frames are in. The
    // handlers capture this, so the object must outlive its pending reads.
    void readHeader()
    {
        boost::asio::async_read(m_socket, boost::asio::buffer(m_header),
                                [this](const boost::system::error_code& error, size_t) {
                                    if (error)
                                        return fail();
                                    const quint32 length = qFromLittleEndian(m_header[1]);
                                    if (qFromLittleEndian(m_header[0]) != m_received || length != m_length)
                                        m_wrong = true;
                                    // Sized from the received length, so the payload read follows
                                    // the header even when it differs from the expected length.
                                    m_payload.resize(length);
                                    boost::asio::async_read(m_socket, boost::asio::buffer(m_payload),
                                                            [this](const boost::system::error_code& error, size_t) {
                                                                if (error)
                                                                    return fail();
                                                                if (++m_received == m_expected) {
                                                                    m_done.set_value(Clock::now());
                                                                    return;
                                                                }
                                                                readHeader();
                                                            });
                                });
    }
    // Wakes the waiting transfer on an error that comes before the last frame. Setting m_received
    // to the expected count keeps the promise from being set a second time.
    void fail()
    {
        if (m_received < m_expected) {
            m_wrong = true;
            m_received = quint32(m_expected);
            m_done.set_value(Clock::now());
        }
    }

    tcp::socket m_socket;
    size_t m_expected;
    quint32 m_length;
    quint32 m_header[2];
    std::vector<char> m_payload;
    quint32 m_received = 0;
    bool m_wrong = false;
    std::promise<Clock::time_point> m_done;
};

// The plain sender: packs as many frames as fit into a 4 MiB buffer, writes
// it whole and refills it when the write completes.
class PlainSender
{
public:
    // Uses a buffer of the same capacity as a message socket's send buffer, so both senders batch
    // the same amount per write.
    PlainSender(tcp::socket& socket, size_t frames, size_t payload)
        : m_socket(socket), m_frames(frames), m_payload(payload, 'p'), m_buffer(QMsgSendBuffer::kCapacity)
    {
    }
    void start() { fillAndWrite(); }

private:
    // Packs only whole frames. With a capacity of 4194304 bytes, 1 MiB frames (1048584 bytes each)
    // fit three per write. A frame larger than the buffer is never sent.
    void fillAndWrite()
    {
        size_t used = 0;
        const size_t frameSize = 8 + m_payload.size();
        while (m_sent < m_frames && used + frameSize <= m_buffer.size()) {
            const quint32 header[2] = {qToLittleEndian(quint32(m_sent)), qToLittleEndian(quint32(m_payload.size()))};
            std::memcpy(m_buffer.data() + used, header, 8);
            std::memcpy(m_buffer.data() + used + 8, m_payload.data(), m_payload.size());
            used += frameSize;
            ++m_sent;
        }
        // Nothing left to send ends the chain of writes.
        if (used == 0)
            return;
        boost::asio::async_write(m_socket, boost::asio::buffer(m_buffer.data(), used),
                                 [this](const boost::system::error_code& error, size_t) {
                                     // On a write error the chain stops, and the receiver's own
                                     // error ends the wait.
                                     if (!error)
                                         fillAndWrite();
                                 });
    }

    tcp::socket& m_socket;
    size_t m_frames;
    std::string m_payload;
    std::vector<char> m_buffer;
    size_t m_sent = 0;
};

// Lets transfer wait for the client's Connected state before timing starts, so connecting is not
// counted.
class ConnectedSignal : public IfMsgSocketObserver
{
public:
    void onData(int, quint32, const void*, quint32) override {}
    void onState(int, int state) override
    {
        if (state == IfMsgSocket::Connected)
            ready.set_value();
    }
    std::promise<void> ready;
};

// One transfer of `frames` frames from a sender to a receiver, each of them
// a message socket or its plain counterpart.
Result transfer(size_t payload, size_t frames, bool ourSender, bool ourReceiver)
{
    // Everything declared after these two is destroyed before them, while both threads still run.
    // The cleanup calls at the end first close sockets on their own threads.
    ServiceThread receiver;
    ServiceThread sender;

    // Receiving end.
    Counter counter(frames);
    counter.setLength(quint32(payload));
    QIfPtr<QMsgServer> server;
    tcp::acceptor acceptor(receiver.context());
    std::unique_ptr<PlainReceiver> plainReceiver;
    std::promise<void> plainAccepted;
    quint16 port = 0;
    if (ourReceiver) {
        // Each try builds a fresh server on the receiver thread, because the chosen port may
        // already be taken.
        while (!port) {
            const quint16 candidate = freePort();
            receiver.call([&] {
                server = QIfPtr<QMsgServer>(new QMsgServer(receiver.context(), 1, &counter, &counter));
                if (server->listen("127.0.0.1", candidate))
                    port = candidate;
                return 0;
            });
        }
    } else {
        const tcp::endpoint local(boost::asio::ip::address_v4::loopback(), 0);
        acceptor.open(local.protocol());
        acceptor.bind(local);
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        // Runs on the receiver thread. It creates the receiver, starts its reads, then signals
        // plainAccepted.
        acceptor.async_accept([&](const boost::system::error_code&, tcp::socket socket) {
            plainReceiver = std::make_unique<PlainReceiver>(std::move(socket), frames, quint32(payload));
            plainReceiver->start();
            plainAccepted.set_value();
        });
    }

    // Sending end, connected; both set their receive buffer as a message
    // socket does when it connects.
    ConnectedSignal connected;
    QIfPtr<QMsgSocket> client;
    tcp::socket plainClient(sender.context());
    if (ourSender) {
        auto ready = connected.ready.get_future();
        // The socket is created and connected on its own thread, and the wait that follows keeps
        // connect time out of the measurement.
        sender.call([&] {
            client = QIfPtr<QMsgSocket>(new QMsgSocket(sender.context(), 1, &connected));
            client->connect("127.0.0.1", port);
            return 0;
        });
        ready.wait();
    } else {
        plainClient.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
        // Gives the plain client the receive buffer size a message socket sets when it connects.
        plainClient.set_option(tcp::socket::receive_buffer_size(QMsgSocket::kConnectReceiveBufferSize));
    }
    // Ensures plainReceiver exists before done() is taken from it.
    if (!ourReceiver)
        plainAccepted.get_future().wait();
    auto done = ourReceiver ? counter.done() : plainReceiver->done();

    // The socket tells nobody when its buffer drains: like a producer that
    // always has data, the pump tries a refused frame again at once.
    const std::string bytes(payload, 'p');
    size_t sent = 0;
    // Sends frames in order with type equal to the sequence number, as the receivers check. When
    // send refuses a frame, the pump reposts itself, letting other handlers on the sender thread
    // run before the retry.
    std::function<void()> pump = [&] {
        while (sent < frames) {
            if (!client->send(quint32(sent), bytes.data(), quint32(payload))) {
                boost::asio::post(sender.context(), [&] { pump(); });
                return;
            }
            ++sent;
        }
    };
    PlainSender plainSender(plainClient, frames, payload);

    // Timing covers the span from posting the first send until the receiver has taken the last
    // frame.
    const Clock::time_point start = Clock::now();
    if (ourSender)
        boost::asio::post(sender.context(), [&] { pump(); });
    else
        boost::asio::post(sender.context(), [&] { plainSender.start(); });
    const Clock::time_point end = done.get();

    if (ourReceiver ? counter.wrong() : plainReceiver->wrong())
        std::fprintf(stderr, "frames arrived wrong\n");
    // Closes and releases each end on the thread that runs its io_context, before the local
    // objects are destroyed.
    sender.call([&] {
        if (client)
            client->close();
        client.reset();
        boost::system::error_code ignored;
        plainClient.close(ignored);
        return 0;
    });
    receiver.call([&] {
        if (counter.m_accepted)
            counter.m_accepted->close();
        counter.m_accepted.reset();
        if (server)
            server->close();
        server.reset();
        if (plainReceiver)
            plainReceiver->close();
        boost::system::error_code ignored;
        acceptor.close(ignored);
        return 0;
    });
    return {std::chrono::duration<double>(end - start).count(), frames, payload};
}

// Sorts by duration and takes the middle entry: index 2 of 5. For an even count it takes the
// slower of the two middle entries.
Result median(std::vector<Result> results)
{
    std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.seconds < b.seconds; });
    return results[results.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // At least one round, so median always has an entry.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    struct Size
    {
        const char* name;
        size_t payload;
        size_t frames;
    };
    // Total payloads are about 19.2 MB for the 64 B case and 1 GiB for each of the other two.
    const Size sizes[] = {{"64 B", 64, 300000}, {"64 KiB", 64 * 1024, 16384}, {"1 MiB", 1024 * 1024, 1024}};

    std::printf("loopback, median of %d rounds; pair: message socket to message socket, plain: Boost.Asio to "
                "Boost.Asio, receive: plain sender to message socket\n",
                rounds);
    std::printf("%-8s %-8s %12s %10s %8s\n", "payload", "kind", "frames/s", "MB/s", "ratio");
    for (const Size& size : sizes) {
        std::vector<Result> pair;
        std::vector<Result> plain;
        std::vector<Result> receive;
        // The three kinds alternate within each round, so drift over the run affects all of them
        // alike.
        for (int round = 0; round < rounds; ++round) {
            pair.push_back(transfer(size.payload, size.frames, true, true));
            plain.push_back(transfer(size.payload, size.frames, false, false));
            receive.push_back(transfer(size.payload, size.frames, false, true));
        }
        // Each row's ratio is its frames per second over plain's median, so the plain row reads
        // 1.000.
        const Result p = median(plain);
        for (const auto& row : {std::make_pair("pair", median(pair)), std::make_pair("plain", p),
                                std::make_pair("receive", median(receive))}) {
            std::printf("%-8s %-8s %12.0f %10.1f %8.3f\n", size.name, row.first, row.second.framesPerSecond(),
                        row.second.megabytesPerSecond(), row.second.framesPerSecond() / p.framesPerSecond());
        }
    }

    // What one socket keeps: the object, the send buffer allocated at
    // construction, and a receive buffer as large as the largest frame seen.
    std::printf("\nmemory per message socket: object %zu B + send buffer %zu B (allocated at construction) + "
                "receive buffer as large as the largest payload received (at most the limit, %u B)\n",
                sizeof(QMsgSocket), QMsgSendBuffer::kCapacity, QMsgSocket::kDefaultMaxFrameLength);
    return 0;
}
