/*
 * Runs the settings-file manager's command client end to end against the simulated management
 * server on loopback. Each test logs in, sends commands through the fixture's object proxy, and
 * then checks two things: the command's end state and response, and the server's own log of
 * connections, closes and frames. The helpers count or find log entries by event, frame type and
 * command name. Time-out tests use a second fixture that passes a short answer time-out on core's
 * command line.
 */
#include "CmdClientFixture.h"

#include "IfCmdBase.h"
#include "MgmtFrameLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cmdclienttest;
using mgmtsim::MgmtConfig;
using mgmtsim::MgmtLogEntry;
using Event = MgmtLogEntry::Event;
using Entries = std::vector<MgmtLogEntry>;

namespace {

// An empty command matches frames of every command; otherwise only frames logged under that
// command name count.
int countFrames(const Entries& entries, Event event, quint32 type, const std::string& command = {})
{
    int n = 0;
    for (const MgmtLogEntry& entry : entries)
        n += entry.isFrame(event, type) && (command.empty() || entry.command == command);
    return n;
}

int countEvents(const Entries& entries, Event event)
{
    int n = 0;
    for (const MgmtLogEntry& entry : entries)
        n += entry.event == event;
    return n;
}

const MgmtLogEntry* findFrame(const Entries& entries, Event event, quint32 type, const std::string& command)
{
    for (const MgmtLogEntry& entry : entries) {
        if (entry.isFrame(event, type) && entry.command == command)
            return &entry;
    }
    return nullptr;
}

QString readServerFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A loopback port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Empty subclass that only names the test suite.
class SettingsFileManager : public CmdClientFixture
{
};

TEST_F(SettingsFileManager, LogsInListsDownloadsAndUploadsOneFrameEach)
{
    MgmtConfig config;
    config.admin = true;
    auto& server = startServer(config, {{"core/scheduler", "[tasks]\ncount=2\n"}, {"gui/layouts", "[grid]\nrows=3\n"}});

    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));
    // The server was configured with admin set, and the login response must report it.
    EXPECT_TRUE(cmdResponse(login.get())->admin);

    QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
    ASSERT_TRUE(run(list.get()));
    const QGetFileListResponse* files = cmdResponse(list.get());
    ASSERT_EQ((QStringList{"layouts", "scheduler"}), files->nameList);
    ASSERT_EQ(2, files->infoList.size());
    EXPECT_EQ("gui", files->infoList[0].dir);
    EXPECT_EQ(14, files->infoList[0].size);
    EXPECT_EQ("core", files->infoList[1].dir);
    // "[tasks]\ncount=2\n" is 16 bytes, the same count the server stored.
    EXPECT_EQ(16, files->infoList[1].size);
    EXPECT_GT(files->infoList[1].date, 0);

    QIfPtr<IfGetFile> get = create<IfGetFile>("GetFile");
    cmdRequest(get.get())->fileId = "scheduler";
    ASSERT_TRUE(run(get.get()));
    EXPECT_EQ("core", cmdResponse(get.get())->dir);
    // File contents travel in qCompress form, so the answer is uncompressed before comparing with
    // the plain text the server holds.
    EXPECT_EQ("[tasks]\ncount=2\n", qUncompress(cmdResponse(get.get())->contents));

    const QByteArray view = "[view]\ntabs=4\n";
    const qint64 date = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    QIfPtr<IfSaveFile> save = create<IfSaveFile>("SaveFile");
    QSaveFileRequest* upload = cmdRequest(save.get());
    upload->fileId = "views";
    upload->fileInfo = QSettingsFileInfo{int(view.size()), date, "gui"};
    // The upload is sent compressed, while the server's file, read back below, holds the plain
    // text.
    upload->contents = qCompress(view);
    ASSERT_TRUE(run(save.get()));
    EXPECT_EQ(QString::fromUtf8(view), readServerFile(m_dir.filePath("server/gui/views")));

    const Entries entries = server.log().entries();
    EXPECT_EQ(1, countEvents(entries, Event::Connected));
    // Four commands were sent, so the server must have received exactly four type-2 frames, one
    // per command, and sent one type-3 frame back for each.
    EXPECT_EQ(4, countFrames(entries, Event::Received, 2));
    for (const char* command : {"LoginCmd", "GetFileList", "GetFile", "SaveFile"}) {
        const MgmtLogEntry* frame = findFrame(entries, Event::Received, 2, command);
        ASSERT_NE(nullptr, frame) << command;
        EXPECT_EQ("", frame->objectName) << command;
        EXPECT_EQ(1, countFrames(entries, Event::Sent, 3, command)) << command;
    }
    EXPECT_EQ("{BA640D3C-0313-4933-B289-5B6B64E2915F}", findFrame(entries, Event::Received, 2, "LoginCmd")->classId);

    close();
    // Closing the connection must show up on the server as exactly one Closed event.
    EXPECT_TRUE(server.log().waitFor([](const Entries& e) { return countEvents(e, Event::Closed) == 1; }));
    // The password travels to the server as it expects it, but is never logged.
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
}

