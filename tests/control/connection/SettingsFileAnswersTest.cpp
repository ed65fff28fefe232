// What the settings-file client does with the management server's failed
// and hostile answers: the error box and its three answers, ids that cannot
// name a local file, a block that claims too much, a short info list.
#include "SyncFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

using synctest::BoxAnswerer;
using synctest::ClientEvents;
using synctest::SyncTest;
using Fault = mgmtsim::MgmtSwitches::GetFileFault;

namespace {

const qint64 kServerDate = 1700000000123;

const std::map<std::string, std::string> kServerFiles = {
    {"gui/layoutManager", "[layoutManager]\nxml=<layouts/>\n"},
    {"gui/windows", "[windows]\ncount=2\n"},
    {"core/OvraConnectionManager", "[servers]\nsize=1\n"},
};

} // namespace

TEST_F(SyncTest, FailedDownloadAsksRetryIgnoreOrCancel)
{
    const struct
    {
        const char* what;
        int answer;
        bool result;
        size_t lists;    // "GetFileList" commands the phase sent
        size_t gets;     // "GetFile" commands the phase sent
        bool windows;    // windows.ini was written in the end
        const char* end; // the phase's last log line
    } cases[] = {
        // Goes on with the next file; the failed one is reported.
        {"ignore", QMessageBox::Ignore, true, 1, 3, false, "Update finnished."},
        // A new list: only the file still missing is asked for again.
        {"retry", QMessageBox::Retry, true, 2, 4, true, "Update finnished."},
        {"cancel", QMessageBox::Cancel, false, 1, 3, false, "Update terminated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startServer(false, kServerFiles, kServerDate);
        // The file ids come in name order: windows is the last one asked for.
        m_server->setGetFileFault("windows", Fault::Fail);
        const QString profile = QString::fromLatin1(c.what);
        auto client = makeClient(profile);
        ClientEvents events(client.get());
        BoxAnswerer boxes({c.answer});
        boxes.before = [this](int) { m_server->setGetFileFault("windows", Fault::None); };
        ASSERT_TRUE(runLogin(client.get(), events));
        EXPECT_EQ(runUpdate(client.get(), events), c.result);

        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].title, "Error!");
        EXPECT_EQ(boxes.boxes[0].text, "Unable to download file: windows");
        EXPECT_EQ(boxes.boxes[0].buttons, QStringList({"Retry", "Ignore", "Cancel"}));
        EXPECT_FALSE(boxes.boxes[0].hasDefault);
        EXPECT_EQ(events.errors,
                  c.answer == QMessageBox::Ignore ? QStringList({"Unable to download file: windows"}) : QStringList());
        EXPECT_EQ(received("GetFileList").size(), c.lists);
        EXPECT_EQ(received("GetFile").size(), c.gets);
        EXPECT_EQ(QFile::exists(guiFolder(profile) + "/windows.ini"), c.windows);
        // Files done before the failure stay done.
        EXPECT_EQ(readFile(guiFolder(profile) + "/layoutManager.ini"), readFile(serverFile("gui/layoutManager")));
        ASSERT_FALSE(m_kov.testLog.messages().isEmpty());
        EXPECT_EQ(m_kov.testLog.messages().last(), c.end);
        EXPECT_EQ(m_kov.testLog.count("Update retry."), c.answer == QMessageBox::Retry ? 1 : 0);

        m_server->stop();
        m_server.reset();
        QDir(m_core.folder() + "/server").removeRecursively();
        m_kov.testLog.clear();
    }
}

TEST_F(SyncTest, FileIdsThatCannotNameALocalFileAreNeverUsed)
{
    startServer(true, kServerFiles, kServerDate);
    for (const char* id : {"../evil", "a/b", "..", "x\\y"})
        m_server->addExtraFile({id, "gui", {'[', 'x', ']', '\n'}, kServerDate});
    auto client = makeClient();
    ClientEvents events(client.get());
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runUpdate(client.get(), events));

    const QStringList expected = {"Unable to download 4 files: .., ../evil, a/b, x\\y"};
    EXPECT_EQ(events.errors, expected);
    EXPECT_EQ(m_kov.testLog.messages().count(expected.first()), 1) << qPrintable(m_kov.testLog.messages().join('\n'));
    EXPECT_TRUE(events.all.contains("updatingFiles 3")) << qPrintable(events.all.join('\n'));
    EXPECT_EQ(received("GetFile").size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(guiFolder() + "/../evil.ini"));
    EXPECT_FALSE(QFileInfo::exists(guiFolder() + "/a"));
    EXPECT_EQ(QDir(guiFolder()).entryList(QDir::Files).size(), 2);

    // Nor are they asked to be deleted on the server by an administrator's upload.
    events.errors.clear();
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runSave(client.get(), events));
    EXPECT_EQ(events.errors, expected);
    EXPECT_TRUE(received("SaveFile").empty()) << qPrintable(serverLines().join('\n'));
}

