// The two pieces of the file synchronisation that handle the server's bytes
// before anything touches the disk: the compressed block and the file id.
#include "QSettingsFileBlock.h"
#include "SettingsFileId.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

QByteArray header(quint32 size)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(size >> 24);
    bytes[1] = char(size >> 16);
    bytes[2] = char(size >> 8);
    bytes[3] = char(size);
    return bytes;
}

QByteArray withHeader(const QByteArray& block, quint32 size)
{
    return header(size) + block.mid(4);
}

} // namespace

TEST(SettingsFileBlock, RoundTripsWhatQtCompresses)
{
    const QByteArray text = QByteArrayLiteral("[windows]\nlist=1\n");
    QByteArray large(3 * 1024 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((quint32(i) * 7919u) >> 3);
    for (const QByteArray& plain : {QByteArray(), text, large}) {
        const QByteArray block = QSettingsFileBlock::pack(plain);
        EXPECT_EQ(block, qCompress(plain));
        QByteArray out("stale");
        ASSERT_TRUE(QSettingsFileBlock::unpack(block, &out)) << plain.size();
        EXPECT_EQ(out, plain);
    }
}

TEST(SettingsFileBlock, RefusesBlocksThatLieOrAreBroken)
{
    const QByteArray plain(1000, 'x');
    const QByteArray block = qCompress(plain);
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
        EXPECT_FALSE(QSettingsFileBlock::unpack(c.block, &out)) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
}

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
    EXPECT_EQ(printableFileId(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("\nb")),
              QStringLiteral("a\\x00\\x0ab"));
}
