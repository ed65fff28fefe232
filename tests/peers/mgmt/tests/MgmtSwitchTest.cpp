// The switches a test flips while the simulated management server runs:
// later login answers, and the hostile or slow answers a client must survive.

#include "MgmtTestClient.h"

#include "MgmtServer.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using mgmtsim::MgmtLogEntry;
using mgmtsim::MgmtServer;
using Fault = mgmtsim::MgmtSwitches::GetFileFault;
using Event = MgmtLogEntry::Event;

namespace {

// Tests for the runtime switches of MgmtServer, driven through TestClient. The fixture builds a
// temporary store holding gui/layout and core/servers and starts a server that accepts the switch
// login as administrator. Each test flips switches on the running server, such as refusing logins,
// dropping admin rights, faulting one id's GetFile, adding an in-memory file, cutting the file
// list, or holding answers, and then checks result codes and bodies. Request bodies are built with
// Build and answers are read back with Parse. waitHeld and answersSent read the server's log so a
// test can sync with work the server has already done.
constexpr const char* kSwitchLogin = "operator";
constexpr const char* kSwitchPassword = "pw-Secr3t";

Bytes login()
{
    // The address and port are arbitrary. The login and password match the fixture's config, so
    // this login succeeds unless refusal is switched on.
    return Build().text("127.0.0.1").u32(7000).text(kSwitchLogin).text(kSwitchPassword);
}

Bytes getFile(const std::string& id)
{
    return Build().text(id);
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string textOf(const QByteArray& bytes)
{
    return bytes.toStdString();
}

QByteArray qbytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

Bytes saveFile(const std::string& id, const std::string& dir, const std::string& contents)
{
    // qCompress puts a 4-byte big-endian uncompressed length in front of the zlib stream. The
    // huge-block case below rewrites exactly that header.
    const QByteArray block = qCompress(QByteArray::fromStdString(contents));
    return Build().text(id).u32(uint32_t(contents.size())).i64(1).text(dir).byteArray(Bytes(block.begin(), block.end()));
}

// Every file below the folder, as relative paths.
std::set<std::string> filesBelow(const fs::path& folder)
{
    // The recursive iterator also yields directories, so comparing two snapshots catches a new
    // folder as well as a new file.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// These are parallel vectors: names come from the first section of the list, and sizes and dirs
// from the second. The second section can be shorter than the first.
struct FileList
{
    std::vector<std::string> names;
    std::vector<int32_t> sizes;
    std::vector<std::string> dirs;
};

FileList parseList(const Frame& answer)
{
    const Bytes body = answer.body();
    Parse p{body};
    FileList list;
    // Both loops stop early once Parse reports failure, so a truncated body leaves the vectors
    // short instead of looping on garbage counts.
    for (uint32_t n = p.u32(); n > 0 && p.ok; --n)
        list.names.push_back(p.text());
    for (uint32_t n = p.u32(); n > 0 && p.ok; --n) {
        list.sizes.push_back(int32_t(p.u32()));
        // Each entry's i64 is read only to move past it; no test checks it.
        p.i64();
        list.dirs.push_back(p.text());
    }
    // This catches trailing bytes, for example a count lower than the number of entries the server
    // sent.
    EXPECT_TRUE(p.atEnd());
    return list;
}

} // namespace

class MgmtSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kov-mgmt-switch-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, which is why it gets the string's writable
        // buffer. Each test therefore works in its own folder.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_temp = pattern;
        m_store = m_temp / "store";
        fs::create_directories(m_store / "gui");
        fs::create_directories(m_store / "core");
        // Layout is 17 bytes and servers is 10. The GetFile test expects these exact texts back.
        std::ofstream(m_store / "gui" / "layout") << "[layout]\ncells=4\n";
        std::ofstream(m_store / "core" / "servers") << "[servers]\n";

        mgmtsim::MgmtConfig config;
        config.folder = m_store.string();
        config.login = kSwitchLogin;
        config.password = kSwitchPassword;
        // Saves succeed by default; only setAdmin(false) or a refused login makes them answer 2.
        config.admin = true;
        m_server = std::make_unique<MgmtServer>(config);
        ASSERT_TRUE(m_server->start()) << m_server->errorText();
    }

    void TearDown() override
    {
        // The server is destroyed before its folder is removed. The error_code overload keeps
        // cleanup from throwing.
        m_server.reset();
        std::error_code ignored;
        fs::remove_all(m_temp, ignored);
    }

    std::unique_ptr<TestClient> loggedIn()
    {
        auto client = std::make_unique<TestClient>(m_server->port());
        // Id 0xA0 stays clear of the small ids the tests number from 1. EXPECT is used because
        // ASSERT cannot return from a function that yields a value.
        const auto answer = client->call(requestId(0xA0), kIdLoginCmd, login());
        EXPECT_TRUE(answer && answer->result() == 1);
        return client;
    }

