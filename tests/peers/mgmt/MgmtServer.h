#pragma once

#include "MgmtAnswerPace.h"
#include "MgmtConfig.h"
#include "MgmtFrameLog.h"
#include "MgmtSwitches.h"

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

    // Switches for tests, safe from any thread. Each holds for the commands
    // that arrive after the call returned, on every connection.
    // Later logins are refused, the right name and password too; or accepted.
    void setRefuseLogin(bool refuse);
    // The admin flag answered to later accepted logins; only an admin saves.
    void setAdmin(bool admin);
    // How "GetFile" of the id is answered.
    void setGetFileFault(const std::string& id, MgmtSwitches::GetFileFault fault);
    // A file outside the store, listed and served from memory.
    void addExtraFile(MgmtSwitches::ExtraFile file);
    // Answers to "GetFileList" leave out the info entry of their last file,
    // so that the info list is one shorter than the name list.
    void setDropLastFileInfo(bool drop);
    // Holds back the answers to "GetFileList", "GetFile" and "SaveFile" (a
    // login is still answered at once) until releaseAnswers, which sends them
    // in the order the commands came, on the server's thread shortly after
    // the call, and answers at once again. Answers to a command the client
    // gave up (result 3) or to a connection that closed are dropped. The
    // commands themselves act at once: a held "SaveFile" has stored its file.
    void holdAnswers();
    void releaseAnswers();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace mgmtsim
