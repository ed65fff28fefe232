/*
 * Drives the simulated management server end to end: each fixture test starts a MgmtServer on a
 * fresh temporary folder, talks to it over a socket through TestClient, and checks the answer
 * frames, the files on disk and the server's frame log. SetUp seeds the store with two listed
 * files, one hidden file, and a file beside the store that no refusal may touch; TearDown destroys
 * the server before removing the folder. Helpers build the bodies the commands take and pack or
 * unpack file contents in Qt's qCompress format. The last test runs the standalone program and
 * stops it with each signal.
 */
#include "MgmtTestClient.h"

#include "MgmtClassId.h"
#include "MgmtServer.h"
#include "MgmtText.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;
using mgmtsim::MgmtConfig;
using mgmtsim::MgmtLogEntry;
using mgmtsim::MgmtServer;
using Event = MgmtLogEntry::Event;

// Passed to posix_spawn so the spawned program gets this process's environment.
extern char** environ;

namespace {

constexpr const char* kLogin = "operator";
constexpr const char* kPassword = "pw-Secr3t";
// Milliseconds since 1970; writeFile stamps it on the layout file, and its nonzero millisecond
// part checks that listed dates keep millisecond precision.
constexpr int64_t kLayoutDate = 1700000000123;
// The single-byte body every refused command carries in these tests.
const Bytes kFailedBody{'2'};

Bytes loginRequest(const std::string& login, const std::string& password)
{
    // Field order of a login body: address text, port as u32, login text, password text.
    return Build().text("127.0.0.1").u32(7000).text(login).text(password);
}

Bytes fileIdRequest(const std::string& id)
{
    return Build().text(id);
}

Bytes saveRequest(const std::string& id, int32_t size, int64_t date, const std::string& dir, const Bytes& contents)
{
    // The size goes out as u32, so -1 travels as 0xFFFFFFFF, the value a deletion uses.
    return Build().text(id).u32(uint32_t(size)).i64(date).text(dir).byteArray(contents);
}

Bytes qtCompress(const std::string& text)
{
    // qCompress puts the uncompressed length in a 4-byte big-endian header before the zlib data,
    // the block form the server reads and writes.
    const QByteArray block = qCompress(QByteArray::fromStdString(text));
    return Bytes(block.begin(), block.end());
}

std::string qtUncompress(const Bytes& block)
{
    return qUncompress(QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size()))).toStdString();
}

void writeFile(const fs::path& path, const std::string& contents, int64_t date = 0)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    // Date 0 leaves the times the write gave; otherwise access and modification times are both
    // set, 1700000000123 splitting into 1700000000 s and 123000000 ns.
    if (date) {
        timespec times[2];
        times[0].tv_sec = time_t(date / 1000);
        times[0].tv_nsec = long(date % 1000) * 1000000;
        times[1] = times[0];
        ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int64_t modificationTime(const fs::path& path)
{
    struct stat info{};
    stat(path.c_str(), &info);
    // The inverse of writeFile's split, dropping nanoseconds below a millisecond, so a date set by
    // writeFile or by a save reads back exactly.
    return int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

std::string hex(const RequestId& id)
{
    // Renders each byte as two lowercase hex digits, the form the log uses for request ids.
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : id)
        text += {digits[b >> 4], digits[b & 15]};
    return text;
}

} // namespace

class MgmtServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the path of the new directory.
        std::string pattern = (fs::temp_directory_path() / "kov-mgmt-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_temp = pattern;
        m_store = m_temp / "store";
        // 17 bytes with a set date; the list test expects both.
        writeFile(m_store / "gui" / "layout", "[layout]\ncells=4\n", kLayoutDate);
        // 10 bytes with whatever time the write gave; the list test reads it back from disk.
        writeFile(m_store / "core" / "servers", "[servers]\n");
        // A dot file, which the server neither lists nor serves.
        writeFile(m_store / "gui" / ".hidden", "not listed");
        // Lies beside the store, not in it; refusal tests check it never changes.
        writeFile(m_temp / "secret", "outside the store");
    }

    void TearDown() override
    {
        // The server goes first so no connection is still using the folder while it is removed.
        m_server.reset();
        std::error_code ignored;
        fs::remove_all(m_temp, ignored);
    }

    MgmtConfig config() const
    {
        MgmtConfig c;
        c.folder = m_store.string();
        c.login = kLogin;
        c.password = kPassword;
        c.admin = true;
        return c;
    }

    MgmtServer& start(const MgmtConfig& c)
    {
        // Replaces any earlier server, so a test that loops over cases gets a fresh server with
        // each case's configuration.
        m_server = std::make_unique<MgmtServer>(c);
        EXPECT_TRUE(m_server->start()) << m_server->errorText();
        return *m_server;
    }

    // A connection of a client that logged in (or failed to, when the
    // server is set up to refuse).
    std::unique_ptr<TestClient> loggedIn()
    {
        auto client = std::make_unique<TestClient>(m_server->port());
        // Request id 0xA0 keeps the login apart from the small ids the tests use afterwards; the
        // log test looks for it.
        const auto answer = client->call(requestId(0xA0), kIdLoginCmd, loginRequest(kLogin, kPassword));
        EXPECT_TRUE(answer && answer->type == 3);
        return client;
    }

    fs::path m_temp;
    fs::path m_store;
    std::unique_ptr<MgmtServer> m_server;
};

TEST_F(MgmtServerTest, ClassIdsAreTheGuidsInMemoryLayout)
{
    // The test client's class id bytes must equal the server's, byte for byte.
    EXPECT_EQ(kIdLoginCmd, Bytes(mgmtsim::kLoginCmd.bytes.begin(), mgmtsim::kLoginCmd.bytes.end()));
    EXPECT_EQ(kIdGetFileList, Bytes(mgmtsim::kGetFileList.bytes.begin(), mgmtsim::kGetFileList.bytes.end()));
    EXPECT_EQ(kIdGetFile, Bytes(mgmtsim::kGetFile.bytes.begin(), mgmtsim::kGetFile.bytes.end()));
    EXPECT_EQ(kIdSaveFile, Bytes(mgmtsim::kSaveFile.bytes.begin(), mgmtsim::kSaveFile.bytes.end()));
    EXPECT_EQ(kIdCloseConnectionMsg,
              Bytes(mgmtsim::kCloseConnectionMsg.bytes.begin(), mgmtsim::kCloseConnectionMsg.bytes.end()));
    EXPECT_EQ("{BA640D3C-0313-4933-B289-5B6B64E2915F}", mgmtsim::kLoginCmd.text());
}

