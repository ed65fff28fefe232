#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mgmtsim {

struct MgmtConfig;

// What a test changes while the server runs: the answers to later logins
// and the hostile answers a client must survive. Safe from any thread; a
// change holds for every command that arrives after the call returned.
class MgmtSwitches
{
public:
    // How "GetFile" of one id is answered.
    enum class GetFileFault
    {
        None,      // as the store (or an extra file) says
        Fail,      // result 2, whether the file exists or not
        HugeBlock, // the file, in a compressed block whose header claims 0x7FFFFFFF bytes
    };

    // A file the store cannot hold (its id may be "../evil"): listed after
    // the store's files and served by "GetFile" from memory. It is never
    // written anywhere; a "SaveFile" of its id goes to the store, which
    // refuses what it cannot hold.
    struct ExtraFile
    {
        std::string id;
        std::string dir;
        std::vector<uint8_t> contents;
        int64_t date = 0; // milliseconds since 1970-01-01 UTC
    };

    // Starts from the configuration's login answers.
    explicit MgmtSwitches(const MgmtConfig& config);
    MgmtSwitches(const MgmtSwitches&) = delete;
    MgmtSwitches& operator=(const MgmtSwitches&) = delete;

    void setRefuseLogin(bool refuse);
    bool refuseLogin() const;
    void setAdmin(bool admin);
    bool admin() const;

    void setGetFileFault(const std::string& id, GetFileFault fault);
    GetFileFault getFileFault(const std::string& id) const;

    // Adds the file, or replaces the extra file of the same id.
    void addExtraFile(ExtraFile file);
    std::optional<ExtraFile> extraFile(const std::string& id) const;
    // In id order.
    std::vector<ExtraFile> extraFiles() const;

    void setDropLastFileInfo(bool drop);
    bool dropLastFileInfo() const;

    void setHoldAnswers(bool hold);
    bool holdAnswers() const;

private:
    mutable std::mutex m_mutex;
    bool m_refuseLogin;
    bool m_admin;
    std::map<std::string, GetFileFault> m_getFileFaults;
    std::map<std::string, ExtraFile> m_extraFiles;
    bool m_dropLastFileInfo = false;
    bool m_holdAnswers = false;
};

} // namespace mgmtsim
