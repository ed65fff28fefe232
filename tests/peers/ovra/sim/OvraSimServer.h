#pragma once

#include "OvraSimCameraControl.h"
#include "OvraSimConfig.h"
#include "OvraSimRecording.h"
#include "OvraSimRecordLog.h"
#include "OvraSimSession.h"
#include "OvraSimStall.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace ovrasim {

struct OvraSimClip;
class OvraSimArchive;
class OvraSimAudio;
class OvraSimLiveVideo;
class OvraSimProtocol;
class OvraSimSessions;
class OvraSimStreamVideo;

// A simulated Ovra recording server on two consecutive ports of one address:
// link 0 (main link and stream connections) on the port, link 1 (events) on
// port + 1. It runs its own thread; every public operation may be called
// from any thread. Changes of state and the fault switches act in order on
// the server's thread shortly after the call returns.
class OvraSimServer : private OvraSimSessionHandler
{
public:
    explicit OvraSimServer(OvraSimConfig config = OvraSimConfig());
    ~OvraSimServer() override;
    OvraSimServer(const OvraSimServer&) = delete;
    OvraSimServer& operator=(const OvraSimServer&) = delete;

    // Checks the configuration, encodes the clips, listens and starts the
    // server's thread. Throws std::runtime_error when any of it fails.
    void start();
    // Closes every connection and both listeners and ends the thread.
    // Idempotent; never from the server's own thread (a log observer).
    void stop();
    bool isRunning() const { return m_running; }

    const OvraSimConfig& config() const { return m_config; }
    // The port of link 0 once started (link 1 is port() + 1).
    uint16_t port() const { return m_port; }
    OvraSimRecordLog& log() { return m_log; }
    // The clip of a camera once started, or nullptr.
    const OvraSimClip* clip(int camera) const;
    // The recording that the archive and map connections serve.
    const OvraSimRecording& recording() const;
    // What clients last set for a camera with records 25 and 42.
    OvraSimCameraSettings cameraSettings(int camera) const;
    // Open connections on a link (0 or 1).
    int connectionCount(int link) const;
    // Waits until every operation called before has acted (false when the
    // server is not running or the thread did not answer within 30 s).
    // Never from the server's own thread, that is from a log observer.
    bool sync();

    // Device states; each change is sent as an event to every logged-in link 1
    // (record 10 for inputs and outputs, record 43 for motion and signal) and
    // is what a later request for states (record 7) reports.
    void setInput(int index, bool active);
    void setOutput(int index, bool active);
    void setCameraStates(uint32_t motionMask, uint32_t signalMask);

    // Sends camera `index` under a new name (record 6 on link 0, with the
    // camera's configured flags) to every open connection of link 0, as a
    // server whose camera was renamed. Later requests still answer the
    // configured name.
    void renameCamera(int index, const std::string& name);

    // Fault switches.
    // The result of every later login on the link; 1..4 refuse.
    void setLoginResult(int link, int result);
    // Closes every open connection of the link, as a server that drops its clients.
    void closeLink(int link);
    void closeConnection(int connection);
    // Sends a record as given (any type, any length) to every open connection of the link.
    void sendRecord(int link, uint32_t type, std::vector<uint8_t> payload);
    // Records of the type that the server sends leave with at most `length`
    // payload bytes (short records); a negative length ends the cut.
    void setTruncation(uint32_t type, int length);
    // How the link stalls from now on, with its connections left open:
    // NoLoginReply for connections not logged in yet, the others for
    // connections once logged in (those already logged in at once). None
    // lets new connections behave again; one stalled stays stalled.
    void setStall(int link, OvraSimStall stall);

private:
    void onRecord(OvraSimSession& session, uint32_t type, std::vector<uint8_t>& payload) override;
    void onClosed(OvraSimSession& session) override;
    void listen();
    void accept(int link);
    void addEntry(const OvraSimSession& session, OvraSimLogEntry::Kind kind, uint32_t type,
                  std::vector<uint8_t> payload);
    template <typename Function>
    void inThread(Function&& function);
    // Sets the session's output for the link's stall, as far as it applies
    // to a session in its state.
    void applyStall(OvraSimSession& session);

    const OvraSimConfig m_config;
    OvraSimRecordLog m_log;
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> m_acceptors[2];
    std::unique_ptr<OvraSimSessions> m_sessions;
    std::unique_ptr<OvraSimProtocol> m_protocol;
    std::unique_ptr<OvraSimLiveVideo> m_video;
    std::unique_ptr<OvraSimArchive> m_archive;
    std::unique_ptr<OvraSimStreamVideo> m_streams;
    std::unique_ptr<OvraSimCameraControl> m_control;
    std::unique_ptr<OvraSimAudio> m_audio;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    bool m_stopped = false;
    uint16_t m_port = 0;
    int m_nextConnection = 1;
    OvraSimStall m_stall[2] = {OvraSimStall::None, OvraSimStall::None};
};

} // namespace ovrasim
