#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mgmtsim {

class MgmtByteReader;
class MgmtByteWriter;

// The records of the connection-manager messages in their binary form: the
// fields in order, nothing between them. The server reads requests and
// writes responses; each read leaves the reader after the record so that the
// caller can insist on nothing trailing.

struct MgmtLoginRequest
{
    std::u16string address;
    int32_t port = 0;
    std::u16string login;
    std::u16string password;
    // Where the password's UTF-16 units lie in the bytes read, so that a log
    // can blank them out.
    size_t passwordOffset = 0;
    size_t passwordBytes = 0;

    bool read(MgmtByteReader& in);
};

struct MgmtFileInfo
{
    int32_t size = 0;
    int64_t date = 0;
    std::u16string dir;

    bool read(MgmtByteReader& in);
    void write(MgmtByteWriter& out) const;
    size_t binarySize() const;
};

struct MgmtGetFileListResponse
{
    std::vector<std::u16string> nameList;
    std::vector<MgmtFileInfo> infoList;

    void write(MgmtByteWriter& out) const;
    size_t binarySize() const;
};

struct MgmtGetFileRequest
{
    std::u16string fileId;

    bool read(MgmtByteReader& in);
};

struct MgmtGetFileResponse
{
    std::u16string dir;
    std::vector<uint8_t> contents;

    void write(MgmtByteWriter& out) const;
    size_t binarySize() const;
};

struct MgmtSaveFileRequest
{
    std::u16string fileId;
    MgmtFileInfo fileInfo;
    std::vector<uint8_t> contents;

    bool read(MgmtByteReader& in);
    // size -1 and date -1 ask the server to delete the file.
    bool isDeletion() const { return fileInfo.size == -1 && fileInfo.date == -1; }
};

} // namespace mgmtsim
