/*
 * Reads and creates the per-user key file with plain POSIX calls. readExisting opens the file
 * without following links and reports it as present and fit, missing, or unfit. readOrCreate
 * reacts to a missing file by calling create and then reading again. create makes the folders
 * private, writes fresh random bytes under a temporary name and links that file to the real name.
 * As a result, concurrent creators end up sharing whichever key was linked first. Key bytes and
 * staging buffers are wiped with OPENSSL_cleanse.
 */
#include "QProtectKeyFile.h"
#include "ProtectError.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Closes a descriptor however the function leaves.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        // m_fd is cleared before closing, so the destructor will not close the same number a
        // second time.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// $HOME is used only when it is an absolute path. Otherwise the password database entry of the
// effective user is used, and an empty string results when neither gives an absolute path.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// Retries reads and writes cut short by a signal (EINTR). A write of 0 bytes is taken as a
// failure, so the loop cannot spin forever.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Reads up to size bytes; the count read, or -1 on an error.
ssize_t readUpTo(int fd, uint8_t* data, size_t size)
{
    size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += size_t(got);
    }
    return ssize_t(total);
}

// Creates every missing folder of the path with mode 0700, as the user's
// configuration folders are made; then makes sure the last one is the
// user's own and closed to everybody else, tightening it when it is not.
bool preparePrivateFolder(const std::string& folder, QString* error)
{
    // For "/home/u/.config/KOV" the loop checks "/home", "/home/u", "/home/u/.config" and finally
    // the whole path, since npos as the length takes the rest of the string.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat info{};
        if (::stat(part.c_str(), &info) != 0) {
            // EEXIST means another process made the folder in between, which counts as success.
            // Any stat error other than ENOENT fails at once.
            if (errno != ENOENT || (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)) {
                setProtectError(error, QStringLiteral("Cannot create the folder %1: %2")
                                    .arg(QFile::decodeName(part.c_str()), systemError(errno)));
                return false;
            }
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat info{};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        setProtectError(error, QStringLiteral("The key folder %1 is not a folder").arg(QFile::decodeName(folder.c_str())));
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        setProtectError(error, QStringLiteral("The key folder %1 belongs to another user").arg(QFile::decodeName(folder.c_str())));
        return false;
    }
    // A folder is tightened to 0700 only when group or other bits are set. A folder that is
    // already private is left as it is.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        setProtectError(error, QStringLiteral("Cannot close the key folder %1 to other users: %2")
                            .arg(QFile::decodeName(folder.c_str()), systemError(errno)));
        return false;
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    // Best effort: a key lost in a crash only costs re-entering passwords.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QProtectKeyFile::Key::~Key()
{
    // Wipes the key even when it was never filled, so no path leaves key bytes in freed memory.
    OPENSSL_cleanse(bytes.data(), bytes.size());
}

QProtectKeyFile::QProtectKeyFile(const QString& path)
    : m_path(path)
{
}

QString QProtectKeyFile::defaultPath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative $XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (configHome && configHome[0] == '/') {
        folder = configHome;
    } else {
        const std::string home = homeFolder();
        if (home.empty())
            return {};
        folder = home + "/.config";
    }
    // Trailing slashes are trimmed, but a lone "/" is kept. For example "/home/u/.config/" becomes
    // "/home/u/.config/KOV/protect.key".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return QFile::decodeName(folder.c_str()) + QStringLiteral("/KOV/protect.key");
}

bool QProtectKeyFile::read(Key* key, QString* error) const
{
    switch (readExisting(key, error)) {
    case ReadResult::Ok:
        return true;
    // Only a missing file gets its message here. readExisting has already written the reason for a
    // failure.
    case ReadResult::Missing:
        setProtectError(error, QStringLiteral("There is no key file %1").arg(m_path));
        return false;
    case ReadResult::Failed:
        break;
    }
    return false;
}

bool QProtectKeyFile::readOrCreate(Key* key, QString* error) const
{
    switch (readExisting(key, error)) {
    case ReadResult::Ok:
        return true;
    case ReadResult::Failed:
        return false;
    case ReadResult::Missing:
        break;
    }
    if (!create(error))
        return false;
    // read is used here rather than readExisting, so a file that is still missing after create is
    // reported as an error. When another caller linked first, this reads that caller's key.
    return read(key, error);
}

