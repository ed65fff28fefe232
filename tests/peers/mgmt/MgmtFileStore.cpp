/*
 * Keeps the server's settings files under one root folder, one level of subfolders deep, and
 * answers list, read, write and remove by file id. prepare must run first: it makes the root
 * canonical, and isPlainFolder compares each subfolder with its own canonical path built on that
 * root. Every lookup walks the sorted subfolders, so the first subfolder in name order that holds
 * an id owns it. A write goes through a hidden ".part" file renamed into place, then removes the
 * same id from the other subfolders.
 */
#include "MgmtFileStore.h"

#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

namespace fs = std::filesystem;

namespace mgmtsim {

namespace {

// Uses lstat, so a symbolic link is never followed and counts as no file; only regular files pass.
// The date is the modification time in milliseconds: tv_sec 10 and tv_nsec 250000000 give 10250.
bool statFile(const fs::path& path, int64_t* size, int64_t* date)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *size = info.st_size;
    *date = int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return true;
}

// Splits milliseconds into seconds and a non-negative millisecond part, because tv_nsec must lie
// in 0..999999999 while C++ division truncates toward zero. For -1500 the split gives seconds -1
// and millis -500, corrected to seconds -2 and millis 500. Access and modification time are both
// set, and AT_SYMLINK_NOFOLLOW acts on a link itself, not its target.
bool setModificationTime(const fs::path& path, int64_t date)
{
    int64_t seconds = date / 1000;
    int64_t millis = date % 1000;
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>(millis * 1000000);
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

MgmtFileStore::MgmtFileStore(fs::path root)
    : m_root(std::move(root))
{
}

bool MgmtFileStore::prepare(std::string* error)
{
    std::error_code ec;
    fs::create_directories(m_root, ec);
    // The canonical root resolves links and dots, so that isPlainFolder can compare paths built on
    // m_root with their own canonical form.
    if (!ec)
        m_root = fs::canonical(m_root, ec);
    // Covers a root that exists but is not a folder, reported as not_a_directory.
    if (!ec && !fs::is_directory(m_root, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        *error = m_root.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool MgmtFileStore::isSafeName(const std::string& name)
{
    // NAME_MAX bounds one component in bytes, so a UTF-8 name counts its bytes; the leading-dot
    // rule also refuses "." and ".." and the ".part" files that write leaves behind.
    if (name.empty() || name.size() > NAME_MAX || name[0] == '.')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

const char* MgmtFileStore::statusText(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::BadName: return "name refused";
    case Status::NotFound: return "no such file";
    case Status::TooLarge: return "too large";
    case Status::IoError: return "input/output error";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "?";
}

bool MgmtFileStore::isPlainFolder(const fs::path& folder) const
{
    // A subfolder that is a link (or lies behind one) could lead outside.
    std::error_code ec;
    // symlink_status refuses a folder that is itself a link; equality with the canonical path
    // refuses one reached through a linked parent.
    return fs::is_directory(fs::symlink_status(folder, ec)) && fs::canonical(folder, ec) == folder && !ec;
}

std::vector<std::string> MgmtFileStore::subfolders() const
{
    std::vector<std::string> names;
    std::error_code ec;
    // A failing iterator ends the loop quietly, keeping the names found so far.
    for (fs::directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isSafeName(name) && isPlainFolder(it->path()))
            names.push_back(name);
    }
    // The sort gives the name order that decides which subfolder wins an id in findFile, list and
    // read.
    std::sort(names.begin(), names.end());
    return names;
}

bool MgmtFileStore::findFile(const std::string& id, std::string* dir) const
{
    int64_t size = 0;
    int64_t date = 0;
    for (const auto& folder : subfolders()) {
        if (statFile(m_root / folder / id, &size, &date)) {
            *dir = folder;
            return true;
        }
    }
    return false;
}

std::vector<MgmtFileStore::Entry> MgmtFileStore::list() const
{
    // The map keeps ids sorted and, with the count check below, keeps the first subfolder's entry
    // for an id found in several.
    std::map<std::string, Entry> byId;
    for (const auto& folder : subfolders()) {
        std::error_code ec;
        for (fs::directory_iterator it(m_root / folder, ec), end; !ec && it != end; it.increment(ec)) {
            Entry entry;
            entry.id = it->path().filename().string();
            entry.dir = folder;
            // Files over INT32_MAX bytes are left out because their size travels as the 32-bit
            // size field of MgmtFileInfo.
            if (!isSafeName(entry.id) || byId.count(entry.id)
                || !statFile(it->path(), &entry.size, &entry.date) || entry.size > INT32_MAX)
                continue;
            byId.emplace(entry.id, entry);
        }
    }
    std::vector<Entry> entries;
    for (auto& item : byId)
        entries.push_back(std::move(item.second));
    return entries;
}

MgmtFileStore::Status MgmtFileStore::read(const std::string& id, size_t maxBytes, std::string* dir,
                                          std::vector<uint8_t>* contents) const
{
    if (!isSafeName(id))
        return Status::BadName;
    if (!findFile(id, dir))
        return Status::NotFound;
    const fs::path path = m_root / *dir / id;
    int64_t size = 0;
    int64_t date = 0;
    // findFile keeps no size, so the found path is checked again to get it for the limit test.
    if (!statFile(path, &size, &date))
        return Status::NotFound;
    // maxBytes bounds the file as stored, before any compression.
    if (uint64_t(size) > maxBytes)
        return Status::TooLarge;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Status::IoError;
    contents->resize(size_t(size));
    const size_t got = size ? std::fread(contents->data(), 1, contents->size(), file) : 0;
    // One more fgetc reveals a file that grew after the stat; a short fread reveals one that
    // shrank.
    const bool more = std::fgetc(file) != EOF;
    std::fclose(file);
    // A file that changed size while being read is reported, not half-sent.
    return got == contents->size() && !more ? Status::Ok : Status::IoError;
}

MgmtFileStore::Status MgmtFileStore::write(const std::string& id, const std::string& dir,
                                           const std::vector<uint8_t>& contents, int64_t date)
{
    // Both names must be single plain components, so the target stays one folder below the root.
    if (!isSafeName(id) || !isSafeName(dir))
        return Status::BadName;
    const fs::path folder = m_root / dir;
    std::error_code ec;
    fs::create_directory(folder, ec);
    // create_directory leaves an existing folder alone without error; the plain-folder test then
    // refuses one that is or lies behind a link.
    if (ec || !isPlainFolder(folder))
        return Status::BadName;
    const fs::path target = folder / id;
    // A link at the target is refused rather than replaced.
    if (fs::is_symlink(fs::symlink_status(target, ec)))
        return Status::BadName;

    // The leading dot keeps the partial file out of list, and renaming it within the same folder
    // replaces the target in one step, so a reader sees the old file or the new one.
    const fs::path part = folder / ("." + id + ".part");
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return Status::IoError;
    bool ok = contents.empty() || std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // fclose runs even after a failed fwrite so the handle is released; its result is folded into
    // ok afterwards.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && setModificationTime(part, date);
    if (ok)
        fs::rename(part, target, ec);
    if (!ok || ec) {
        fs::remove(part, ec);
        return Status::IoError;
    }
    // Dropping the id from the other subfolders keeps findFile, which takes the first in name
    // order, from finding an older copy.
    for (const auto& other : subfolders()) {
        int64_t otherSize = 0;
        int64_t otherDate = 0;
        if (other != dir && statFile(m_root / other / id, &otherSize, &otherDate))
            fs::remove(m_root / other / id, ec);
    }
    return Status::Ok;
}

MgmtFileStore::Status MgmtFileStore::remove(const std::string& id)
{
    if (!isSafeName(id))
        return Status::BadName;
    std::string dir;
    if (!findFile(id, &dir))
        return Status::NotFound;
    std::error_code ec;
    // fs::remove returns false when nothing was removed, which also counts as an I/O error.
    return fs::remove(m_root / dir / id, ec) && !ec ? Status::Ok : Status::IoError;
}

} // namespace mgmtsim
