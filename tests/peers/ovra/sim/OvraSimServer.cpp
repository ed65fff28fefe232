/*
 * Runs the simulated server on one asio io_context driven by a thread of its own. The constructor
 * wires the protocol, live video, archive, stream video, camera control and audio parts around one
 * shared session list. start checks the configuration, opens both listeners, then begins accepting
 * and starts the timed parts on that thread. Each received record is passed to the parts in a
 * fixed order and then logged. Every public setter posts its work to that thread, and stop posts
 * the shutdown, releases the work guard and joins.
 */
#include "OvraSimServer.h"

#include "OvraSimArchive.h"
#include "OvraSimAudio.h"
#include "OvraSimLiveVideo.h"
#include "OvraSimProtocol.h"
#include "OvraSimRecords.h"
#include "OvraSimSessions.h"
#include "OvraSimStreamVideo.h"

#include <boost/asio/post.hpp>

#include <future>
#include <stdexcept>

namespace ovrasim {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Attempts made when the configuration asks for any port (port 0), since the port the system picks
// may have its neighbour taken.
constexpr int kPortAttempts = 64;

} // namespace

// Members are built in declaration order, and later parts take earlier ones by reference. All of
// them take the sessions, and archive and stream video take the live video. The header's member
// order must stay this way.
OvraSimServer::OvraSimServer(OvraSimConfig config)
    : m_config(std::move(config))
    , m_work(asio::make_work_guard(m_io))
    , m_sessions(std::make_unique<OvraSimSessions>())
    , m_protocol(std::make_unique<OvraSimProtocol>(m_config, *m_sessions))
    , m_video(std::make_unique<OvraSimLiveVideo>(m_io, m_config, *m_sessions))
    , m_archive(std::make_unique<OvraSimArchive>(m_config, *m_sessions, *m_video))
    , m_streams(std::make_unique<OvraSimStreamVideo>(m_io, m_config, *m_sessions, *m_video))
    , m_control(std::make_unique<OvraSimCameraControl>(m_config))
    , m_audio(std::make_unique<OvraSimAudio>(m_io, m_config, *m_sessions))
{
}

// Joins the thread before the parts its handlers use are destroyed; destroying a joinable
// std::thread would end the program.
OvraSimServer::~OvraSimServer()
{
    stop();
}

void OvraSimServer::start()
{
    if (m_running || m_stopped)
        throw std::runtime_error("the simulated server starts only once");
    const std::string problem = m_config.validate();
    if (!problem.empty())
        throw std::runtime_error("configuration: " + problem);
    m_video->prepare();
    listen();
    m_running = true;
    // Posted before run() starts, so accepting and the timed parts begin on the server's thread,
    // where every later handler runs.
    asio::post(m_io, [this] {
        accept(0);
        accept(1);
        m_video->start();
        m_streams->start();
        m_audio->start();
    });
    m_thread = std::thread([this] { m_io.run(); });
}

void OvraSimServer::listen()
{
    boost::system::error_code error;
    const asio::ip::address address = asio::ip::make_address(m_config.address, error);
    if (error)
        throw std::runtime_error("bad address " + m_config.address);

    auto open = [&](uint16_t port, boost::system::error_code& ec) {
        auto acceptor = std::make_unique<tcp::acceptor>(m_io);
        const tcp::endpoint endpoint(address, port);
        acceptor->open(endpoint.protocol(), ec);
        if (!ec)
            acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec)
            acceptor->bind(endpoint, ec);
        if (!ec)
            acceptor->listen(asio::socket_base::max_listen_connections, ec);
        return acceptor;
    };

    // A fixed port gets one attempt and throws its error. With port 0 the system chooses each
    // time, and a choice whose next port is busy is retried. For example, 50000 taken with 50001
    // busy is retried, and so is a chosen 65535. The acceptor of a dropped attempt closes when it
    // goes out of scope.
    const int attempts = m_config.port == 0 ? kPortAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        boost::system::error_code ec;
        if (m_config.port == 65535)
            throw std::runtime_error("port 65535 leaves no room for link 1");
        auto first = open(m_config.port, ec);
        if (ec) {
            if (m_config.port != 0)
                throw std::runtime_error("cannot listen on port " + std::to_string(m_config.port) + ": " + ec.message());
            continue;
        }
        const uint16_t port = first->local_endpoint().port();
        if (port == 65535)
            continue;
        auto second = open(uint16_t(port + 1), ec);
        if (ec) {
            if (m_config.port != 0)
                throw std::runtime_error("cannot listen on port " + std::to_string(port + 1) + ": " + ec.message());
            continue;
        }
        m_acceptors[0] = std::move(first);
        m_acceptors[1] = std::move(second);
        m_port = port;
        return;
    }
    throw std::runtime_error("found no free pair of consecutive ports");
}