    // True once the server has logged `count` commands whose answers it holds.
    bool waitHeld(size_t count)
    {
        // The predicate is re-run against the log and needs exactly `count` held kind-2 frames,
        // not at least that many.
        return m_server->log().waitFor([count](const std::vector<MgmtLogEntry>& log) {
            return size_t(std::count_if(log.begin(), log.end(), [](const MgmtLogEntry& e) {
                       return e.isFrame(Event::Received, 2) && e.note.find("held until released") != std::string::npos;
                   })) == count;
        });
    }

    size_t answersSent()
    {
        const auto log = m_server->log().entries();
        // This counts kind-3 frames sent in one snapshot of the log.
        return size_t(std::count_if(log.begin(), log.end(), [](const MgmtLogEntry& e) { return e.isFrame(Event::Sent, 3); }));
    }

    fs::path m_temp;
    fs::path m_store;
    std::unique_ptr<MgmtServer> m_server;
};

// A test refuses a login and accepts the retry, or answers a later login as
// no administrator, who then cannot save.
TEST_F(MgmtSwitchTest, LaterLoginsFollowTheLoginAndAdminSwitches)
{
    struct Step
    {
        const char* name;
        bool refuse;
        bool admin;
        int32_t loginResult;
        Bytes loginBody;
        int32_t saveResult;
    };
    // The login body byte follows the admin switch: 1 means admin and 0 means not. A refused login
    // carries '2', and the save after it is refused too.
    const Step steps[] = {
        {"accepted as admin", false, true, 1, {1}, 1},
        {"refused", true, true, 2, {'2'}, 2},
        {"accepted again, not admin", false, false, 1, {0}, 2},
        {"admin again", false, true, 1, {1}, 1},
    };
    TestClient same(m_server->port());
    // Two calls per client, two clients and four steps use ids 1 to 16, which fits in uint8_t.
    uint8_t n = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m_server->setRefuseLogin(step.refuse);
        m_server->setAdmin(step.admin);
        // The switches hold for a new connection and for a later login on an open one.
        TestClient fresh(m_server->port());
        // `same` keeps one connection across all steps, so it checks that a later login on an open
        // connection picks up the new switches.
        for (TestClient* client : {&fresh, &same}) {
            const auto answer = client->call(requestId(n++), kIdLoginCmd, login());
            ASSERT_TRUE(answer);
            EXPECT_EQ(step.loginResult, answer->result());
            EXPECT_EQ(step.loginBody, answer->body());
            const auto saved = client->call(requestId(n++), kIdSaveFile, saveFile("layout", "gui", step.name));
            ASSERT_TRUE(saved);
            EXPECT_EQ(step.saveResult, saved->result());
        }
    }
}

TEST_F(MgmtSwitchTest, GetFileOfAnIdFailsOrClaimsAHugeBlock)
{
    auto client = loggedIn();
    struct Case
    {
        const char* name;
        std::string faulty;
        Fault fault;
        std::string id;
        int32_t result;
        bool hugeHeader;
    };
    // The fault is tied to one id. Failing "layout" still serves "servers", failing a missing id
    // still gives 2, and Fault::None on the same id serves it normally again.
    const Case cases[] = {
        {"failing id", "layout", Fault::Fail, "layout", 2, false},
        {"another id still served", "layout", Fault::Fail, "servers", 1, false},
        {"failing a missing id", "nothing", Fault::Fail, "nothing", 2, false},
        {"huge block", "layout", Fault::HugeBlock, "layout", 1, true},
        {"switched off again", "layout", Fault::None, "layout", 1, false},
    };
    uint8_t n = 1;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_server->setGetFileFault(test.faulty, test.fault);
        const auto answer = client->call(requestId(n), kIdGetFile, getFile(test.id));
        ASSERT_TRUE(answer);
        EXPECT_EQ(requestId(n++), answer->requestId());
        EXPECT_EQ(test.result, answer->result());
        if (test.result != 1) {
            EXPECT_EQ(Bytes{'2'}, answer->body());
            continue;
        }
        const Bytes body = answer->body();
        Parse p{body};
        // The directory text is skipped; only the block is checked.
        p.text();
        Bytes block = p.byteArray();
        ASSERT_TRUE(p.atEnd());
        ASSERT_GE(block.size(), 4u);
        const std::string expected = test.id == "layout" ? "[layout]\ncells=4\n" : "[servers]\n";
        if (test.hugeHeader) {
            // The header claims 0x7FFFFFFF bytes, the largest int32.
            EXPECT_EQ((Bytes{0x7F, 0xFF, 0xFF, 0xFF}), Bytes(block.begin(), block.begin() + 4));
            // Behind the lying header lies the file's true stream.
            block[0] = block[1] = block[2] = 0;
            // For layout the true header becomes 00 00 00 11, that is 17. Setting only the low
            // byte works because both files are shorter than 256 bytes.
            block[3] = uint8_t(expected.size());
        }
        EXPECT_EQ(expected, textOf(qUncompress(qbytes(block))));
    }
}

