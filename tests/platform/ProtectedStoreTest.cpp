/*
 * Tests QProtectedStore. protect seals bytes into a blob, and unprotect opens a blob again, both
 * using a 32-byte key file that only protect creates, on first use. The fixture gives each test a
 * fresh mkdtemp folder and removes it on tear down. store() builds a new store on the same key
 * path at each call, so any sharing of the key shown here goes through the file. The tests check
 * the modes of what is created, concurrent first use, the refusal of altered blobs and unfit key
 * files with a reason, the default key path, and the blob layout, which is opened directly with
 * OpenSSL.
 */
#include "QProtectKeyFile.h"
#include "QProtectedStore.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// QFile::decodeName turns the native path bytes into a QString the way Qt itself does, so the
// store sees the same file that std::filesystem uses.
QString qpath(const fs::path& path)
{
    return QFile::decodeName(path.c_str());
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads every byte, including zero bytes. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // chmod runs after writing because the mode the stream creates the file with depends on the
    // umask. An ASSERT inside a void helper only leaves this helper.
    ASSERT_EQ(0, ::chmod(path.c_str(), mode));
}

mode_t modeOf(const fs::path& path)
{
    struct stat info{};
    // lstat reports a symbolic link itself rather than its target. Masking with 07777 keeps the
    // permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(0, ::lstat(path.c_str(), &info)) << path;
    return info.st_mode & 07777;
}

QByteArray randomBytes(int size, unsigned seed)
{
    // A fixed seed yields the same bytes on every run, so a failure repeats.
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(generator());
    return bytes;
}

// An environment variable set (or unset) for one scope.
class ScopedEnv
{
public:
    // Records whether the variable was set and its old value. A null value unsets the variable.
    // The name pointer is kept, so the caller's string must outlive this object.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the old value, or unsets the variable if it had none.
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

class ProtectedStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces XXXXXX in place, hence the writable buffer. The config/KOV folders are
        // not created here, so a test can see whether protect creates them.
        std::string pattern = (fs::temp_directory_path() / "kov-protect-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        m_temp = pattern;
        m_keyFolder = m_temp / "config" / "KOV";
        m_keyPath = m_keyFolder / "protect.key";
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_temp, ignored);
    }

    QProtectedStore store() const { return QProtectedStore(qpath(m_keyPath)); }

    fs::path m_temp;
    fs::path m_keyFolder;
    fs::path m_keyPath;
};

TEST_F(ProtectedStoreTest, KeyFileIsMadeOnceOnFirstProtectWithPrivateModes)
{
    // Taking back needs a key and never makes one.
    QByteArray plain("left alone");
    QString error;
    // The blob has the expected header but there is no key file yet. unprotect must fail, empty
    // the output and create no folder.
    EXPECT_FALSE(store().unprotect(QByteArray("KOVP\x01", 5) + QByteArray(40, 'x'), &plain, &error));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_TRUE(error.contains("no key file")) << error.toStdString();
    EXPECT_FALSE(fs::exists(m_temp / "config"));

    QByteArray first;
    ASSERT_TRUE(store().protect("secret", &first, &error)) << error.toStdString();
    EXPECT_EQ(0700u, modeOf(m_temp / "config"));
    EXPECT_EQ(0700u, modeOf(m_keyFolder));
    EXPECT_EQ(0600u, modeOf(m_keyPath));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_keyPath)));
    const std::string key = readBytes(m_keyPath);
    EXPECT_EQ(32u, key.size());
    EXPECT_NE(std::string(32, '\0'), key);
    EXPECT_EQ(std::vector<fs::path>{m_keyPath},
              std::vector<fs::path>(fs::directory_iterator(m_keyFolder), fs::directory_iterator()))
        << "no temporary file is left behind";

    // Later calls use that key, from this store or a new one.
    struct stat before{};
    ASSERT_EQ(0, ::stat(m_keyPath.c_str(), &before));
    QByteArray second;
    ASSERT_TRUE(store().protect("other", &second));
    struct stat after{};
    ASSERT_EQ(0, ::stat(m_keyPath.c_str(), &after));
    // The same inode and the same bytes show the key file was neither rewritten nor replaced.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(key, readBytes(m_keyPath));
    ASSERT_TRUE(QProtectedStore(qpath(m_keyPath)).unprotect(first, &plain));
    EXPECT_EQ("secret", plain);
}