void OvraSimServer::accept(int link)
{
    tcp::acceptor* acceptor = m_acceptors[link].get();
    if (!acceptor || !acceptor->is_open())
        return;
    acceptor->async_accept([this, link](const boost::system::error_code& error, tcp::socket socket) {
        // After stop closes the acceptors, the aborted handler must not re-arm, or run() would
        // never run out of work. Other errors still re-arm below.
        if (error == asio::error::operation_aborted || !m_acceptors[link] || !m_acceptors[link]->is_open())
            return;
        if (!error) {
            OvraSimSessionHandler& handler = *this;
            // Connection ids start at 1 and are only taken on this thread. The session is listed,
            // logged and given the link's stall before it starts, so a NoLoginReply stall is
            // already in place.
            auto session = std::make_shared<OvraSimSession>(std::move(socket), m_nextConnection++, link, handler);
            m_sessions->add(session);
            addEntry(*session, OvraSimLogEntry::Opened, 0, {});
            applyStall(*session);
            session->start();
        }
        accept(link);
    });
}

void OvraSimServer::stop()
{
    // Only the first call acts. A later call, such as the destructor's, returns here; a stop
    // before start just marks the server stopped.
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_thread.joinable()) {
        asio::post(m_io, [this] {
            m_video->stop();
            m_streams->stop();
            m_audio->stop();
            for (auto& acceptor : m_acceptors) {
                if (acceptor) {
                    boost::system::error_code ignored;
                    acceptor->close(ignored);
                }
            }
            for (const auto& session : m_sessions->list())
                session->close();
        });
        // The thread ends once the cancelled operations have run out.
        m_work.reset();
        m_thread.join();
    }
    m_running = false;
}

// Queues the function on the server's thread and returns without waiting; sync waits for what was
// queued before it.
template <typename Function>
void OvraSimServer::inThread(Function&& function)
{
    asio::post(m_io, std::forward<Function>(function));
}

void OvraSimServer::onRecord(OvraSimSession& session, uint32_t type, std::vector<uint8_t>& payload)
{
    // Every record reaches the protocol, archive and camera control. Stream video only sees
    // records of logged-in stream connections.
    m_protocol->handle(session, type, payload);
    m_archive->handle(session, type, payload);
    if (session.state().role == OvraSimRole::Stream && session.state().loggedIn)
        m_streams->handle(session, type, payload);
    m_control->handle(session, type, payload);
    // The stall for a login record (3 on link 0, 20 on link 1) is applied after the handlers have
    // run. It therefore sees loggedIn as they left it, and a stall that waits for login can take
    // hold on that same record.
    const uint32_t loginType = session.link() == 0 ? RecordLogin : RecordEventLogin;
    if (type == loginType)
        applyStall(session);
    // Logged once acted on, so that a test that saw the entry sees its effect.
    addEntry(session, OvraSimLogEntry::Record, type, payload);
}

void OvraSimServer::applyStall(OvraSimSession& session)
{
    using Output = OvraSimSession::Output;
    const bool loggedIn = session.state().loggedIn;
    // Any link other than 0 uses the second slot. MidRecord and Trickle only replace Normal output
    // and None changes nothing, so reapplying never undoes an earlier stall.
    switch (m_stall[session.link() == 0 ? 0 : 1]) {
    case OvraSimStall::None:
        break;
    case OvraSimStall::NoLoginReply:
        if (!loggedIn)
            session.setOutput(Output::Silent);
        break;
    case OvraSimStall::SilentAfterLogin:
        if (loggedIn)
            session.setOutput(Output::Silent);
        break;
    case OvraSimStall::MidRecord:
        if (loggedIn && session.output() == Output::Normal)
            session.setOutput(Output::Cut);
        break;
    case OvraSimStall::Trickle:
        if (loggedIn && session.output() == Output::Normal)
            session.setOutput(Output::Trickle);
        break;
    }
}

