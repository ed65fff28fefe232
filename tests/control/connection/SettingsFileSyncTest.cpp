// The download and upload phases of the settings-file client against the
// simulated management server, through the real core.
#include "SyncFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cstring>

using synctest::BoxAnswerer;
using synctest::ClientEvents;
using synctest::SyncTest;
using synctest::kLogin;
using synctest::kPassword;
using Event = mgmtsim::MgmtLogEntry::Event;

namespace {

// The milliseconds (123) are not zero, so the date checks show the full precision survives both
// ways.
const qint64 kSyncServerDate = 1700000000123;

// Keys are "folder/id": two files for gui and one for core, which holds a backslash key as
// QSettings writes arrays.
const std::map<std::string, std::string> kSyncServerFiles = {
    {"gui/layoutManager", "[layoutManager]\nxml=<layouts/>\n"},
    {"gui/windows", "[windows]\ncount=2\n"},
    {"core/OvraConnectionManager", "[servers]\nsize=1\n1\\address=10.0.0.7\n"},
};

// Size and date of a "SaveFile" request as it reached the server.
struct SaveFields
{
    // The id as UTF-16 code units decoded from the payload.
    QString fileId;
    // -1 for a deletion, otherwise the byte count of the uploaded file.
    qint32 size = 0;
    // -1 for a deletion, otherwise the file's modification time in milliseconds.
    qint64 date = 0;
};

// Decodes a SaveFile payload: skips 36 bytes plus the object name, then reads a little-endian unit
// count, that many UTF-16 units, a 32-bit size, and a 64-bit date sent as its low word first.
SaveFields saveFields(const mgmtsim::MgmtLogEntry& entry)
{
    SaveFields fields;
    const std::vector<uint8_t>& p = entry.payload;
    // 36 fixed bytes plus the object name's length come before the fields read here.
    size_t at = 36 + entry.objectName.size();
    auto u32 = [&p, &at] {
        quint32 v = 0;
        // Stops at the payload's end, so a short payload gives a partial value instead of a read
        // out of range.
        for (int i = 0; i < 4 && at < p.size(); ++i)
            v |= quint32(p[at++]) << (8 * i);
        return v;
    };
    const quint32 units = u32();
    // For example "windows" is 7 units and takes 14 bytes, each unit built from its low byte then
    // its high byte.
    for (quint32 i = 0; i < units && at + 1 < p.size(); ++i, at += 2)
        fields.fileId += QChar(ushort(p[at] | (p[at + 1] << 8)));
    fields.size = qint32(u32());
    // The low word arrives first: the date is rebuilt as (high << 32) | low.
    const quint64 low = u32();
    fields.date = qint64((quint64(u32()) << 32) | low);
    return fields;
}

} // namespace

