/*
 * Reads request records and writes response records field by field through the byte reader and
 * writer. Each binarySize gives the exact count of bytes its write produces, so a caller can
 * reserve the buffer once.
 */
#include "MgmtRecords.h"

#include "MgmtByteReader.h"
#include "MgmtByteWriter.h"

namespace mgmtsim {

bool MgmtLoginRequest::read(MgmtByteReader& in)
{
    if (!in.string16(&address) || !in.i32(&port) || !in.string16(&login))
        return false;
    // The +4 steps past the 4 bytes ahead of the string's units, so passwordOffset points at its
    // first UTF-16 unit, counted from the reader's start.
    passwordOffset = in.position() + 4;
    if (!in.string16(&password))
        return false;
    // Two bytes per UTF-16 unit: the password "ab" gives 4.
    passwordBytes = 2 * password.size();
    return true;
}

bool MgmtFileInfo::read(MgmtByteReader& in)
{
    return in.i32(&size) && in.i64(&date) && in.string16(&dir);
}

void MgmtFileInfo::write(MgmtByteWriter& out) const
{
    out.i32(size);
    out.i64(date);
    out.string16(dir);
}

size_t MgmtFileInfo::binarySize() const
{
    // 4 bytes of size, 8 of date, then the encoded folder name.
    return 4 + 8 + MgmtByteWriter::string16Size(dir);
}

void MgmtGetFileListResponse::write(MgmtByteWriter& out) const
{
    out.u32(static_cast<uint32_t>(nameList.size()));
    for (const auto& name : nameList)
        out.string16(name);
    out.u32(static_cast<uint32_t>(infoList.size()));
    for (const auto& info : infoList)
        info.write(out);
}

size_t MgmtGetFileListResponse::binarySize() const
{
    // Two 4-byte counts, one per list, written apart so the lists may differ in length.
    size_t size = 4 + 4;
    for (const auto& name : nameList)
        size += MgmtByteWriter::string16Size(name);
    for (const auto& info : infoList)
        size += info.binarySize();
    return size;
}

bool MgmtGetFileRequest::read(MgmtByteReader& in)
{
    return in.string16(&fileId);
}

void MgmtGetFileResponse::write(MgmtByteWriter& out) const
{
    out.string16(dir);
    out.byteArray(contents);
}

size_t MgmtGetFileResponse::binarySize() const
{
    // The 4 stands for the byte array's length field ahead of the contents.
    return MgmtByteWriter::string16Size(dir) + 4 + contents.size();
}

bool MgmtSaveFileRequest::read(MgmtByteReader& in)
{
    return in.string16(&fileId) && fileInfo.read(in) && in.byteArray(&contents);
}

} // namespace mgmtsim
