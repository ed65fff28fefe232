/*
 * Holds the switches a test flips while the server runs, all behind one mutex: each setter and
 * getter locks only for the one field it touches, so a reader on any thread sees the value before
 * or after a change and never a half-updated map. The two login switches start from the
 * configuration; the fault map and extra files start empty and the two flags start false. Getters
 * return copies, so what a caller holds stays unchanged by later calls.
 */
#include "MgmtSwitches.h"

#include "MgmtConfig.h"

namespace mgmtsim {

MgmtSwitches::MgmtSwitches(const MgmtConfig& config)
    : m_refuseLogin(config.refuseLogin), m_admin(config.admin)
{
}

void MgmtSwitches::setRefuseLogin(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseLogin = refuse;
}

bool MgmtSwitches::refuseLogin() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refuseLogin;
}

void MgmtSwitches::setAdmin(bool admin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_admin = admin;
}

bool MgmtSwitches::admin() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_admin;
}

void MgmtSwitches::setGetFileFault(const std::string& id, GetFileFault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Setting None erases the entry instead of storing it, so the map keeps only real faults and
    // an unset id and a cleared id both come back as None from getFileFault.
    if (fault == GetFileFault::None)
        m_getFileFaults.erase(id);
    else
        m_getFileFaults[id] = fault;
}

MgmtSwitches::GetFileFault MgmtSwitches::getFileFault(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_getFileFaults.find(id);
    return it == m_getFileFaults.end() ? GetFileFault::None : it->second;
}

void MgmtSwitches::addExtraFile(ExtraFile file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is a copy of the id taken before the move, so it does not depend on what file holds
    // once moved from.
    const std::string id = file.id;
    m_extraFiles[id] = std::move(file);
}

std::optional<MgmtSwitches::ExtraFile> MgmtSwitches::extraFile(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_extraFiles.find(id);
    if (it == m_extraFiles.end())
        return std::nullopt;
    // Returns a copy, so the caller's file stays as it was if the same id is replaced later.
    return it->second;
}

std::vector<MgmtSwitches::ExtraFile> MgmtSwitches::extraFiles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ExtraFile> files;
    // std::map visits keys in ascending order, which gives the id order the header promises.
    for (const auto& item : m_extraFiles)
        files.push_back(item.second);
    return files;
}

void MgmtSwitches::setDropLastFileInfo(bool drop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dropLastFileInfo = drop;
}

bool MgmtSwitches::dropLastFileInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropLastFileInfo;
}

void MgmtSwitches::setHoldAnswers(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdAnswers = hold;
}

bool MgmtSwitches::holdAnswers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holdAnswers;
}

} // namespace mgmtsim