TEST_F(SyncTest, DownloadMakesTheProfileFoldersMatchTheServer)
{
    // The first argument sets the account's rights: with false the login is not an administrator,
    // as isAdmin shows below.
    startServer(false, kSyncServerFiles, kSyncServerDate);
    auto client = makeClient();
    // Both folders exist as soon as the client does; the GUI folder is the one
    // the control's settings storage reads the profile from.
    EXPECT_TRUE(QFileInfo(guiFolder()).isDir());
    EXPECT_TRUE(QFileInfo(coreFolder()).isDir());
    EXPECT_EQ(client->folders().guiFolder().path(), guiFolder());
    // A local file the server lacks, which the download must delete.
    writeFile(guiFolder() + "/extra.ini", "[extra]\n");

    ClientEvents events(client.get());
    ASSERT_TRUE(runLogin(client.get(), events));
    EXPECT_FALSE(client->isAdmin());
    ASSERT_TRUE(runUpdate(client.get(), events));

    // "updatingFiles 4" counts the deletion and the three downloads. The deletion comes first,
    // then ids in byte order, where the capital O sorts before the lowercase letters.
    EXPECT_EQ(events.all, QStringList({"loginFinnished true", "updatingFiles 4", "performingAction Deleting file extra",
                                       "performingAction Updating file OvraConnectionManager",
                                       "performingAction Updating file layoutManager",
                                       "performingAction Updating file windows", "updateFinnished true"}));
    EXPECT_FALSE(QFile::exists(guiFolder() + "/extra.ini"));
    const struct
    {
        QString local;
        QString server;
    } files[] = {
        {guiFolder() + "/layoutManager.ini", "gui/layoutManager"},
        {guiFolder() + "/windows.ini", "gui/windows"},
        {coreFolder() + "/OvraConnectionManager.ini", "core/OvraConnectionManager"},
    };
    for (const auto& file : files) {
        EXPECT_EQ(readFile(file.local), readFile(serverFile(file.server))) << qPrintable(file.local);
        // Each downloaded file gets the server's date, which lets the next run find it unchanged.
        EXPECT_EQ(modified(file.local), kSyncServerDate) << qPrintable(file.local);
    }
    EXPECT_EQ(QDir(guiFolder()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(coreFolder()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(received("GetFile").size(), 3u);
    EXPECT_EQ(m_kov.testLog.count("Updating settings from server."), 1);
    EXPECT_EQ(m_kov.testLog.count("Update finnished."), 1);

    // The phase ended by closing the connection: nothing follows the last answer.
    EXPECT_TRUE(m_server->log().waitFor(
        [](const std::vector<mgmtsim::MgmtLogEntry>& entries) {
            // Waits until the server's last log entry is the connection's close.
            return !entries.empty() && entries.back().event == Event::Closed;
        }))
        << qPrintable(serverLines().join('\n'));
    // Core ends the connection itself on "CloseConnectionMsg": the client's side closed it.
    EXPECT_NE(m_server->log().entries().back().text().find("the client closed"), std::string::npos);

    // Unchanged files are not asked for again.
    events.all.clear();
    // A second round with nothing changed: zero files announced, and the GetFile count stays at 3.
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runUpdate(client.get(), events));
    EXPECT_EQ(events.all, QStringList({"loginFinnished true", "updatingFiles 0", "updateFinnished true"}));
    EXPECT_EQ(received("GetFile").size(), 3u);
}

TEST_F(SyncTest, AdministratorUploadSendsDeletionsFirstThenChangedFilesOnly)
{
    // An administrator account this time, so the save phase may upload.
    startServer(true, kSyncServerFiles, kSyncServerDate);
    auto client = makeClient();
    ClientEvents events(client.get());
    ASSERT_TRUE(runLogin(client.get(), events));
    EXPECT_TRUE(client->isAdmin());
    ASSERT_TRUE(runUpdate(client.get(), events));

    // One local edit, one local deletion.
    const QByteArray edited("[windows]\ncount=3\nmain=1\n");
    // The edit carries a date one minute after the server's, and that date must reach the server
    // unchanged.
    writeFile(guiFolder() + "/windows.ini", edited, kSyncServerDate + 60000);
    // A file that exists on the server but no longer on this machine becomes a deletion in the
    // upload.
    ASSERT_TRUE(QFile::remove(guiFolder() + "/layoutManager.ini"));

    events.all.clear();
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runSave(client.get(), events));
    // Only the deletion and the edited file count; the unchanged core file is not sent. The
    // deletion is announced and sent first.
    EXPECT_EQ(events.all, QStringList({"loginFinnished true", "savingFiles 2",
                                       "performingAction Deleting file layoutManager",
                                       "performingAction Saving file windows", "saveFinnished true"}));

    const auto saves = received("SaveFile");
    ASSERT_EQ(saves.size(), 2u) << qPrintable(serverLines().join('\n'));
    // A deletion travels as a SaveFile whose size and date are both -1.
    const SaveFields deletion = saveFields(saves[0]);
    EXPECT_EQ(deletion.fileId, "layoutManager");
    EXPECT_EQ(deletion.size, -1);
    EXPECT_EQ(deletion.date, -1);
    const SaveFields upload = saveFields(saves[1]);
    EXPECT_EQ(upload.fileId, "windows");
    EXPECT_EQ(upload.size, edited.size());
    EXPECT_EQ(upload.date, kSyncServerDate + 60000);

    EXPECT_FALSE(QFile::exists(serverFile("gui/layoutManager")));
    EXPECT_EQ(readFile(serverFile("gui/windows")), edited);
    EXPECT_EQ(modified(serverFile("gui/windows")), kSyncServerDate + 60000);
    // The untouched core file keeps the server's original date, so it was never sent again.
    EXPECT_EQ(modified(serverFile("core/OvraConnectionManager")), kSyncServerDate);
    EXPECT_EQ(m_kov.testLog.count("Saving files on server."), 1);
    EXPECT_EQ(m_kov.testLog.count("Settings was saved."), 1);

    // The login travels to the server as it expects, but no log keeps it.
    EXPECT_FALSE(coreLogFiles().isEmpty());
    // Neither the core's log files nor the control's log messages hold the password.
    EXPECT_FALSE(coreLogFiles().contains(kPassword));
    EXPECT_FALSE(m_kov.testLog.messages().join('\n').contains(kPassword));
}

TEST_F(SyncTest, NonAdministratorUploadsNothing)
{
    // A non-administrator account: the save phase must send nothing.
    startServer(false, kSyncServerFiles, kSyncServerDate);
    auto client = makeClient();
    ClientEvents events(client.get());
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runUpdate(client.get(), events));
    writeFile(guiFolder() + "/windows.ini", "[windows]\nchanged=1\n");

    // Counted before the save, to show the save phase does not even ask for the file list.
    const size_t lists = received("GetFileList").size();
    events.all.clear();
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runSave(client.get(), events));
    // No "savingFiles" step at all, yet the phase still reports success.
    EXPECT_EQ(events.all, QStringList({"loginFinnished true", "saveFinnished true"}));
    EXPECT_EQ(received("GetFileList").size(), lists);
    EXPECT_TRUE(received("SaveFile").empty());
    EXPECT_EQ(m_kov.testLog.count("Settings was not saved."), 1);
    EXPECT_EQ(m_kov.testLog.count("Settings was saved."), 0);
}