// A downloaded file of several MiB costs its size once: the answer's
// contents are the received frame's own buffer (a copy would be allocated to
// the contents' size, without the frame's head before them).
TEST_F(SettingsFileManager, ALargeDownloadKeepsTheReceivedFrameRatherThanACopy)
{
    // 3 MiB (3 << 20) of pseudo-random bytes, which compression hardly shrinks, so the compressed
    // payload stays in the MiB range. Each byte takes the top 8 bits of a linear congruential
    // step.
    std::string plain(3 << 20, '\0');
    quint32 seed = 12345;
    for (char& byte : plain) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    MgmtConfig config;
    // 8 MiB (8 << 20) leaves room for the 3 MiB file plus framing.
    config.maxPayload = 8 << 20;
    auto& server = startServer(config, {{"gui/large", plain}, {"gui/small", "[a]\nb=1\n"}});
    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));

    QIfPtr<IfGetFile> large = create<IfGetFile>("GetFile");
    cmdRequest(large.get())->fileId = "large";
    ASSERT_TRUE(run(large.get()));
    const QGetFileResponse* answer = cmdResponse(large.get());
    EXPECT_EQ("gui", answer->dir);
    EXPECT_EQ(QByteArray::fromStdString(plain), qUncompress(answer->contents));
    // A buffer holding the frame's head before the contents has more than 16 bytes of capacity
    // beyond the contents' size.
    EXPECT_GT(answer->contents.capacity(), answer->contents.size() + 16);

    // The connection goes on, with frames of every size.
    QIfPtr<IfGetFile> small = create<IfGetFile>("GetFile");
    cmdRequest(small.get())->fileId = "small";
    ASSERT_TRUE(run(small.get()));
    EXPECT_EQ("[a]\nb=1\n", qUncompress(cmdResponse(small.get())->contents));
    QIfPtr<IfGetFile> again = create<IfGetFile>("GetFile");
    cmdRequest(again.get())->fileId = "large";
    ASSERT_TRUE(run(again.get()));
    // Downloading the same file a second time must give byte-identical compressed contents.
    EXPECT_EQ(answer->contents, cmdResponse(again.get())->contents);
}

TEST_F(SettingsFileManager, LoginToAClosedPortFailsAndLogsTheSocketError)
{
    const quint16 port = closedPort();
    ASSERT_NE(0, port);
    QIfPtr<IfLoginCmd> login = this->login(port);
    EXPECT_FALSE(run(login.get()));
    // A refused connect ends the login as Failed, not Cancelled.
    EXPECT_EQ(IfCmdBase::Failed, login->state());

    QString errorLine;
    // The error line may reach the log after the command ends, so the log is polled.
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& line : logLines()) {
            if (line.contains("| Conection Manager ")) {
                errorLine = line;
                return true;
            }
        }
        return false;
    }));
    EXPECT_TRUE(errorLine.contains("refused", Qt::CaseInsensitive)) << errorLine.toStdString();

    // The failed connection is gone: a command now fails at once.
    QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
    // No connection is left after the failed login, so the command fails without reaching any
    // server.
    EXPECT_FALSE(run(list.get()));
    EXPECT_EQ(IfCmdBase::Failed, list->state());
}

