/*
 * Runs the simulated server on one io_context thread. start prepares the file store, binds and
 * listens, queues the first accept and starts the thread; each accepted socket becomes a
 * MgmtSession sharing the config, store, log, pace and switches held in Private. The server keeps
 * only weak pointers, so a session lives through the handlers it has pending. stop and
 * releaseAnswers post their work onto that thread, so the session map and acceptor are used there
 * only.
 */
#include "MgmtServer.h"

#include "MgmtFileStore.h"
#include "MgmtSession.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <map>
#include <optional>
#include <thread>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace mgmtsim {

struct MgmtServer::Private
{
    // Members are built in declaration order, so config is already filled when store and switches
    // read it.
    explicit Private(MgmtConfig c) : config(std::move(c)), store(config.folder), switches(config) {}

    void accept();

    const MgmtConfig config;
    MgmtFileStore store;
    MgmtFrameLog log;
    MgmtAnswerPace pace;
    MgmtSwitches switches;
    std::string errorText;
    uint16_t port = 0;
    bool started = false;

    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    // Weak, so a closed session ends as soon as its handlers finish; expired entries are pruned on
    // each accept.
    std::map<int, std::weak_ptr<MgmtSession>> sessions;
    int nextConnection = 1;
};

void MgmtServer::Private::accept()
{
    // Each accepted connection re-arms the accept; an error means the acceptor was closed, which
    // ends the chain.
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec)
            return; // the listener was closed
        for (auto it = sessions.begin(); it != sessions.end();)
            it = it->second.expired() ? sessions.erase(it) : std::next(it);
        // Connection ids start at 1 and never repeat within one server.
        const int id = nextConnection++;
        auto session = std::make_shared<MgmtSession>(std::move(socket), id, config, store, log, pace, switches);
        sessions[id] = session;
        session->start();
        accept();
    });
}

MgmtServer::MgmtServer(MgmtConfig config)
    : d(std::make_unique<Private>(std::move(config)))
{
}

MgmtServer::~MgmtServer()
{
    stop();
}

bool MgmtServer::start()
{
    if (d->started) {
        d->errorText = "already started";
        return false;
    }
    // Set before anything can fail, so a failed start cannot be retried either.
    d->started = true;
    if (!d->store.prepare(&d->errorText))
        return false;

    boost::system::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), d->config.port);
    d->acceptor.open(endpoint.protocol(), ec);
    // Each step runs only while no error has occurred, so ec holds the first failure.
    if (!ec)
        d->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        d->acceptor.bind(endpoint, ec);
    if (!ec)
        d->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // With port 0 the system picks a port; the chosen one is read back here.
    if (!ec)
        d->port = d->acceptor.local_endpoint(ec).port();
    if (ec) {
        d->errorText = "127.0.0.1:" + std::to_string(d->config.port) + ": " + ec.message();
        d->acceptor.close(ec);
        return false;
    }
    d->accept();
    // The work guard keeps io.run from returning once the acceptor is closed and no handler is
    // pending, until stop resets it.
    d->work.emplace(d->io.get_executor());
    d->thread = std::thread([this] { d->io.run(); });
    return true;
}

void MgmtServer::stop()
{
    // A server never started or already stopped has no thread to join, so the destructor's call
    // and a second stop do nothing.
    if (!d->thread.joinable())
        return;
    // The closing runs on the server's thread because the acceptor and the session map are used
    // only there.
    asio::post(d->io, [this] {
        boost::system::error_code ignored;
        d->acceptor.close(ignored);
        for (auto& item : d->sessions) {
            if (auto session = item.second.lock())
                session->close("server stopped");
        }
        d->sessions.clear();
    });
    // Without the guard, run returns once the closing handlers have finished, and join waits for
    // that.
    d->work.reset();
    d->thread.join();
}

void MgmtServer::setAnswerPace(MgmtAnswerPace::Mode mode, std::chrono::milliseconds byteInterval)
{
    d->pace.set(mode, byteInterval);
}

uint16_t MgmtServer::port() const
{
    return d->port;
}

const std::string& MgmtServer::errorText() const
{
    return d->errorText;
}

const MgmtConfig& MgmtServer::config() const
{
    return d->config;
}

MgmtFrameLog& MgmtServer::log()
{
    return d->log;
}

void MgmtServer::setRefuseLogin(bool refuse)
{
    d->switches.setRefuseLogin(refuse);
}

void MgmtServer::setAdmin(bool admin)
{
    d->switches.setAdmin(admin);
}

void MgmtServer::setGetFileFault(const std::string& id, MgmtSwitches::GetFileFault fault)
{
    d->switches.setGetFileFault(id, fault);
}

void MgmtServer::addExtraFile(MgmtSwitches::ExtraFile file)
{
    d->switches.addExtraFile(std::move(file));
}

void MgmtServer::setDropLastFileInfo(bool drop)
{
    d->switches.setDropLastFileInfo(drop);
}

void MgmtServer::holdAnswers()
{
    d->switches.setHoldAnswers(true);
}

void MgmtServer::releaseAnswers()
{
    // Commands that arrive before the sessions below have sent what they
    // hold are held behind it, so the answers keep the commands' order.
    d->switches.setHoldAnswers(false);
    asio::post(d->io, [this] {
        for (auto& item : d->sessions) {
            if (auto session = item.second.lock())
                session->releaseAnswers();
        }
    });
}

} // namespace mgmtsim