TEST_F(SyncTest, RefusedAndUnreachableLoginsFail)
{
    startServer(true, kSyncServerFiles, kSyncServerDate);
    auto client = makeClient();
    // A wrong password, so the server refuses the login.
    const QString wrong = QStringLiteral("wrong-Pw-2c91");
    client->setServer(QStringLiteral("127.0.0.1"), m_server->port(), QString::fromLatin1(kLogin), wrong);
    ClientEvents events(client.get());
    EXPECT_FALSE(runLogin(client.get(), events));
    EXPECT_FALSE(client->isAdmin());
    // These lines name the management server in the log's address column.
    EXPECT_EQ(coreLogLines("Logging in...", "127.0.0.1"), 1);
    EXPECT_EQ(coreLogLines("Unable to log in!", "127.0.0.1"), 1);

    // Nothing listens there any more.
    const quint16 port = m_server->port();
    m_server->stop();
    client->setServer(QStringLiteral("127.0.0.1"), port, QString::fromLatin1(kLogin), QString::fromLatin1(kPassword));
    EXPECT_FALSE(runLogin(client.get(), events));
    // A refused connection writes the same failure line, so it is now counted twice.
    EXPECT_EQ(coreLogLines("Unable to log in!", "127.0.0.1"), 2);

    // The wrong password, as UTF-8, must not reach the log files either.
    EXPECT_FALSE(coreLogFiles().contains(wrong.toUtf8()));
    EXPECT_FALSE(coreLogFiles().contains(kPassword));
}

TEST_F(SyncTest, ProfileIdThatCannotNameAFolderTransfersNothing)
{
    startServer(true, kSyncServerFiles, kSyncServerDate);
    // An id that leaves the folder, an empty id, and "a.b" all give invalid folders, although
    // "a.b" is a valid file id. Both phases then return false, and no GetFileList is sent.
    for (const QString& id : {QStringLiteral("../outside"), QString(), QStringLiteral("a.b")}) {
        auto client = makeClient(id);
        EXPECT_FALSE(client->folders().isValid()) << qPrintable(id);
        ClientEvents events(client.get());
        ASSERT_TRUE(runLogin(client.get(), events));
        EXPECT_FALSE(runUpdate(client.get(), events)) << qPrintable(id);
        ASSERT_TRUE(runLogin(client.get(), events));
        EXPECT_FALSE(runSave(client.get(), events)) << qPrintable(id);
    }
    // Nothing was created outside the settings path by the escaping id.
    EXPECT_FALSE(QFileInfo::exists(m_settingsPath + "/outside"));
    EXPECT_FALSE(QFileInfo::exists(m_core.folder() + "/settings/core/outside"));
    EXPECT_TRUE(received("GetFileList").empty());
}

TEST_F(SyncTest, LocalFileFailuresGoThroughTheErrorBox)
{
    startServer(true, kSyncServerFiles, kSyncServerDate);
    auto client = makeClient();
    // windows.ini cannot be written (a folder stands there); notes.txt lists
    // a file id whose .ini file does not exist to be read.
    ASSERT_TRUE(QDir().mkpath(guiFolder() + "/windows.ini"));
    ClientEvents events(client.get());
    // Two Ignore answers are queued: one for the failed write in the download and one for the
    // failed read in the upload.
    BoxAnswerer boxes({QMessageBox::Ignore, QMessageBox::Ignore});
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runUpdate(client.get(), events));
    // Only windows fails, so there is exactly one box, and the other files are still written.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Error!");
    EXPECT_EQ(boxes.boxes[0].text, "Unable to open file: windows for update");
    EXPECT_EQ(boxes.boxes[0].buttons, QStringList({"Retry", "Ignore", "Cancel"}));
    EXPECT_EQ(events.errors, QStringList({"Unable to open file: windows for update"}));
    EXPECT_EQ(readFile(guiFolder() + "/layoutManager.ini"), readFile(serverFile("gui/layoutManager")));

    // The local file is listed under the id "notes", but reading it looks for notes.ini, which
    // fails.
    writeFile(guiFolder() + "/notes.txt", "not a settings file\n");
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runSave(client.get(), events));
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, "Unable to upload file: notes");
    EXPECT_EQ(m_kov.testLog.count("Unable to open file: " + guiFolder() + "/notes.ini!"), 1);
    // Never sent empty: the one "SaveFile" is the deletion of the file the
    // server holds and this machine does not.
    const auto saves = received("SaveFile");
    ASSERT_EQ(saves.size(), 1u) << qPrintable(serverLines().join('\n'));
    EXPECT_EQ(saveFields(saves[0]).fileId, "windows");
    EXPECT_EQ(saveFields(saves[0]).size, -1);
    // One error from each phase: the download's write and the upload's read.
    EXPECT_EQ(events.errors.size(), 2);
}
