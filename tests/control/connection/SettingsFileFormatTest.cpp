// The pieces of the file synchronisation that handle the server's bytes: the
// compressed block, the file id, and the block's way into its file.
#include "QSettingsFileBlock.h"
#include "QSettingsFileFolders.h"
#include "SettingsFileId.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the 4-byte big-endian length prefix that qCompress puts before its zlib stream, so 1000
// (0x3E8) becomes the bytes 00 00 03 E8.
QByteArray header(quint32 size)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(size >> 24);
    bytes[1] = char(size >> 16);
    bytes[2] = char(size >> 8);
    bytes[3] = char(size);
    return bytes;
}

// Keeps the compressed stream after the first four bytes and puts a header claiming `size` in
// front of it, so only the stated length is wrong.
QByteArray withHeader(const QByteArray& block, quint32 size)
{
    return header(size) + block.mid(4);
}

} // namespace

TEST(SettingsFileBlock, RoundTripsWhatQtCompresses)
{
    const QByteArray text = QByteArrayLiteral("[windows]\nlist=1\n");
    // A 3 MiB input of varied bytes, well under the 16 MiB cap that the refusal cases test, next
    // to an empty input and a short one.
    QByteArray large(3 * 1024 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((quint32(i) * 7919u) >> 3);
    for (const QByteArray& plain : {QByteArray(), text, large}) {
        // Packing must give exactly the bytes of qCompress, not just something that unpacks to the
        // same text.
        const QByteArray block = QSettingsFileBlock::pack(plain);
        EXPECT_EQ(block, qCompress(plain));
        // The output starts as "stale", so a pass shows that unpack replaces what it is given
        // instead of appending to it.
        QByteArray out("stale");
        ASSERT_TRUE(QSettingsFileBlock::unpack(block, &out)) << plain.size();
        EXPECT_EQ(out, plain);
    }
}

TEST(SettingsFileBlock, RefusesBlocksThatLieOrAreBroken)
{
    const QByteArray plain(1000, 'x');
    const QByteArray block = qCompress(plain);
    // Each case breaks either the header or the stream. The 1001 and 999 cases show the header
    // must equal the stream's real length exactly, and the 16 MiB + 1 case shows the cap sits at
    // 16 MiB even when the stream is fine.
    const struct
    {
        const char* what;
        QByteArray block;
    } cases[] = {
        {"shorter than its header", block.left(3)},
        {"header claims 0x7FFFFFFF bytes", withHeader(block, 0x7FFFFFFF)},
        {"header just over 16 MiB", withHeader(block, 16 * 1024 * 1024 + 1)},
        {"header claims more than the stream holds", withHeader(block, 1001)},
        {"header claims less than the stream holds", withHeader(block, 999)},
        {"stream cut short", block.left(block.size() - 5)},
        {"stream corrupt", header(1000) + QByteArray(40, '\x55')},
        {"empty header with a stream behind it", withHeader(block, 0)},
    };
    for (const auto& c : cases) {
        QByteArray out("stale");
        // Every refusal must also leave `out` empty, so a caller never keeps leftover or
        // half-unpacked bytes.
        EXPECT_FALSE(QSettingsFileBlock::unpack(c.block, &out)) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
}

// A block from the server is unpacked straight into the new file: a whole
// one replaces the file and gives it the server's date, any other leaves
// the old file as it was, and says whether the block or the disk failed.
TEST(SettingsFileFolders, OnlyAWholeBlockReplacesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder passed second holds the files of the `true` flag: "sched" written with true ends
    // up as core/sched.ini.
    const QSettingsFileFolders folders(dir.filePath("gui"), dir.filePath("core"));
    ASSERT_TRUE(folders.isValid());
    QByteArray large(3 * 1024 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((quint32(i) * 2654435761u) >> 21);
    // A fixed UTC date, so the modification time can be compared to the exact millisecond.
    const qint64 date = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC).toMSecsSinceEpoch();
    const QString path = folders.filePath(true, "sched");

    for (const QByteArray& plain : {QByteArray(), QByteArray("[a]\nb=1\n"), large}) {
        // Each block overwrites the file left by the one before it, so this also checks that a
        // whole block replaces an existing file, not just creates one.
        ASSERT_EQ(QSettingsFileBlock::Unpacked::Whole, folders.writeBlock(true, "sched", qCompress(plain), date))
            << plain.size();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(plain, file.readAll());
        EXPECT_EQ(date, file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
    }

    // From here on the file holds `large` with `date`, and every broken block must leave both
    // exactly as they are.
    const QByteArray block = qCompress(large);
    const struct
    {
        const char* what;
        QByteArray block;
    } broken[] = {
        {"shorter than its header", block.left(3)},
        {"header just over 16 MiB", withHeader(block, 16 * 1024 * 1024 + 1)},
        {"header claims more than the stream holds", withHeader(block, quint32(large.size()) + 1)},
        {"header claims less than the stream holds", withHeader(block, quint32(large.size()) - 1)},
        {"stream cut short", block.left(block.size() / 2)},
        {"stream corrupt", header(1000) + QByteArray(40, '\x55')},
    };
    for (const auto& c : broken) {
        // Date 0 is passed, so if a refused block had reached the file its modification time would
        // no longer equal `date`.
        EXPECT_EQ(QSettingsFileBlock::Unpacked::BadBlock, folders.writeBlock(true, "sched", c.block, 0)) << c.what;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == large) << c.what;
        EXPECT_EQ(date, file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) << c.what;
    }
    // Hidden entries are listed too, so a leftover dot-named partial file would also make this
    // fail.
    EXPECT_EQ(QStringList{"sched.ini"}, QDir(dir.filePath("core")).entryList(QDir::Files | QDir::Hidden))
        << "no unfinished file is left behind";

    // A folder where the file should be: the disk, not the block, failed.
    ASSERT_TRUE(QDir().mkpath(folders.filePath(false, "taken")));
    // The path is taken by a directory, so the write fails even though the block is whole; the
    // result must be WriteFailed and not BadBlock. Here false picks the gui folder.
    EXPECT_EQ(QSettingsFileBlock::Unpacked::WriteFailed, folders.writeBlock(false, "taken", qCompress("x"), 0));
}

// Refused ids are the empty one, any containing "..", either slash, or a NUL character; a single
// dot as in "a.b" is allowed.
TEST(SettingsFileId, OnlyIdsThatNameOneEntryOfTheirFolder)
{
    const struct
    {
        QString id;
        bool safe;
    } cases[] = {
        {QStringLiteral("layoutManager"), true},
        {QStringLiteral("layout_{1}-x"), true},
        {QStringLiteral("a.b"), true},
        {QString(), false},
        {QStringLiteral("../evil"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a..b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeFileId(c.id), c.safe) << qPrintable(printableFileId(c.id));
    // printableFileId writes control characters as \x and two lowercase hex digits, so NUL becomes
    // \x00 and a newline \x0a.
    EXPECT_EQ(printableFileId(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("\nb")),
              QStringLiteral("a\\x00\\x0ab"));
}
