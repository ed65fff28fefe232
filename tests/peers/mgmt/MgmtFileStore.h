#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mgmtsim {

// The server's own folder of settings files: one subfolder per settings
// folder ("core", "gui", ...), each holding plain files named by their file
// id. A file id names one file across all subfolders; when two hold the same
// id, the subfolder first in name order wins. Hidden entries and symbolic
// links are no part of the store. Every name that arrives from a client is
// one plain path component or it is refused, so nothing outside the folder is
// ever read, written or removed. Names are UTF-8.
class MgmtFileStore
{
public:
    enum class Status { Ok, BadName, NotFound, TooLarge, IoError };

    struct Entry
    {
        std::string id;
        std::string dir;
        int64_t size = 0;
        int64_t date = 0; // last modification, milliseconds since 1970-01-01 UTC
    };

    explicit MgmtFileStore(std::filesystem::path root);

    // Creates the folder when missing; false with the reason otherwise.
    bool prepare(std::string* error);

    // Every file, sorted by id.
    std::vector<Entry> list() const;
    Status read(const std::string& id, size_t maxBytes, std::string* dir, std::vector<uint8_t>* contents) const;
    // Stores the file under dir with the given modification time, replacing
    // it atomically, and drops a file of the same id from other subfolders.
    Status write(const std::string& id, const std::string& dir, const std::vector<uint8_t>& contents, int64_t date);
    Status remove(const std::string& id);

    // One path component a client may name: not empty, not hidden (so not
    // "." or ".."), no separator, no control character.
    static bool isSafeName(const std::string& name);
    static const char* statusText(Status status);

private:
    std::vector<std::string> subfolders() const;
    bool findFile(const std::string& id, std::string* dir) const;
    bool isPlainFolder(const std::filesystem::path& folder) const;

    std::filesystem::path m_root;
};

} // namespace mgmtsim
