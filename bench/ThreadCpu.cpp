#include "ThreadCpu.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// One line of /proc/self/task/<tid>/stat: "tid (name) state ...", where the
// name may hold spaces and parentheses, so it ends at the last ')'. User
// and system time are fields 14 and 15 of the line, in clock ticks.
bool threadCpuParseStat(const std::string& line, ThreadCpu::Thread& out)
{
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    out.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    // fields[0] is field 3 (the state).
    if (fields.size() < 13)
        return false;
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    out.seconds = (std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr)) / ticks;
    return true;
}

} // namespace

ThreadCpu ThreadCpu::read()
{
    ThreadCpu result;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return result;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line;
        Thread thread;
        if (std::getline(stat, line) && threadCpuParseStat(line, thread))
            result.m_threads[std::atol(entry->d_name)] = thread;
    }
    closedir(tasks);
    return result;
}

std::map<long, ThreadCpu::Thread> ThreadCpu::since(const ThreadCpu& earlier) const
{
    std::map<long, Thread> result;
    for (const auto& entry : m_threads) {
        Thread used = entry.second;
        const auto before = earlier.m_threads.find(entry.first);
        if (before != earlier.m_threads.end())
            used.seconds -= before->second.seconds;
        result[entry.first] = used;
    }
    return result;
}