TEST_F(SettingsFileManager, ResponsesCompleteTheirOwnCommandsInAnyOrder)
{
    MgmtConfig config;
    // With holdAnswers at 2, the check at the end expects the server to answer the two GetFile
    // commands in reverse order.
    config.holdAnswers = 2;
    auto& server = startServer(config, {{"core/alpha", "first file"}, {"gui/beta", "second file"}});
    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));

    QIfPtr<IfGetFile> alpha = create<IfGetFile>("GetFile");
    cmdRequest(alpha.get())->fileId = "alpha";
    QIfPtr<IfGetFile> beta = create<IfGetFile>("GetFile");
    cmdRequest(beta.get())->fileId = "beta";
    // Both are sent before either is waited on, so the two are outstanding at the same time and
    // each response must be matched to its own command, not to the oldest.
    send(alpha.get());
    send(beta.get());
    ASSERT_TRUE(waitDone(alpha.get()) && waitDone(beta.get()));

    ASSERT_TRUE(alpha->isSucceeded());
    ASSERT_TRUE(beta->isSucceeded());
    EXPECT_EQ("core", cmdResponse(alpha.get())->dir);
    EXPECT_EQ("first file", qUncompress(cmdResponse(alpha.get())->contents));
    EXPECT_EQ("gui", cmdResponse(beta.get())->dir);
    EXPECT_EQ("second file", qUncompress(cmdResponse(beta.get())->contents));

    // The server answered the later command first.
    std::vector<std::string> received;
    std::vector<std::string> answered;
    for (const MgmtLogEntry& entry : server.log().entries()) {
        if (entry.isFrame(Event::Received, 2) && entry.command == "GetFile")
            received.push_back(entry.requestId);
        if (entry.isFrame(Event::Sent, 3) && entry.command == "GetFile")
            answered.push_back(entry.requestId);
    }
    ASSERT_EQ(2u, received.size());
    // Answers come in the order received[1] then received[0]: each command still got its own file,
    // as checked above, so matching goes by request id.
    EXPECT_EQ((std::vector<std::string>{received[1], received[0]}), answered);
}

TEST_F(SettingsFileManager, CloseCancelsTheWaitingCommandAndTellsTheServer)
{
    MgmtConfig config;
    config.holdAnswers = 2;
    auto& server = startServer(config, {{"core/alpha", "first file"}});
    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));

    QIfPtr<IfGetFile> get = create<IfGetFile>("GetFile");
    cmdRequest(get.get())->fileId = "alpha";
    send(get.get());
    // Waiting until the server has logged the command makes sure the close below overlaps a
    // command that is still waiting, not one not yet sent.
    ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countFrames(e, Event::Received, 2, "GetFile") == 1; }));
    EXPECT_FALSE(get->isDone());

    close();
    ASSERT_TRUE(waitDone(get.get()));
    EXPECT_EQ(IfCmdBase::Cancelled, get->state());
    ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countEvents(e, Event::Closed) == 1; }));

    const Entries entries = server.log().entries();
    const MgmtLogEntry* sent = findFrame(entries, Event::Received, 2, "GetFile");
    const MgmtLogEntry* cancel = findFrame(entries, Event::Received, 3, "GetFile");
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(3, cancel->result);
    // The server receives a type-3 frame for the cancelled GetFile with result 3 and the same
    // request id as the command. Its payload is 20 bytes.
    EXPECT_EQ(sent->requestId, cancel->requestId);
    EXPECT_EQ(20u, cancel->payload.size());
}

TEST_F(SettingsFileManager, StoppingCoreCancelsTheWaitingCommandAndCloses)
{
    MgmtConfig config;
    config.holdAnswers = 2;
    auto& server = startServer(config, {{"core/alpha", "first file"}});
    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));
    QIfPtr<IfGetFile> get = create<IfGetFile>("GetFile");
    cmdRequest(get.get())->fileId = "alpha";
    send(get.get());
    ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countFrames(e, Event::Received, 2, "GetFile") == 1; }));

    // The proxy is released before stopping so that no reference to the client remains while core
    // shuts down.
    m_proxy.reset();
    m_app->stopTaskScheduler();
    // stopTaskScheduler returns only after the command has been cancelled, so the state is checked
    // without waiting.
    EXPECT_EQ(IfCmdBase::Cancelled, get->state());
    EXPECT_TRUE(server.log().waitFor([](const Entries& e) {
        return countFrames(e, Event::Received, 3, "GetFile") == 1 && countEvents(e, Event::Closed) == 1;
    }));

    QStringList steps;
    for (const QString& line : logLines()) {
        if (line.contains("| pluginCoreCmdClient "))
            steps.append(line.section('|', 3).trimmed());
    }
    EXPECT_EQ((QStringList{"started", "stopped", "exited"}), steps);
}