// The key folder is ours: found open to others when the key is made, it is
// closed to them.
TEST_F(ProtectedStoreTest, KeyFolderIsClosedToOthersWhenTheKeyIsMade)
{
    fs::create_directories(m_keyFolder);
    // The folder is created in advance with mode 0755 to show that protect narrows it to 0700.
    ASSERT_EQ(0, ::chmod(m_keyFolder.c_str(), 0755));
    QByteArray blob;
    QString error;
    ASSERT_TRUE(store().protect("secret", &blob, &error)) << error.toStdString();
    EXPECT_EQ(0700u, modeOf(m_keyFolder));
    EXPECT_EQ(0600u, modeOf(m_keyPath));
}

TEST_F(ProtectedStoreTest, CallersRacingToMakeTheKeyShareOneKey)
{
    constexpr int kRounds = 10;
    constexpr int kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const fs::path folder = m_temp / ("round" + std::to_string(round));
        const QProtectedStore racing(qpath(folder / "protect.key"));
        // A spin barrier: each thread counts itself in and waits for all eight, so the protect
        // calls start together and race to create the key. results holds char rather than bool
        // because std::vector<bool> packs bits, and writes from different threads would then touch
        // shared bytes.
        std::atomic<int> ready{0};
        std::vector<QByteArray> blobs(kThreads);
        std::vector<char> results(kThreads, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < kThreads) {
                }
                results[size_t(i)] = racing.protect(QByteArray::number(i), &blobs[size_t(i)]);
            });
        }
        for (auto& thread : threads)
            thread.join();

        // Exactly one file remains in the folder after the race, and every blob opens with this
        // store's key, so all the threads sealed under the same key.
        EXPECT_EQ(std::vector<fs::path>{folder / "protect.key"},
                  std::vector<fs::path>(fs::directory_iterator(folder), fs::directory_iterator()));
        EXPECT_EQ(0600u, modeOf(folder / "protect.key"));
        for (int i = 0; i < kThreads; ++i) {
            ASSERT_TRUE(results[size_t(i)]) << i;
            QByteArray plain;
            ASSERT_TRUE(racing.unprotect(blobs[size_t(i)], &plain)) << "blob " << i << " sealed under another key";
            EXPECT_EQ(QByteArray::number(i), plain);
        }
    }
}