// A server that lists hundreds of names the client refuses costs the log
// one line per listing, with their count and the first of them, and the
// connection screen one message: a line per name at every connect pushed the
// history out of the log's files.
TEST_F(SyncTest, TheNamesOneListingHasRefusedAreOneLogLine)
{
    startServer(true, kServerFiles, kServerDate);
    m_server->addExtraFile({"a/b", "gui", {'[', 'x', ']', '\n'}, kServerDate});
    auto client = makeClient();
    ClientEvents events(client.get());
    const auto logged = [this] { return m_kov.testLog.messages().join('\n').toStdString(); };
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runUpdate(client.get(), events));
    const QString one = "Unable to download file: a/b";
    EXPECT_EQ(events.errors.join('\n').toStdString(), one.toStdString());
    EXPECT_EQ(logged(), QStringList({"Updating settings from server.", one, "Update finnished."}).join('\n').toStdString());

    for (int i = 0; i < 300; ++i)
        m_server->addExtraFile({QString("x%1/..").arg(i, 3, 10, QChar('0')).toStdString(), "gui",
                                {'[', 'x', ']', '\n'}, kServerDate});
    m_kov.testLog.clear();
    events.errors.clear();
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runUpdate(client.get(), events));
    const QString many = "Unable to download 301 files: a/b, x000/.., x001/.., x002/.., x003/.., ...";
    EXPECT_EQ(events.errors.join('\n').toStdString(), many.toStdString());
    EXPECT_EQ(logged(), QStringList({"Updating settings from server.", many, "Update finnished."}).join('\n').toStdString());
    EXPECT_EQ(QDir(guiFolder()).entryList(QDir::Files).size(), 2);

    // The upload's listing is one of its own: one line more.
    m_kov.testLog.clear();
    ASSERT_TRUE(runLogin(client.get(), events));
    ASSERT_TRUE(runSave(client.get(), events));
    EXPECT_EQ(logged(), QStringList({"Saving files on server.", many, "Settings was saved."}).join('\n').toStdString());
    EXPECT_TRUE(received("SaveFile").empty()) << qPrintable(serverLines().join('\n'));
}

TEST_F(SyncTest, BlockClaimingTooMuchIsAFailedDownload)
{
    startServer(false, kServerFiles, kServerDate);
    m_server->setGetFileFault("layoutManager", Fault::HugeBlock);
    writeFile(guiFolder() + "/layoutManager.ini", "[layoutManager]\nmine=1\n");
    auto client = makeClient();
    ClientEvents events(client.get());
    BoxAnswerer boxes({QMessageBox::Ignore});
    ASSERT_TRUE(runLogin(client.get(), events));
    EXPECT_TRUE(runUpdate(client.get(), events));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to download file: layoutManager");
    // The local file is left as it was.
    EXPECT_EQ(readFile(guiFolder() + "/layoutManager.ini"), "[layoutManager]\nmine=1\n");
    EXPECT_EQ(readFile(guiFolder() + "/windows.ini"), readFile(serverFile("gui/windows")));
}

TEST_F(SyncTest, FileListMissingAnInfoEntryTransfersNothing)
{
    startServer(true, kServerFiles, kServerDate);
    m_server->setDropLastFileInfo(true);
    writeFile(guiFolder() + "/extra.ini", "[extra]\n");
    auto client = makeClient();
    ClientEvents events(client.get());
    ASSERT_TRUE(runLogin(client.get(), events));
    EXPECT_TRUE(runUpdate(client.get(), events));
    ASSERT_TRUE(runLogin(client.get(), events));
    EXPECT_TRUE(runSave(client.get(), events));

    EXPECT_EQ(events.all, QStringList({"loginFinnished true", "updateFinnished true", "loginFinnished true",
                                       "saveFinnished true"}));
    EXPECT_EQ(m_kov.testLog.count("Unable to get list of configuration files!"), 2);
    EXPECT_TRUE(QFile::exists(guiFolder() + "/extra.ini"));
    EXPECT_TRUE(received("GetFile").empty());
    EXPECT_TRUE(received("SaveFile").empty());
}