// Each of these used to leave the command pending for ever; the control's
// settings-file client waits on every command it sends.
TEST_F(SettingsFileManager, CommandsThatCannotBeServedFailAtOnce)
{
    auto& server = startServer({}, {{"core/alpha", "first file"}});

    // Before any login. It fails on the network thread, which the gate then
    // holds while two logins queue up behind it.
    QIfPtr<IfGetFileList> early = create<IfGetFileList>("GetFileList");
    // The gate hooks the command's end directly on the network thread, so while it holds, that
    // thread can run nothing else and the commands sent meanwhile queue behind it.
    CommandGate gate(early.get());
    EXPECT_FALSE(run(early.get()));
    EXPECT_EQ(IfCmdBase::Failed, early->state());

    // A second login while the first still connects: the network thread
    // serves both in one go, before the first address is even resolved.
    QIfPtr<IfLoginCmd> first = login(server.port());
    QIfPtr<IfLoginCmd> second = login(server.port());
    // Both logins are sent only once the thread is held, so that opening the gate runs them one
    // after the other. The second login then arrives while the first is still connecting; the
    // first fails and the second succeeds.
    ASSERT_TRUE(gate.waitHeld());
    send(first.get());
    send(second.get());
    gate.open();
    ASSERT_TRUE(waitDone(first.get()) && waitDone(second.get()));
    EXPECT_EQ(IfCmdBase::Failed, first->state());
    EXPECT_EQ(IfCmdBase::Succeeded, second->state());

    // A command whose frame the socket cannot take (larger than its send
    // buffer): failed, and the connection goes on.
    QIfPtr<IfSaveFile> huge = create<IfSaveFile>("SaveFile");
    cmdRequest(huge.get())->fileId = "huge";
    // 5 MiB of contents with no file info set; the test expects the socket to refuse this frame
    // and the command to fail while the connection stays usable.
    cmdRequest(huge.get())->contents = QByteArray(5 * 1024 * 1024, 'x');
    EXPECT_FALSE(run(huge.get()));
    EXPECT_EQ(IfCmdBase::Failed, huge->state());
    QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
    EXPECT_TRUE(run(list.get()));

    // After a close.
    close();
    QIfPtr<IfGetFile> late = create<IfGetFile>("GetFile");
    cmdRequest(late.get())->fileId = "alpha";
    EXPECT_FALSE(run(late.get()));
    EXPECT_EQ(IfCmdBase::Failed, late->state());

    // The server saw one connection, one login and one file list: nothing of
    // the commands that failed here.
    ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countEvents(e, Event::Closed) == 1; }));
    const Entries entries = server.log().entries();
    EXPECT_EQ(1, countEvents(entries, Event::Connected));
    // Only two command frames reached the server: the one login that succeeded and the file list.
    // None of the failing commands sent anything, and the server received no type-3 frame.
    EXPECT_EQ(2, countFrames(entries, Event::Received, 2));
    EXPECT_EQ(1, countFrames(entries, Event::Received, 2, "LoginCmd"));
    EXPECT_EQ(1, countFrames(entries, Event::Received, 2, "GetFileList"));
    EXPECT_EQ(0, countFrames(entries, Event::Received, 3));
}

TEST_F(SettingsFileManager, ALostConnectionEndsItsCommandsAndFailsLaterOnes)
{
    MgmtConfig config;
    config.holdAnswers = 2;
    auto& server = startServer(config, {{"core/alpha", "first file"}});
    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));

    QIfPtr<IfGetFile> waiting = create<IfGetFile>("GetFile");
    cmdRequest(waiting.get())->fileId = "alpha";
    send(waiting.get());
    ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countFrames(e, Event::Received, 2, "GetFile") == 1; }));

    // Stopping the server breaks the connection while GetFile waits, which must end that command
    // unsucceeded and log one connection error.
    server.stop();
    ASSERT_TRUE(waitDone(waiting.get()));
    EXPECT_FALSE(waiting->isSucceeded());
    ASSERT_TRUE(waitUntil([&] { return logLines().filter("| Conection Manager ").size() == 1; }));

    QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
    EXPECT_FALSE(run(list.get()));
    EXPECT_EQ(IfCmdBase::Failed, list->state());
}

// The server's own commands are not served: answered failed at once and not
// kept, whether core knows the type (failed by the proxy) or not (failed by
// the command socket).
TEST_F(SettingsFileManager, TheServersOwnCommandsAreAnsweredFailedAtOnce)
{
    // A class id the core does not know, tried next to kGetFileList, a type the core does know.
    // Both must be refused in the same way.
    const mgmtsim::MgmtClassId unknown = mgmtsim::MgmtClassId::make(0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8});
    for (const mgmtsim::MgmtClassId& classId : {mgmtsim::kGetFileList, unknown}) {
        SCOPED_TRACE(classId.text());
        MgmtConfig config;
        config.commandAfterLogin = true;
        config.commandClassId = classId;
        auto& server = startServer(config);
        QIfPtr<IfLoginCmd> login = this->login(server.port());
        ASSERT_TRUE(run(login.get()));

        ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countFrames(e, Event::Received, 3) == 1; }));
        const Entries entries = server.log().entries();
        // An unknown class has an empty type name, so the server log records it under its id text
        // instead of a command name.
        const MgmtLogEntry* own = findFrame(entries, Event::Sent, 2, classId.typeName().empty() ? classId.text() : "GetFileList");
        ASSERT_NE(nullptr, own);
        const MgmtLogEntry* answer = findFrame(entries, Event::Received, 3, own->command);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(own->requestId, answer->requestId);
        EXPECT_EQ(2, answer->result);
        // The refusal carries result 2 and, after its first 20 payload bytes, the single character
        // '2'.
        EXPECT_EQ((std::vector<uint8_t>(answer->payload.begin() + 20, answer->payload.end())), std::vector<uint8_t>{'2'});

        // The connection still serves our commands.
        QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
        EXPECT_TRUE(run(list.get()));
    }
}

