/*
 * Round-trips the connection-manager message records through their binary and XML forms, and
 * checks that the five message types can be created from an I/O manager once it is registered.
 * Four helpers wrap the record codecs: binaryOf sizes a buffer with msgRecordBinarySize, writes
 * into it and checks that the whole buffer was used. readBinary and readXml decode into a record
 * and report failure as false. xmlOf writes to a string, plain or with the family's namespace
 * prefixes. Each test encodes, compares against an expected form and decodes back.
 */
#include "IfConnectionManagerMessages.h"
#include "QConnectionManagerMessages.h"
#include "QIfPtr.h"
#include "QIoManager.h"
#include "QMsgBinStream.h"
#include "QMsgXmlCodec.h"
#include "QMsgXmlStream.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

template <class R>
QByteArray binaryOf(const R& record)
{
    QByteArray bytes(msgRecordBinarySize(record), '\0');
    QMsgBinStream stream = QMsgBinStream::forWriting(bytes);
    EXPECT_TRUE(msgRecordWriteBinary(stream, record));
    // The precomputed size must match exactly what the writer consumed, so a size function that
    // overestimates shows up here and not only as trailing zeros.
    EXPECT_EQ(bytes.size(), stream.consumed());
    return bytes;
}

template <class R>
bool readBinary(const QByteArray& bytes, R& record)
{
    QMsgBinStream stream = QMsgBinStream::forReading(bytes);
    return msgRecordReadBinary(stream, record);
}

template <class R>
QString xmlOf(const R& record, bool prefixed)
{
    QString out;
    QXmlStreamWriter writer(&out);
    QMsgXmlStream stream;
    stream.writer = &writer;
    stream.prefixed = prefixed;
    msgRecordWriteXml(stream, record);
    return out;
}

template <class R>
bool readXml(const QString& text, R& record)
{
    QXmlStreamReader reader(text);
    QMsgXmlStream stream;
    stream.reader = &reader;
    return msgRecordReadXml(stream, record);
}

} // namespace

TEST(ConnectionMessages, LoginRequestBinaryLayout)
{
    const QLoginRequest request{"abc", 5000, "u", ""};
    const QByteArray expected = QByteArray::fromHex("03000000"
                                                    "610062006300"
                                                    "88130000"
                                                    "01000000"
                                                    "7500"
                                                    "00000000");
    EXPECT_EQ(expected, binaryOf(request));
    QLoginRequest back;
    ASSERT_TRUE(readBinary(expected, back));
    EXPECT_EQ("abc", back.address);
    EXPECT_EQ(5000, back.port);
    EXPECT_EQ("u", back.login);
    EXPECT_TRUE(back.password.isEmpty());
    // One byte short of the password's count.
    EXPECT_FALSE(readBinary(expected.left(expected.size() - 1), back));
}

TEST(ConnectionMessages, FileRecordsReadBackInOrder)
{
    QGetFileListResponse list;
    list.nameList = QStringList{"layouts", "scheduler"};
    list.infoList = {QSettingsFileInfo{14, 1700000000123, "gui"}, QSettingsFileInfo{-1, -1, "core"}};
    const QByteArray bytes = binaryOf(list);
    // Each string costs a 4-byte count plus two bytes per character ("layouts" is 7 characters, so
    // 4 + 14; "scheduler" gives 4 + 18). Each file record is 16 fixed bytes plus its directory
    // name ("gui" adds 6, "core" adds 8).
    EXPECT_EQ(4 + (4 + 14) + (4 + 18) + 4 + (16 + 6) + (16 + 8), bytes.size());
    QGetFileListResponse back;
    ASSERT_TRUE(readBinary(bytes, back));
    EXPECT_EQ(list.nameList, back.nameList);
    ASSERT_EQ(2, back.infoList.size());
    EXPECT_EQ(14, back.infoList[0].size);
    EXPECT_EQ(1700000000123, back.infoList[0].date);
    EXPECT_EQ("gui", back.infoList[0].dir);
    EXPECT_EQ(-1, back.infoList[1].size);
    EXPECT_EQ("core", back.infoList[1].dir);

    // Empty contents still carry their length.
    QSaveFileRequest save;
    save.fileId = "ab";
    save.fileInfo = QSettingsFileInfo{0, 5, "gui"};
    const QByteArray saved = binaryOf(save);
    // 24 fixed bytes, plus two bytes per character of "ab" and "gui".
    ASSERT_EQ(24 + 2 * (2 + 3), saved.size());
    EXPECT_EQ(QByteArray(4, '\0'), saved.right(4));
}

