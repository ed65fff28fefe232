#pragma once

#include "MgmtAnswerPace.h"
#include "MgmtConfig.h"
#include "MgmtFrameLog.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace mgmtsim {

// A simulated management server for tests and the main job: listens on
// 127.0.0.1, serves the login and the settings files of its folder to any
// number of connections on a thread of its own, and logs every frame.
class MgmtServer
{
public:
    explicit MgmtServer(MgmtConfig config);
    ~MgmtServer();
    MgmtServer(const MgmtServer&) = delete;
    MgmtServer& operator=(const MgmtServer&) = delete;

    // Prepares the folder, listens and starts the server's thread; false
    // with errorText() when any of it fails. A server starts once.
    bool start();
    // Closes the listener and every connection, then ends the thread.
    void stop();

    // From any thread, also while it runs: from now on every connection
    // sends normally, nothing at all (a server that went silent), or one
    // byte per `byteInterval` (a server or link that crawls). A frame
    // already half sent goes on at the new pace.
    void setAnswerPace(MgmtAnswerPace::Mode mode,
                       std::chrono::milliseconds byteInterval = std::chrono::seconds(1));

    uint16_t port() const;
    const std::string& errorText() const;
    const MgmtConfig& config() const;
    MgmtFrameLog& log();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace mgmtsim