void OvraSimServer::onClosed(OvraSimSession& session)
{
    // The session leaves the list before the Closed entry is added, so a test that sees the entry
    // no longer counts the connection.
    m_sessions->remove(session.id());
    m_archive->forget(session.id());
    addEntry(session, OvraSimLogEntry::Closed, 0, {});
}

void OvraSimServer::addEntry(const OvraSimSession& session, OvraSimLogEntry::Kind kind, uint32_t type,
                             std::vector<uint8_t> payload)
{
    OvraSimLogEntry entry;
    entry.connection = session.id();
    entry.link = session.link();
    entry.role = session.state().role;
    entry.kind = kind;
    entry.type = type;
    entry.payload = std::move(payload);
    m_log.add(std::move(entry));
}

const OvraSimClip* OvraSimServer::clip(int camera) const
{
    return m_video->clip(camera);
}

const OvraSimRecording& OvraSimServer::recording() const
{
    return m_archive->recording();
}

OvraSimCameraSettings OvraSimServer::cameraSettings(int camera) const
{
    return m_control->cameraSettings(camera);
}

int OvraSimServer::connectionCount(int link) const
{
    return m_sessions->count(link);
}

bool OvraSimServer::sync()
{
    if (!m_running || m_stopped)
        return false;
    // The promise is shared with the posted lambda. It stays alive if the wait times out and sync
    // returns first, so set_value still has a promise to fill.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    inThread([done] { done->set_value(); });
    return finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

void OvraSimServer::setInput(int index, bool active)
{
    inThread([this, index, active] { m_protocol->setInput(index, active); });
}

void OvraSimServer::setOutput(int index, bool active)
{
    inThread([this, index, active] { m_protocol->setOutput(index, active); });
}

void OvraSimServer::setCameraStates(uint32_t motionMask, uint32_t signalMask)
{
    inThread([this, motionMask, signalMask] { m_protocol->setCameraStates(motionMask, signalMask); });
}

void OvraSimServer::setLoginResult(int link, int result)
{
    inThread([this, link, result] { m_protocol->setLoginResult(link, result); });
}

void OvraSimServer::closeLink(int link)
{
    inThread([this, link] {
        // Only sessions open when the lambda runs are closed; connections accepted later on the
        // link stay open.
        for (const auto& session : m_sessions->list()) {
            if (session->link() == link)
                session->close();
        }
    });
}

void OvraSimServer::closeConnection(int connection)
{
    inThread([this, connection] {
        if (auto session = m_sessions->find(connection))
            session->close();
    });
}

void OvraSimServer::sendRecord(int link, uint32_t type, std::vector<uint8_t> payload)
{
    inThread([this, link, type, payload = std::move(payload)] {
        for (const auto& session : m_sessions->list()) {
            if (session->link() == link)
                session->send(type, payload);
        }
    });
}

void OvraSimServer::renameCamera(int index, const std::string& name)
{
    // Flags are read from the configuration on the caller's thread; an index outside the
    // configured cameras sends flags 0.
    const uint8_t flags = index >= 0 && size_t(index) < m_config.cameras.size() ? m_config.cameras[size_t(index)].flags : 0;
    sendRecord(0, RecordCameraName, OvraSimRecords::cameraName(index, flags, name));
}

void OvraSimServer::setStall(int link, OvraSimStall stall)
{
    // The new stall goes at once to the link's open sessions, as far as their state allows. Later
    // sessions get it on accept and on login.
    inThread([this, link, stall] {
        m_stall[link == 0 ? 0 : 1] = stall;
        for (const auto& session : m_sessions->list())
            if (session->link() == link)
                applyStall(*session);
    });
}

void OvraSimServer::setTruncation(uint32_t type, int length)
{
    inThread([this, type, length] { m_sessions->setTruncation(type, length); });
}

} // namespace ovrasim