TEST(ConnectionMessages, XmlFormCarriesBytesAsHexAndTheFamilyPrefix)
{
    const QGetFileResponse file{"core", QByteArray("\x00\x01\xfe[a]", 6)};
    const QString plain = xmlOf(file, false);
    // Raw bytes become two lowercase hex digits each, so the 6 content bytes give 12 digits,
    // including the zero and high bytes that XML text could not carry directly.
    EXPECT_EQ("<GetFileResponse><dir>core</dir><contents>0001fe5b615d</contents></GetFileResponse>", plain);
    QGetFileResponse back;
    ASSERT_TRUE(readXml(plain, back));
    EXPECT_EQ(file.dir, back.dir);
    EXPECT_EQ(file.contents, back.contents);

    const QString prefixed = xmlOf(QSaveFileRequest{"ab", QSettingsFileInfo{3, 7, "gui"}, "xyz"}, true);
    const QString base = QString::fromLatin1(kMsgXmlNamespaceBase) + "/wsdl/";
    // With prefixing on, the root element declares all three family namespaces, built from
    // kMsgXmlNamespaceBase, and every element, nested ones included, carries the family prefix.
    EXPECT_TRUE(prefixed.startsWith("<connection_manager_messages:SaveFileRequest xmlns:base=\"" + base
                                    + "base\" xmlns:common=\"" + base + "common\" xmlns:connection_manager_messages=\""
                                    + base + "connection_manager_messages\">"))
        << prefixed.toStdString();
    EXPECT_TRUE(prefixed.contains("<connection_manager_messages:fileInfo><connection_manager_messages:size>3<"))
        << prefixed.toStdString();
    QSaveFileRequest saved;
    // The reader accepts the prefixed form as well as the plain one.
    ASSERT_TRUE(readXml(prefixed, saved));
    EXPECT_EQ(7, saved.fileInfo.date);
    EXPECT_EQ("xyz", saved.contents);
}

TEST(ConnectionMessages, FiveTypesCreatableByNameAndIdOnceRegistered)
{
    QIoManager io;
    void* out = nullptr;
    // Before registerAllocators the manager knows no message type, so allocating by name fails.
    EXPECT_FALSE(io.allocate("LoginCmd", &out));
    QConnectionManagerMessages::registerAllocators(&io);

    const struct
    {
        const char* name;
        const Uuid& id;
        bool command;
    } types[] = {{"CloseConnectionMsg", IfCloseConnectionMsg::IID, false},
                 {"LoginCmd", IfLoginCmd::IID, true},
                 {"GetFileList", IfGetFileList::IID, true},
                 {"GetFile", IfGetFile::IID, true},
                 {"SaveFile", IfSaveFile::IID, true}};
    for (const auto& type : types) {
        // Each type is allocated twice, once by name and once by interface id, and both objects
        // must report the same name, id and command flag; only CloseConnectionMsg is not a
        // command.
        for (bool byName : {true, false}) {
            out = nullptr;
            ASSERT_TRUE(byName ? io.allocate(type.name, &out) : io.allocate(type.id, &out)) << type.name;
            QIfPtr<IfMsgBase> object;
            object.adopt(static_cast<IfMsgBase*>(out));
            EXPECT_STREQ(type.name, object->name());
            EXPECT_EQ(type.id, *object->iid());
            EXPECT_EQ(type.command, object->isCommand());
        }
    }
}