// Core with the answer time-out shortened, so that a server that stops
// answering is found quickly.
class SettingsFileManagerTimeout : public CmdClientFixture
{
protected:
    // 400 ms, which the core logs as "0.4 s"; the time-out lines below are matched on that text.
    static constexpr int kAnswerTimeoutMs = 400;
    QStringList extraOptions() const override { return {"-cmdAnswerTimeout", QString::number(kAnswerTimeoutMs)}; }

    QStringList timeoutLines()
    {
        return logLines().filter("| Conection Manager ").filter("No answer for 0.4 s");
    }
};

TEST_F(SettingsFileManagerTimeout, ASilentServerFailsTheCommandAndTheConnectionIsBuiltAgain)
{
    using Mode = mgmtsim::MgmtAnswerPace::Mode;
    auto& server = startServer({}, {{"core/alpha", "first file"}});

    // A login that is never answered fails too.
    server.setAnswerPace(Mode::Silent);
    QIfPtr<IfLoginCmd> unanswered = login(server.port());
    EXPECT_FALSE(run(unanswered.get()));
    EXPECT_EQ(IfCmdBase::Failed, unanswered->state());
    // Each time-out logs one line naming the failed command.
    ASSERT_TRUE(waitUntil([&] { return timeoutLines().filter("LoginCmd failed").size() == 1; }));

    server.setAnswerPace(Mode::Normal);
    QIfPtr<IfLoginCmd> first = login(server.port());
    ASSERT_TRUE(run(first.get()));

    // The server goes silent while the connection stands.
    server.setAnswerPace(Mode::Silent);
    QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(run(list.get()));
    // The command cannot fail before a full answer time-out has passed.
    EXPECT_GE(waited.elapsed(), kAnswerTimeoutMs);
    EXPECT_EQ(IfCmdBase::Failed, list->state());
    ASSERT_TRUE(waitUntil([&] { return timeoutLines().filter("GetFileList failed").size() == 1; }));
    // The connection is closed: what follows fails at once.
    ASSERT_TRUE(server.log().waitFor([](const Entries& e) { return countEvents(e, Event::Closed) == 2; }));
    QIfPtr<IfGetFile> late = create<IfGetFile>("GetFile");
    cmdRequest(late.get())->fileId = "alpha";
    EXPECT_FALSE(run(late.get()));

    // The next login builds the connection anew, and it serves again.
    server.setAnswerPace(Mode::Normal);
    QIfPtr<IfLoginCmd> again = login(server.port());
    ASSERT_TRUE(run(again.get()));
    QIfPtr<IfGetFileList> listAgain = create<IfGetFileList>("GetFileList");
    EXPECT_TRUE(run(listAgain.get()));
    // Three connections in all: the unanswered login, the first login and the one after the
    // time-out. Each time-out logged one line.
    EXPECT_EQ(3, countEvents(server.log().entries(), Event::Connected));
    EXPECT_EQ(2, timeoutLines().size());
}

// An answer whose bytes keep coming is never cut off, however long it takes
// as a whole.
TEST_F(SettingsFileManagerTimeout, AnAnswerStillArrivingIsNotCutOff)
{
    auto& server = startServer({}, {{"core/alpha", "first file"}});
    QIfPtr<IfLoginCmd> login = this->login(server.port());
    ASSERT_TRUE(run(login.get()));

    // Trickle mode sends the answer in pieces, one every 15 ms, far below 400 ms. The answer
    // time-out therefore runs from the last bytes received, not from when the command was sent.
    server.setAnswerPace(mgmtsim::MgmtAnswerPace::Mode::Trickle, std::chrono::milliseconds(15));
    QIfPtr<IfGetFileList> list = create<IfGetFileList>("GetFileList");
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(run(list.get()));
    // The whole answer takes more than twice the time-out, yet the command succeeds and no
    // time-out line is logged.
    EXPECT_GT(waited.elapsed(), 2 * kAnswerTimeoutMs);
    EXPECT_EQ((QStringList{"alpha"}), cmdResponse(list.get())->nameList);
    EXPECT_TRUE(timeoutLines().isEmpty());
}