// File names travel as UTF-16 and live on disk as UTF-8; malformed text on
// either side is refused, never guessed at.
TEST(MgmtText, ConvertsBetweenUtf16AndUtf8Strictly)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    // One case for each UTF-8 length, one to four bytes, the last also a surrogate pair in UTF-16.
    const Case valid[] = {
        {u"", ""},
        {u"layout", "layout"},
        {u"l\u00e4yout", "l\xc3\xa4yout"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
    };
    for (const auto& test : valid) {
        std::string utf8;
        std::u16string utf16;
        EXPECT_TRUE(mgmtsim::MgmtText::toUtf8(test.utf16, &utf8));
        EXPECT_EQ(test.utf8, utf8);
        EXPECT_TRUE(mgmtsim::MgmtText::toUtf16(test.utf8, &utf16));
        EXPECT_TRUE(test.utf16 == utf16);
    }
    std::string utf8;
    // A lone high surrogate, a lone low one, and a high one followed by a plain letter.
    for (const std::u16string& bad : {std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)),
                                      std::u16string{char16_t(0xD800), u'a'}})
        EXPECT_FALSE(mgmtsim::MgmtText::toUtf8(bad, &utf8));
    std::u16string utf16;
    // Truncated, followed by a non-continuation byte, overlong, ED A0 80 decoding to the surrogate
    // 0xD800, F4 90 80 80 decoding to 0x110000, and a byte no lead can be.
    for (const char* bad : {"\xc3", "\xc3(", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"})
        EXPECT_FALSE(mgmtsim::MgmtText::toUtf16(bad, &utf16)) << bad;
}

// The login of address "abc", port 5000, login "u" and an empty password,
// byte for byte, and the server's answer to it.
TEST_F(MgmtServerTest, LoginFrameAndAnswerByteForByte)
{
    MgmtConfig c = config();
    c.login = "u";
    c.password = "";
    start(c);
    TestClient client(m_server->port());
    // Each text is a u32 count of UTF-16 units, then the units little-endian: 3 and "abc", then
    // 0x1388 = 5000, then 1 and "u", then 0 for the empty password.
    const Bytes request{3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0x88, 0x13, 0, 0, 1, 0, 0, 0, 'u', 0, 0, 0, 0, 0};
    ASSERT_EQ(24u, request.size());
    // Type 2 and payload length 60: 16 bytes of request id, 16 of class id and a u32 zero before
    // the 24-byte body.
    Bytes frame{2, 0, 0, 0, 36 + 24, 0, 0, 0};
    frame.insert(frame.end(), 16, 0x11);
    frame.insert(frame.end(), kIdLoginCmd.begin(), kIdLoginCmd.end());
    frame.insert(frame.end(), {0, 0, 0, 0});
    frame.insert(frame.end(), request.begin(), request.end());
    client.sendRaw(frame);

    const auto answer = client.read();
    ASSERT_TRUE(answer);
    // The answer echoes the request id, then result 1 as a little-endian i32, then one body byte 1
    // for an administrator.
    Bytes expected(16, 0x11);
    expected.insert(expected.end(), {1, 0, 0, 0, 1});
    EXPECT_EQ(3u, answer->type);
    EXPECT_EQ(expected, answer->payload);
}

TEST_F(MgmtServerTest, LoginIsAcceptedWithTheAdminFlagOrRefused)
{
    struct Case
    {
        const char* name;
        bool admin;
        bool refuse;
        std::string login;
        std::string password;
        int32_t result;
        Bytes body;
    };
    // The wrong login and wrong password differ from the right ones only in letter case, so these
    // cases show the comparison is case-sensitive.
    const Case cases[] = {
        {"admin", true, false, kLogin, kPassword, 1, {1}},
        {"not admin", false, false, kLogin, kPassword, 1, {0}},
        {"wrong password", true, false, kLogin, "pw-secr3t", 2, kFailedBody},
        {"wrong login", true, false, "Operator", kPassword, 2, kFailedBody},
        {"refusing server", true, true, kLogin, kPassword, 2, kFailedBody},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        MgmtConfig c = config();
        c.admin = test.admin;
        c.refuseLogin = test.refuse;
        // start replaces the server with each case, so every case sees its own configuration.
        start(c);
        TestClient client(m_server->port());
        const auto answer = client.call(requestId(1), kIdLoginCmd, loginRequest(test.login, test.password));
        ASSERT_TRUE(answer);
        EXPECT_EQ(3u, answer->type);
        EXPECT_EQ(requestId(1), answer->requestId());
        EXPECT_EQ(test.result, answer->result());
        EXPECT_EQ(test.body, answer->body());

        // Files are served to an accepted login only.
        const auto list = client.call(requestId(2), kIdGetFileList);
        ASSERT_TRUE(list);
        EXPECT_EQ(test.result, list->result());
    }
}

TEST_F(MgmtServerTest, ListsAndSendsTheFilesOfItsFolder)
{
    start(config());
    auto client = loggedIn();

    const auto list = client->call(requestId(1), kIdGetFileList);
    ASSERT_TRUE(list);
    ASSERT_EQ(1, list->result());
    const Bytes body = list->body();
    Parse p{body};
    // Body layout: a count and the file ids, then a count and one record per file of size, date
    // and folder, in the same order; the hidden file makes neither count.
    ASSERT_EQ(2u, p.u32());
    EXPECT_EQ("layout", p.text());
    EXPECT_EQ("servers", p.text());
    ASSERT_EQ(2u, p.u32());
    EXPECT_EQ(17u, p.u32());
    EXPECT_EQ(kLayoutDate, p.i64());
    EXPECT_EQ("gui", p.text());
    EXPECT_EQ(10u, p.u32());
    // The servers file got no set date, so the expected value is read from its file on disk.
    EXPECT_EQ(modificationTime(m_store / "core" / "servers"), p.i64());
    EXPECT_EQ("core", p.text());
    EXPECT_TRUE(p.atEnd());

    const auto file = client->call(requestId(2), kIdGetFile, fileIdRequest("layout"));
    ASSERT_TRUE(file);
    ASSERT_EQ(1, file->result());
    const Bytes fileBody = file->body();
    Parse f{fileBody};
    // A served file is its folder text, then its contents as a byte array holding a compressed
    // block.
    EXPECT_EQ("gui", f.text());
    EXPECT_EQ("[layout]\ncells=4\n", qtUncompress(f.byteArray()));
    EXPECT_TRUE(f.atEnd());
}

TEST_F(MgmtServerTest, StoresMovesAndDeletesFiles)
{
    start(config());
    auto client = loggedIn();
    const int64_t date = 1600000000456;

    // A new file lands in its folder with the given time and is listed so.
    auto answer = client->call(requestId(1), kIdSaveFile, saveRequest("shortcuts", 5, date, "gui", qtCompress("keys\n")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(1, answer->result());
    EXPECT_TRUE(answer->body().empty());
    EXPECT_EQ("keys\n", readFile(m_store / "gui" / "shortcuts"));
    EXPECT_EQ(date, modificationTime(m_store / "gui" / "shortcuts"));

    // A file id names one file: saving it under another folder moves it.
    answer = client->call(requestId(2), kIdSaveFile, saveRequest("layout", 0, date, "core", qtCompress("")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(1, answer->result());
    EXPECT_FALSE(fs::exists(m_store / "gui" / "layout"));
    // The moved file's contents are the empty save, not the old layout text.
    EXPECT_EQ("", readFile(m_store / "core" / "layout"));

    const auto file = client->call(requestId(3), kIdGetFile, fileIdRequest("layout"));
    ASSERT_TRUE(file);
    const Bytes fileBody = file->body();
    Parse f{fileBody};
    EXPECT_EQ("core", f.text());
    // An empty file comes back as a block of only the 4-byte length header, all zero.
    EXPECT_EQ((Bytes{0, 0, 0, 0}), f.byteArray()) << "empty contents in the compressed block form";

    // Size -1 and date -1 delete; a second deletion finds nothing.
    answer = client->call(requestId(4), kIdSaveFile, saveRequest("servers", -1, -1, "", {}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(1, answer->result());
    EXPECT_FALSE(fs::exists(m_store / "core" / "servers"));
    answer = client->call(requestId(5), kIdSaveFile, saveRequest("servers", -1, -1, "", {}));
    ASSERT_TRUE(answer);
    // Nothing is left to delete, so the second deletion is refused.
    EXPECT_EQ(2, answer->result());
}

// Every refusal answers result 2 with the body "2" and changes nothing,
// inside the folder or outside it.
TEST_F(MgmtServerTest, RefusesNamesOutsideItsFolderAndBrokenRequests)
{
    start(config());
    auto client = loggedIn();
    struct Case
    {
        const char* name;
        const Bytes& classId;
        Bytes request;
    };
    // The broken bodies: "short string" claims 9 units but 8 bytes follow, "length lies" has a
    // block header claiming 3 bytes before only two bytes, "plain contents" is not a compressed
    // block, and a file list takes no body at all.
    const Case cases[] = {
        {"missing file", kIdGetFile, fileIdRequest("nothing")},
        {"parent path", kIdGetFile, fileIdRequest("../secret")},
        {"dot dot", kIdGetFile, fileIdRequest("..")},
        {"sub path", kIdGetFile, fileIdRequest("gui/layout")},
        {"absolute path", kIdGetFile, fileIdRequest((m_temp / "secret").string())},
        {"hidden file", kIdGetFile, fileIdRequest(".hidden")},
        {"empty id", kIdGetFile, fileIdRequest("")},
        {"trailing byte", kIdGetFile, Build().text("layout").u8(0)},
        {"short string", kIdGetFile, Build().u32(9).text("ab")},
        {"save outside by id", kIdSaveFile, saveRequest("../secret", 1, 1, "gui", qtCompress("x"))},
        {"save outside by dir", kIdSaveFile, saveRequest("escaped", 1, 1, "..", qtCompress("x"))},
        {"save into a sub path", kIdSaveFile, saveRequest("escaped", 1, 1, "gui/../..", qtCompress("x"))},
        {"plain contents", kIdSaveFile, saveRequest("layout", 1, 1, "gui", Build().text("x"))},
        {"empty contents", kIdSaveFile, saveRequest("layout", 0, 1, "gui", {})},
        {"length lies", kIdSaveFile, saveRequest("layout", 3, 1, "gui", Bytes{0, 0, 0, 3, 1, 2})},
        {"delete outside", kIdSaveFile, saveRequest("../secret", -1, -1, "", {})},
        {"list with a body", kIdGetFileList, Bytes{0}},
    };
    // Each case gets the next request id, so every answer is matched to its own command.
    uint8_t n = 1;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto answer = client->call(requestId(n), test.classId, test.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(requestId(n++), answer->requestId());
        EXPECT_EQ(2, answer->result());
        EXPECT_EQ(kFailedBody, answer->body());
    }
    // After all the refusals, the file outside, the layout file and both escape targets are as
    // SetUp left them.
    EXPECT_EQ("outside the store", readFile(m_temp / "secret"));
    EXPECT_EQ("[layout]\ncells=4\n", readFile(m_store / "gui" / "layout"));
    EXPECT_FALSE(fs::exists(m_temp / "escaped"));
    EXPECT_FALSE(fs::exists(m_store / "escaped"));
}

TEST_F(MgmtServerTest, OnlyAnAdministratorSaves)
{
    MgmtConfig c = config();
    c.admin = false;
    start(c);
    auto client = loggedIn();
    const auto answer = client->call(requestId(1), kIdSaveFile, saveRequest("layout", 1, 1, "gui", qtCompress("x")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(2, answer->result());
    // The refused save leaves the layout file as SetUp wrote it.
    EXPECT_EQ("[layout]\ncells=4\n", readFile(m_store / "gui" / "layout"));
}

TEST_F(MgmtServerTest, HeldAnswersGoOutNewestFirst)
{
    MgmtConfig c = config();
    // The server holds the first three answers; the expected pairs below give request id and
    // result, the missing file being the one failure.
    c.holdAnswers = 3;
    start(c);
    auto client = loggedIn();

    client->command(requestId(1), kIdGetFile, fileIdRequest("layout"));
    client->command(requestId(2), kIdGetFileList);
    client->command(requestId(3), kIdGetFile, fileIdRequest("nothing"));
    const std::pair<uint8_t, int32_t> expected[] = {{3, 2}, {2, 1}, {1, 1}};
    for (const auto& [id, result] : expected) {
        const auto answer = client->read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(requestId(id), answer->requestId());
        EXPECT_EQ(result, answer->result());
    }
}

// A server that went silent or crawls, switched while a connection stands.
TEST_F(MgmtServerTest, AnswersAreWithheldWhileSilentAndTrickleOneByteAtATime)
{
    using Mode = mgmtsim::MgmtAnswerPace::Mode;
    using namespace std::chrono_literals;
    start(config());
    auto client = loggedIn();

    // Silent mode keeps the answer back; the log still records it as a Withheld type 3 frame.
    m_server->setAnswerPace(Mode::Silent);
    client->command(requestId(1), kIdGetFileList);
    EXPECT_FALSE(client->read(300ms));
    // The hex form of requestId(1) as the log writes it, built by hand for the comparison.
    std::string withheldId;
    for (int i = 0; i < 16; ++i)
        withheldId += "01";
    // The wait ends once the log holds the withheld answer for that id.
    EXPECT_TRUE(m_server->log().waitFor([&withheldId](const std::vector<MgmtLogEntry>& entries) {
        return std::any_of(entries.begin(), entries.end(), [&withheldId](const MgmtLogEntry& e) {
            return e.isFrame(Event::Withheld, 3) && e.requestId == withheldId;
        });
    }));

    // Each byte waits its interval: the whole frame takes that many.
    const auto interval = 4ms;
    m_server->setAnswerPace(Mode::Trickle, interval);
    const auto before = std::chrono::steady_clock::now();
    const auto slow = client->call(requestId(2), kIdGetFileList);
    const auto took = std::chrono::steady_clock::now() - before;
    ASSERT_TRUE(slow);
    EXPECT_EQ(requestId(2), slow->requestId());
    EXPECT_EQ(1, slow->result());
    // Each of the 8 header bytes and every payload byte waits one interval, so a 100-byte payload
    // at 4 ms takes at least 432 ms.
    EXPECT_GE(took, interval * (8 + slow->payload.size()));

    m_server->setAnswerPace(Mode::Normal);
    const auto fast = client->call(requestId(3), kIdGetFileList);
    ASSERT_TRUE(fast);
    // The same list under normal pace has the same size, so only the pace changed.
    EXPECT_EQ(slow->payload.size(), fast->payload.size());
}

// The client gives up on a command (result 3) while its answer is held: the
// answer never goes out; then the client closes and so does the server.
TEST_F(MgmtServerTest, GivenUpCommandIsNeverAnsweredAndCloseEndsTheConnection)
{
    MgmtConfig c = config();
    c.holdAnswers = 2;
    start(c);
    auto client = loggedIn();

    client->command(requestId(1), kIdGetFile, fileIdRequest("layout"));
    // A type 3 frame from the client with the request id and result 3 gives up on command 1 while
    // its answer is held.
    client->send(3, Build().raw(requestId(1)).u32(3));
    client->command(requestId(2), kIdGetFileList);
    client->command(requestId(3), kIdGetFileList);
    for (uint8_t id : {3, 2}) {
        const auto answer = client->read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(requestId(id), answer->requestId());
    }
    // The answer to command 3 has already gone out, so this give-up finds nothing pending; the log
    // notes that below.
    client->send(3, Build().raw(requestId(3)).u32(3));
    client->close();

    // The server closes asynchronously, so the test waits for the Closed entry before reading the
    // log.
    ASSERT_TRUE(m_server->log().waitFor([](const std::vector<MgmtLogEntry>& log) {
        return std::any_of(log.begin(), log.end(), [](const MgmtLogEntry& e) { return e.event == Event::Closed; });
    }));
    const auto log = m_server->log().entries();
    const auto sentTo1 = std::count_if(log.begin(), log.end(), [](const MgmtLogEntry& e) {
        return e.isFrame(Event::Sent, 3) && e.requestId == hex(requestId(1));
    });
    EXPECT_EQ(0, sentTo1);
    // The first type 3 frame received is the give-up, logged under the command it gave up on.
    const auto cancel = std::find_if(log.begin(), log.end(), [](const MgmtLogEntry& e) { return e.isFrame(Event::Received, 3); });
    ASSERT_NE(log.end(), cancel);
    EXPECT_EQ("GetFile", cancel->command);
    EXPECT_EQ(3, cancel->result);
    const auto late = std::find_if(cancel + 1, log.end(), [](const MgmtLogEntry& e) { return e.isFrame(Event::Received, 3); });
    ASSERT_NE(log.end(), late);
    EXPECT_EQ("not pending, ignored", late->note);
    EXPECT_EQ("the client closed the connection", log.back().note);
}

TEST_F(MgmtServerTest, CloseConnectionMessageClosesTheConnection)
{
    start(config());
    auto client = loggedIn();
    // A type 1 message frame: the class id and a u32 zero, with no request id.
    client->send(1, Build().raw(kIdCloseConnectionMsg).u32(0));
    EXPECT_TRUE(client->waitClosed());
    ASSERT_TRUE(m_server->log().waitFor([](const std::vector<MgmtLogEntry>& log) {
        return !log.empty() && log.back().event == Event::Closed && log.back().note == "CloseConnectionMsg";
    }));
}

TEST_F(MgmtServerTest, SendsOneCommandOfItsOwnAfterTheLogin)
{
    MgmtConfig c = config();
    c.commandAfterLogin = true;
    start(c);
    auto client = loggedIn();

    const auto own = client->read();
    ASSERT_TRUE(own);
    EXPECT_EQ(2u, own->type);
    // The own command is 36 bytes: request id, class id and a zero-length name, with no body.
    ASSERT_EQ(36u, own->payload.size());
    EXPECT_EQ(kIdGetFileList, Bytes(own->payload.begin() + 16, own->payload.begin() + 32));
    // The high nibble of byte 6 is the UUID version field.
    EXPECT_EQ(0x40, own->payload[6] & 0xF0) << "a version 4 UUID as request id";
    EXPECT_EQ(0u, (Parse{own->payload, 32}.u32())) << "empty object name";

    // The client refuses it as an unknown type would be; the server takes
    // the answer, and a second login brings no second command.
    client->send(3, Build().raw(own->requestId()).u32(2).u8('2'));
    // After the second login the next frames read are the answers to 2 and 3, which shows no
    // second own command came between them.
    const auto again = client->call(requestId(2), kIdLoginCmd, loginRequest(kLogin, kPassword));
    ASSERT_TRUE(again);
    EXPECT_EQ(requestId(2), again->requestId());
    const auto list = client->call(requestId(3), kIdGetFileList);
    ASSERT_TRUE(list);
    EXPECT_EQ(requestId(3), list->requestId());

    const auto log = m_server->log().entries();
    const auto answer = std::find_if(log.begin(), log.end(), [](const MgmtLogEntry& e) { return e.isFrame(Event::Received, 3); });
    ASSERT_NE(log.end(), answer);
    EXPECT_EQ("GetFileList", answer->command);
    EXPECT_EQ(2, answer->result);
    EXPECT_EQ("answer to our own command", answer->note);
}

// Frames the server cannot use: some are answered with a failure, some are
// dropped (the next command is then the next one answered), and a length
// beyond the limit ends the connection.
TEST_F(MgmtServerTest, BrokenFramesAreAnsweredDroppedOrEndTheConnection)
{
    enum Outcome { Failed, Dropped, Closed };
    struct Case
    {
        const char* name;
        uint32_t type;
        Bytes payload;
        Outcome outcome;
    };
    // "short command" is one byte under the 36 a command needs, "name past the end" claims a
    // 5-unit name before a single byte, and "short response" is one byte under the 16-byte id plus
    // 4-byte result of an answer.
    const Case cases[] = {
        {"unknown command", 2, commandPayload(requestId(9), Bytes(16, 0x77), {}), Failed},
        {"message id as command", 2, commandPayload(requestId(9), kIdCloseConnectionMsg, {}), Failed},
        {"truncated login", 2, commandPayload(requestId(9), kIdLoginCmd, Build().text("host").u32(1)), Failed},
        {"short command", 2, Bytes(35, 0), Dropped},
        {"name past the end", 2, Build().raw(requestId(9)).raw(kIdGetFileList).u32(5).u8('x'), Dropped},
        {"unknown message", 1, Build().raw(kIdGetFileList).u32(0), Dropped},
        {"close with a body", 1, Build().raw(kIdCloseConnectionMsg).u32(0).u8(0), Dropped},
        {"short response", 3, Bytes(19, 0), Dropped},
        {"unknown type", 7, Bytes{1, 2, 3}, Dropped},
        {"empty frame", 2, {}, Dropped},
        {"oversized", 2, {}, Closed},
    };
    start(config());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TestClient client(m_server->port());
        if (test.outcome == Closed) {
            // Only a header is sent; its length 4194297 is past the server's limit, so the
            // connection closes without waiting for a payload.
            client.sendRaw(Build().u32(test.type).u32(4194297));
            EXPECT_TRUE(client.waitClosed());
            continue;
        }
        client.send(test.type, test.payload);
        // A probe after every broken frame: a failed frame's answer comes first, a dropped frame
        // leaves the probe's answer first.
        client.command(requestId(1), kIdGetFileList);
        const auto first = client.read();
        ASSERT_TRUE(first);
        if (test.outcome == Failed) {
            EXPECT_EQ(requestId(9), first->requestId());
            EXPECT_EQ(2, first->result());
            EXPECT_EQ(kFailedBody, first->body());
            const auto probe = client.read();
            ASSERT_TRUE(probe);
            EXPECT_EQ(requestId(1), probe->requestId());
        } else {
            EXPECT_EQ(requestId(1), first->requestId());
        }
    }
}

TEST_F(MgmtServerTest, LogsEveryFrameButNeverThePassword)
{
    start(config());
    auto client = loggedIn();
    ASSERT_TRUE(client->call(requestId(1), kIdGetFileList));
    // A response from the client for an id the server never sent is still logged as received, with
    // no command name.
    client->send(3, Build().raw(requestId(7)).u32(3));
    // A login with the wrong password "pw" is refused; the checks below make sure even this short
    // password never reaches the log.
    client->send(2, commandPayload(requestId(8), kIdLoginCmd, Build().text("h").u32(1).text(kLogin).u32(40).text("pw")));
    ASSERT_TRUE(client->read());

    // Eight entries: the connection, two command and answer pairs, the stray response and the
    // refused login with its answer.
    ASSERT_TRUE(m_server->log().waitFor([](const std::vector<MgmtLogEntry>& log) { return log.size() == 8; }));
    const auto log = m_server->log().entries();
    struct Expect
    {
        Event event;
        uint32_t type;
        const char* command;
        int32_t result;
    };
    const Expect expected[] = {
        {Event::Connected, 0, "", 0},        {Event::Received, 2, "LoginCmd", 0},
        {Event::Sent, 3, "LoginCmd", 1},     {Event::Received, 2, "GetFileList", 0},
        {Event::Sent, 3, "GetFileList", 1},  {Event::Received, 3, "", 3},
        {Event::Received, 2, "LoginCmd", 0}, {Event::Sent, 3, "LoginCmd", 2},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(log[i].text());
        EXPECT_EQ(1, log[i].connection);
        EXPECT_EQ(expected[i].event, log[i].event);
        EXPECT_EQ(expected[i].type, log[i].type);
        EXPECT_EQ(expected[i].command, log[i].command);
        EXPECT_EQ(expected[i].result, log[i].result);
    }
    EXPECT_EQ(hex(requestId(0xA0)), log[1].requestId);
    EXPECT_EQ("{BA640D3C-0313-4933-B289-5B6B64E2915F}", log[1].classId);
    EXPECT_EQ(hex(requestId(0xA0)), log[2].requestId);

    // The received login is kept with its password blanked, same length.
    Bytes masked = commandPayload(requestId(0xA0), kIdLoginCmd, loginRequest(kLogin, std::string(9, '*')));
    EXPECT_EQ(masked, log[1].payload);
    const std::string password = kPassword;
    for (const auto& entry : log) {
        EXPECT_EQ(std::string::npos, entry.text().find(password)) << entry.text();
        EXPECT_EQ(std::string::npos, entry.text().find("pw")) << entry.text();
        const std::string raw(entry.payload.begin(), entry.payload.end());
        // "p\0w" is "pw" in UTF-16 little-endian, the form a password takes in a raw payload.
        EXPECT_EQ(std::string::npos, raw.find(std::string("p\0w", 3))) << entry.text();
    }
}

// The program for the main job: it reports its port, serves, and ends with
// status 0 on either signal.
TEST_F(MgmtServerTest, ProgramServesAndStopsCleanlyOnSignals)
{
    // KOV_APP_DIR comes from the build and names the folder holding the program.
    const std::string program = std::string(KOV_APP_DIR) + "/kov-mgmt-sim";
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        int out[2];
        ASSERT_EQ(0, pipe(out));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes into the pipe; the parent closes its copy of the write
        // end so reading ends at end of file once the child exits.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string folder = m_store.string();
        std::vector<std::string> args{program, "0", folder, kLogin, kPassword, "1"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ));
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);

        std::string output;
        auto readUntil = [&](const std::string& text) {
            while (output.find(text) == std::string::npos) {
                pollfd fd{out[0], POLLIN, 0};
                // Waits at most 10 seconds for each piece of output before giving up.
                if (poll(&fd, 1, 10000) <= 0)
                    return false;
                char buffer[512];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n <= 0)
                    return false;
                output.append(buffer, size_t(n));
            }
            return true;
        };
        // The first line names the port, since argument 0 asks for any free port.
        ASSERT_TRUE(readUntil("\n")) << output;
        const std::string prefix = "kov-mgmt-sim listening on 127.0.0.1:";
        ASSERT_EQ(0u, output.find(prefix)) << output;
        const auto port = uint16_t(std::stoi(output.substr(prefix.size())));

        TestClient client(port);
        const auto answer = client.call(requestId(1), kIdLoginCmd, loginRequest(kLogin, kPassword));
        ASSERT_TRUE(answer);
        EXPECT_EQ((Bytes{1}), answer->body());
        // The program prints a line for the login answer carrying its request id and result.
        ASSERT_TRUE(readUntil("LoginCmd id " + hex(requestId(1)) + " result 1")) << output;

        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        char buffer[512];
        // Drains what the program printed before exiting, including the lines of the stop.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, size_t(n));
        close(out[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        // Stopping closes the open connection with the note "server stopped", which the program
        // prints.
        EXPECT_NE(std::string::npos, output.find("closed (server stopped)")) << output;
        EXPECT_EQ(std::string::npos, output.find(kPassword)) << output;
    }
}