QProtectKeyFile::ReadResult QProtectKeyFile::readExisting(Key* key, QString* error) const
{
    if (m_path.isEmpty()) {
        setProtectError(error, QStringLiteral("There is no key file: the home folder is unknown"));
        return ReadResult::Failed;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // Never through a link, never blocking on something that is no file.
    Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which gets its own message.
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        if (errno == ELOOP)
            setProtectError(error, QStringLiteral("The key file %1 is a symbolic link and is not used").arg(m_path));
        else
            setProtectError(error, QStringLiteral("Cannot open the key file %1: %2").arg(m_path, systemError(errno)));
        return ReadResult::Failed;
    }
    struct stat info{};
    QString unfit;
    // The checks run in order, and the first one that fails becomes the reason. The size must be
    // exactly 32 bytes.
    if (::fstat(fd.get(), &info) != 0)
        unfit = systemError(errno);
    else if (!S_ISREG(info.st_mode))
        unfit = QStringLiteral("it is not a regular file");
    else if (info.st_uid != ::geteuid())
        unfit = QStringLiteral("it belongs to another user");
    else if ((info.st_mode & 0077) != 0)
        unfit = QStringLiteral("others than its owner have access to it");
    else if (info.st_size != off_t(key->bytes.size()))
        unfit = QStringLiteral("it does not hold %1 bytes").arg(key->bytes.size());
    if (!unfit.isEmpty()) {
        setProtectError(error, QStringLiteral("The key file %1 is not used: %2").arg(m_path, unfit));
        return ReadResult::Failed;
    }
    // One byte more than the key shows a file that grew after fstat.
    std::array<uint8_t, sizeof(Key::bytes) + 1> bytes{};
    // A file that grew after fstat fills all 33 bytes, and one that shrank gives fewer. Either
    // way, only exactly 32 counts as a key.
    const ssize_t got = readUpTo(fd.get(), bytes.data(), bytes.size());
    const bool ok = got == ssize_t(key->bytes.size());
    if (ok)
        std::memcpy(key->bytes.data(), bytes.data(), key->bytes.size());
    // The staging buffer is wiped on success and on failure alike.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    if (!ok) {
        setProtectError(error, got < 0 ? QStringLiteral("Cannot read the key file %1: %2").arg(m_path, systemError(errno))
                                : QStringLiteral("The key file %1 is not used: it does not hold %2 bytes")
                                      .arg(m_path)
                                      .arg(key->bytes.size()));
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

bool QProtectKeyFile::create(QString* error) const
{
    const std::string path = QFile::encodeName(m_path).toStdString();
    const size_t slash = path.rfind('/');
    // A path without a slash, or one whose only slash is the first character (such as
    // "/protect.key"), is refused.
    if (slash == std::string::npos || slash == 0) {
        setProtectError(error, QStringLiteral("The key file %1 is not in a folder of its own").arg(m_path));
        return false;
    }
    const std::string folder = path.substr(0, slash);
    if (!preparePrivateFolder(folder, error))
        return false;

    Key key;
    // The key is made before the temporary file, so a lack of random bytes leaves nothing behind
    // on disk.
    if (RAND_bytes(key.bytes.data(), int(key.bytes.size())) != 1) {
        setProtectError(error, QStringLiteral("No random bytes for a new key"));
        return false;
    }

    // The key is written completely under a temporary name (created with
    // O_EXCL, mode 0600) and then linked to its name, which fails when the
    // name exists: so the key file is made once, and nobody ever sees it
    // half written. A caller that lost the race reads the winner's key.
    std::string temporary = path + ".XXXXXX";
    // mkostemp replaces the six X characters with a unique suffix and creates the file
    // exclusively.
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        setProtectError(error, QStringLiteral("Cannot create a key file in %1: %2")
                            .arg(QFile::decodeName(folder.c_str()), systemError(errno)));
        return false;
    }
    // fsync runs before the link, so the name never points at data that is not yet on disk. errno
    // is saved at once, because the close below may change it.
    bool written = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), key.bytes.data(), key.bytes.size()) && ::fsync(fd.get()) == 0;
    int failure = errno;
    // A failed close also counts as a failed write, since written data may be lost on close.
    if (!fd.close() && written) {
        written = false;
        failure = errno;
    }
    bool linked = false;
    if (written) {
        // EEXIST means another caller's key already holds the name, which counts as success. In
        // every case the temporary name is removed afterwards; once linked, the key file keeps the
        // data.
        linked = ::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST;
        failure = errno;
    }
    ::unlink(temporary.c_str());
    if (!linked) {
        setProtectError(error, QStringLiteral("Cannot write the key file %1: %2").arg(m_path, systemError(failure)));
        return false;
    }
    // Syncs the folder so that the new directory entry survives a crash.
    syncFolder(folder);
    return true;
}