// An id no store may hold is listed and served from memory; saving or
// deleting it is refused, and nothing is written inside or outside the store.
TEST_F(MgmtSwitchTest, ExtraFileIsListedAndServedButNeverStored)
{
    // The snapshot covers the whole temp folder, so it includes anything written next to the
    // store, such as a path escaping through "..".
    const std::set<std::string> before = filesBelow(m_temp);
    m_server->addExtraFile({"../evil", "gui", bytesOf("evil bytes"), 1700000000123});
    auto client = loggedIn();

    const auto list = client->call(requestId(1), kIdGetFileList);
    ASSERT_TRUE(list);
    const FileList files = parseList(*list);
    // The extra file is listed after the two stored files.
    EXPECT_EQ((std::vector<std::string>{"layout", "servers", "../evil"}), files.names);
    ASSERT_EQ(3u, files.sizes.size());
    // The ten bytes of "evil bytes" are listed even though nothing on disk backs them.
    EXPECT_EQ(10, files.sizes[2]);
    EXPECT_EQ("gui", files.dirs[2]);

    const auto file = client->call(requestId(2), kIdGetFile, getFile("../evil"));
    ASSERT_TRUE(file);
    ASSERT_EQ(1, file->result());
    const Bytes body = file->body();
    Parse p{body};
    EXPECT_EQ("gui", p.text());
    EXPECT_EQ("evil bytes", textOf(qUncompress(qbytes(p.byteArray()))));

    const auto saved = client->call(requestId(3), kIdSaveFile, saveFile("../evil", "gui", "more"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(2, saved->result());
    // A size of 0xFFFFFFFF, an i64 of -1, an empty dir and an empty block make up the delete form
    // of kIdSaveFile.
    const auto deleted = client->call(requestId(4), kIdSaveFile, Build().text("../evil").u32(uint32_t(-1)).i64(-1).text("").u32(0));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(2, deleted->result());
    EXPECT_EQ(before, filesBelow(m_temp));
}

TEST_F(MgmtSwitchTest, FileListCanLackTheInfoOfItsLastFile)
{
    auto client = loggedIn();
    m_server->setDropLastFileInfo(true);
    const auto cut = client->call(requestId(1), kIdGetFileList);
    ASSERT_TRUE(cut);
    const FileList short_ = parseList(*cut);
    EXPECT_EQ((std::vector<std::string>{"layout", "servers"}), short_.names);
    // Both names are still listed, but the second section carries info only for layout.
    EXPECT_EQ(std::vector<std::string>{"gui"}, short_.dirs) << "the first file keeps its info";

    m_server->setDropLastFileInfo(false);
    const auto whole = client->call(requestId(2), kIdGetFileList);
    ASSERT_TRUE(whole);
    // With the switch off, both dirs come back in name order.
    EXPECT_EQ((std::vector<std::string>{"gui", "core"}), parseList(*whole).dirs);
}

// Held answers go out on release in the order the commands came, on every
// connection; logins are answered at once; a command the client gave up is
// never answered; after the release the server answers at once again.
TEST_F(MgmtSwitchTest, HeldAnswersWaitForTheReleaseAndKeepTheirOrder)
{
    auto first = loggedIn();
    m_server->holdAnswers();
    // This login happens after holdAnswers, yet it is still answered at once.
    auto second = loggedIn();

    first->command(requestId(1), kIdGetFileList);
    first->command(requestId(2), kIdGetFile, getFile("layout"));
    first->command(requestId(3), kIdSaveFile, saveFile("fresh", "gui", "new"));
    first->command(requestId(4), kIdGetFile, getFile("servers"));
    // This frame gives up request 4 after it was sent. The wait below confirms the server has read
    // it before counting answers.
    first->send(3, Build().raw(requestId(4)).u32(3));
    second->command(requestId(5), kIdGetFile, getFile("nothing"));
    // Five commands are held: ids 1 to 4 on the first connection and 5 on the second.
    ASSERT_TRUE(waitHeld(5));
    ASSERT_TRUE(m_server->log().waitFor([](const std::vector<MgmtLogEntry>& log) {
        return std::any_of(log.begin(), log.end(), [](const MgmtLogEntry& e) { return e.isFrame(Event::Received, 3); });
    }));
    EXPECT_EQ(2u, answersSent()) << "only the two logins were answered";
    // Holding delays only the answer; the save has already written gui/fresh.
    EXPECT_TRUE(fs::exists(m_store / "gui" / "fresh")) << "a held save has acted";

    m_server->releaseAnswers();
    // The answers come in command order, and request 4 is absent. The save of "fresh" answers 1
    // because the server is still admin.
    const std::pair<uint8_t, int32_t> expected[] = {{1, 1}, {2, 1}, {3, 1}};
    for (const auto& [id, result] : expected) {
        const auto answer = first->read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(requestId(id), answer->requestId());
        EXPECT_EQ(result, answer->result());
    }
    const auto other = second->read();
    ASSERT_TRUE(other);
    EXPECT_EQ(requestId(5), other->requestId());
    // "nothing" is not in the store, so its GetFile answers 2.
    EXPECT_EQ(2, other->result());

    const auto now = first->call(requestId(6), kIdGetFileList);
    ASSERT_TRUE(now);
    // If an answer to request 4 had been sent, it would be read here ahead of request 6's answer,
    // and this check would fail.
    EXPECT_EQ(requestId(6), now->requestId()) << "the given-up command 4 stays unanswered";
}