// What protect seals comes back; anything else is refused for its own
// reason, with the output emptied.
TEST_F(ProtectedStoreTest, BlobsComeBackWholeAndAnythingElseIsRefused)
{
    // Covers empty input, ASCII, UTF-8 with non-ASCII characters, and 4096 random bytes. back
    // starts as "junk", so unprotect must replace it.
    const QByteArray plains[] = {QByteArray(), QByteArray("pw-Secr3t"), QString::fromUtf8("p\xc3\xa4sswort \xe2\x82\xac").toUtf8(),
                                 randomBytes(4096, 7)};
    for (const QByteArray& plain : plains) {
        QByteArray blob;
        QByteArray back("junk");
        ASSERT_TRUE(store().protect(plain, &blob));
        ASSERT_TRUE(store().unprotect(blob, &back));
        EXPECT_EQ(plain, back);
    }

    QByteArray blob;
    ASSERT_TRUE(store().protect("pw-Secr3t", &blob));
    QByteArray foreign;
    // Uses a second key file in another folder with the same plaintext, so only the key differs.
    ASSERT_TRUE(QProtectedStore(qpath(m_temp / "other" / "protect.key")).protect("pw-Secr3t", &foreign));

    // flipped toggles the low bit of one byte. withVersion overwrites byte 4, the byte after the
    // 4-byte magic.
    const auto flipped = [&](int index) {
        QByteArray changed = blob;
        changed[index] = char(changed[index] ^ 0x01);
        return changed;
    };
    const auto withVersion = [&](char version) {
        QByteArray changed = blob;
        changed[4] = version;
        return changed;
    };
    struct Case
    {
        const char* name;
        QByteArray blob;
        const char* reason;
    };
    // Layout: bytes 0–3 are the magic, byte 4 the version, bytes 5–16 the nonce, then the
    // ciphertext and a 16-byte tag. A 9-byte plaintext gives a 5 + 12 + 9 + 16 = 42 byte blob.
    // left(32) is below the 5 + 12 + 16 = 33 byte minimum, so it is "too short", while a 41-byte
    // cut reaches the tag check.
    const Case cases[] = {
        {"magic byte", flipped(0), "not a protected blob"},
        {"version byte", flipped(4), "unknown version"},
        {"version 2", withVersion(2), "unknown version"},
        {"version 0", withVersion(0), "unknown version"},
        {"nonce byte", flipped(5), "changed"},
        {"ciphertext byte", flipped(17), "changed"},
        {"tag byte", flipped(blob.size() - 1), "changed"},
        {"byte appended", blob + 'x', "changed"},
        {"last byte cut", blob.left(blob.size() - 1), "changed"},
        {"empty", QByteArray(), "too short"},
        {"magic only", blob.left(4), "too short"},
        {"header only", blob.left(5), "too short"},
        {"no room for a tag", blob.left(32), "too short"},
        {"plain text", QByteArray("pw-Secr3t"), "not a protected blob"},
        {"sealed under another key file", foreign, "another key"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QByteArray plain("junk");
        QString error;
        EXPECT_FALSE(store().unprotect(test.blob, &plain, &error));
        EXPECT_TRUE(plain.isEmpty());
        EXPECT_TRUE(error.contains(test.reason)) << error.toStdString();
    }
    QByteArray plain;
    // The refusals above leave the store and the key able to open a good blob.
    ASSERT_TRUE(store().unprotect(blob, &plain)) << "the original still opens";
    EXPECT_EQ("pw-Secr3t", plain);
}

// A key file that is there but unfit is neither used nor replaced: nothing
// is sealed or taken back, even though the bytes are the right key, and the
// file is as it was.
TEST_F(ProtectedStoreTest, UnfitKeyFilesAreNeitherUsedNorReplaced)
{
    QByteArray blob;
    ASSERT_TRUE(store().protect("pw-Secr3t", &blob));
    // A copy of the right key with mode 0600 outside the key path, used as the target of the
    // symbolic-link case.
    const std::string key = readBytes(m_keyPath);
    const fs::path spare = m_temp / "spare.key";
    writeBytes(spare, key, 0600);

    struct Case
    {
        const char* name;
        std::function<bool()> make; // false: this case cannot be set up here
    };
    // Each case puts something unfit at the key path. The modes grant one group or other
    // permission bit beyond 0600, or the length, type or owner is wrong.
    const Case cases[] = {
        {"group may read", [&] { writeBytes(m_keyPath, key, 0640); return true; }},
        {"group may write", [&] { writeBytes(m_keyPath, key, 0620); return true; }},
        {"others may read", [&] { writeBytes(m_keyPath, key, 0604); return true; }},
        {"others may execute", [&] { writeBytes(m_keyPath, key, 0601); return true; }},
        {"31 bytes", [&] { writeBytes(m_keyPath, key.substr(0, 31), 0600); return true; }},
        {"33 bytes", [&] { writeBytes(m_keyPath, key + "x", 0600); return true; }},
        {"empty", [&] { writeBytes(m_keyPath, "", 0600); return true; }},
        {"symbolic link to a good key", [&] { fs::create_symlink(spare, m_keyPath); return true; }},
        {"folder", [&] { fs::create_directory(m_keyPath); return true; }},
        {"fifo", [&] { return ::mkfifo(m_keyPath.c_str(), 0600) == 0; }},
        {"another user's", [&] {
             writeBytes(m_keyPath, key, 0600);
             return ::chown(m_keyPath.c_str(), 65534, 65534) == 0; // needs root
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::error_code ignored;
        // Clears whatever the previous case left, whether a file, a link, a folder or a fifo.
        fs::remove_all(m_keyPath, ignored);
        if (!test.make()) {
            std::cout << "[ SKIPPED  ] case \"" << test.name << "\" cannot be set up here" << std::endl;
            continue;
        }
        struct stat before{};
        ASSERT_EQ(0, ::lstat(m_keyPath.c_str(), &before));
        // Bytes are read only from a regular file, because opening a fifo for reading would block
        // with no writer.
        const std::string bytes = fs::is_regular_file(fs::symlink_status(m_keyPath)) ? readBytes(m_keyPath) : "";

        QByteArray plain("junk");
        QString error;
        EXPECT_FALSE(store().unprotect(blob, &plain, &error));
        EXPECT_TRUE(plain.isEmpty());
        EXPECT_TRUE(error.contains("key file")) << error.toStdString();
        QByteArray sealed("junk");
        error.clear();
        EXPECT_FALSE(store().protect("new", &sealed, &error));
        EXPECT_TRUE(sealed.isEmpty());
        EXPECT_TRUE(error.contains("key file")) << error.toStdString();

        struct stat after{};
        ASSERT_EQ(0, ::lstat(m_keyPath.c_str(), &after));
        // The same inode, mode and owner show the unfit file was not replaced, chmodded or
        // chowned.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_uid, after.st_uid);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(bytes, readBytes(m_keyPath));
        }
    }
    // The right file again: the blob opens, the key was never replaced.
    fs::remove_all(m_keyPath);
    writeBytes(m_keyPath, key, 0600);
    QByteArray plain;
    ASSERT_TRUE(store().unprotect(blob, &plain));
    EXPECT_EQ("pw-Secr3t", plain);
}

TEST_F(ProtectedStoreTest, DefaultKeyFileLivesInTheUsersConfigFolder)
{
    // HOME and XDG_CONFIG_HOME point inside the temporary folder. A trailing slash is dropped, and
    // an unset, empty or relative XDG_CONFIG_HOME falls back to HOME/.config.
    const std::string home = (m_temp / "home").string();
    const std::string config = (m_temp / "xdg").string();
    struct Case
    {
        const char* name;
        std::optional<std::string> configHome;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", config, config + "/KOV/protect.key"},
        {"trailing slash", config + "/", config + "/KOV/protect.key"},
        {"unset", std::nullopt, home + "/.config/KOV/protect.key"},
        {"empty", std::string(), home + "/.config/KOV/protect.key"},
        {"relative, ignored", std::string("rel/config"), home + "/.config/KOV/protect.key"},
    };
    // HOME stays set for the whole test. Each case's XDG_CONFIG_HOME is restored when its loop
    // iteration ends.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedEnv configEnv("XDG_CONFIG_HOME", test.configHome ? test.configHome->c_str() : nullptr);
        EXPECT_EQ(QString::fromStdString(test.expected), QProtectKeyFile::defaultPath());
        EXPECT_EQ(QString::fromStdString(test.expected), QProtectedStore().keyFilePath());
    }

    // The store of the user makes its key there, with the missing folders.
    ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
    QByteArray blob;
    QByteArray plain;
    // The default store creates the missing KOV folder under the config folder, and the check that
    // follows shows the config folder itself ends up with mode 0700.
    ASSERT_TRUE(QProtectedStore().protect("pw", &blob));
    EXPECT_EQ(0600u, modeOf(config + "/KOV/protect.key"));
    EXPECT_EQ(0700u, modeOf(config));
    ASSERT_TRUE(QProtectedStore().unprotect(blob, &plain));
    EXPECT_EQ("pw", plain);
}

// The blob is a stored format: "KOVP", version 1, a fresh 12-byte nonce, the
// ciphertext and the 16-byte tag of AES-256-GCM over the key file's bytes,
// with magic and version authenticated. Opened here with OpenSSL directly.
TEST_F(ProtectedStoreTest, BlobIsAes256GcmWithItsHeaderAuthenticated)
{
    const QByteArray plain("pw-Secr3t");
    QByteArray blob;
    QByteArray again;
    ASSERT_TRUE(store().protect(plain, &blob));
    ASSERT_TRUE(store().protect(plain, &again));
    // GCM ciphertext is as long as the plaintext, so the 9-byte plaintext gives 5 + 12 + 9 + 16 =
    // 42 bytes.
    ASSERT_EQ(5 + 12 + plain.size() + 16, blob.size());
    EXPECT_EQ(QByteArray("KOVP\x01", 5), blob.left(5));
    EXPECT_NE(blob.mid(5, 12), again.mid(5, 12)) << "every blob has a nonce of its own";

    const std::string key = readBytes(m_keyPath);
    const auto* bytes = reinterpret_cast<const unsigned char*>(blob.constData());
    std::vector<unsigned char> out(size_t(plain.size()));
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    int tail = 0;
    // The tag is the last 16 bytes, after the header, nonce and ciphertext.
    std::vector<unsigned char> tag(bytes + 5 + 12 + plain.size(), bytes + blob.size());
    // Selects the cipher, sets a 12-byte IV, then sets the key and the nonce at offset 5. It feeds
    // the 5-byte header as additional authenticated data (null output), decrypts from offset 17,
    // and has the final step check the tag. && stops at the first failing step.
    const bool opened = EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1
        && EVP_DecryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), bytes + 5) == 1
        && EVP_DecryptUpdate(context, nullptr, &length, bytes, 5) == 1
        && EVP_DecryptUpdate(context, out.data(), &length, bytes + 17, plain.size()) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1
        && EVP_DecryptFinal_ex(context, out.data() + length, &tail) == 1;
    // The context is freed whether or not opening succeeded.
    EVP_CIPHER_CTX_free(context);
    ASSERT_TRUE(opened);
    EXPECT_EQ(plain, QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())));
}
