// The address book in this machine's settings, with its passwords sealed by
// the user's protected store (a key file under a temporary XDG_CONFIG_HOME).
#include "LocalSettingsFile.h"
#include "QConnectionAddressBook.h"
#include "QProtectedStore.h"
#include "FileWriteCounter.h"
#include "QSettingsManager.h"
#include "TestAppLog.h"
#include "TestUserFolder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The non-ASCII character makes the UTF-8 and UTF-16 forms differ, so fileHoldsPassword has to
// search for both.
const QString kAddressBookPassword = QStringLiteral("pw-Book-91x\u00e9");

// A remote profile whose description and picture path come from the id: remote("a") gives "Site a"
// and "/pictures/a.png", as checked later.
QConnectionAddress remote(const QString& id, const QString& password = kAddressBookPassword)
{
    return QConnectionAddress(id, false, QStringLiteral("mgmt.example"), 4100, QStringLiteral("operator"), password,
                              QStringLiteral("Site ") + id, QStringLiteral("/pictures/") + id + ".png");
}

// A local profile that carries only its id; every other field is empty or zero.
QConnectionAddress local(const QString& id)
{
    return QConnectionAddress(id, true, QString(), 0, QString(), QString(), QString(), QString());
}

class AddressBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh user folder, so files and the key never carry over between tests.
        ASSERT_TRUE(m_dir.isValid());
        m_manager.setSettingsPath(m_dir.path());
    }

    std::unique_ptr<QConnectionAddressBook> openBook()
    {
        auto book = std::make_unique<QConnectionAddressBook>();
        // init loads the stored list; the long-list test counts its notices and writes around this
        // call.
        book->init(&m_manager, &m_log);
        return book;
    }
    QStringList ids(const QConnectionAddressBook& book) const
    {
        QStringList all;
        for (int i = 0; i < book.count(); ++i)
            all << book.address(i).id();
        return all;
    }
    QString file() const { return localSettingsFile(); }
    QString keyFile() const { return m_dir.path() + "/config/KOV/protect.key"; }
    // The stored list as it lies in the file (no book open).
    QVariantList stored() const
    {
        // Reads the file directly, bypassing the book, to see exactly what was saved.
        QSettings settings(file(), QSettings::IniFormat);
        return settings.value("connectionAddressBook/addressList").toList();
    }
    void store(const QVariantList& list)
    {
        QSettings settings(file(), QSettings::IniFormat);
        settings.setValue("connectionAddressBook/addressList", list);
        // Flushed before any book opens the file.
        settings.sync();
    }
    // The stored shape of one profile; the password may be a QString (plain) or a QByteArray
    // (sealed).
    static QVariantHash hash(const QString& id, const QVariant& password)
    {
        return {{"id", id}, {"local", false}, {"address", "mgmt.example"}, {"port", 4100},
                {"login", "operator"}, {"password", password}, {"description", ""}, {"imagePath", ""}};
    }
    QByteArray fileBytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Whether the file holds the password in any plain form: as text in the
    // file itself, or inside the stored list (which the file keeps as an
    // escaped serialised value, its texts in UTF-16).
    bool fileHoldsPassword(const QString& password) const
    {
        // QDataStream writes strings as big-endian UTF-16, so the password is searched in that
        // form as well: 'p' (0x70) becomes the bytes 0x00 0x70.
        QByteArray serialised;
        QDataStream stream(&serialised, QIODevice::WriteOnly);
        stream << QVariant(stored());
        QByteArray utf16;
        for (const QChar c : password) {
            utf16 += char(c.unicode() >> 8);
            utf16 += char(c.unicode() & 0xFF);
        }
        return fileBytes().contains(password.toUtf8()) || serialised.contains(utf16)
               || serialised.contains(password.toUtf8());
    }

    TestUserFolder m_dir;
    QSettingsManager m_manager;
    TestAppLog m_log;
};

TEST_F(AddressBookTest, ChangesPersistWithPasswordsNeverInTheClear)
{
    {
        auto book = openBook();
        QSignalSpy changed(book.get(), &QConnectionAddressBook::addressListChanged);
        EXPECT_EQ(book->objectName(), "connectionAddressBook");
        ASSERT_TRUE(book->add(remote("a")));
        ASSERT_TRUE(book->add(local("b")));
        ASSERT_TRUE(book->add(remote("c", "other-Pw-3")));
        ASSERT_TRUE(book->add(remote("d")));
        QConnectionAddress edited(QStringLiteral("b"), false, QStringLiteral("10.1.2.3"), 4200,
                                  QStringLiteral("admin"), QStringLiteral("edited-Pw-8"), QStringLiteral("Main"),
                                  QString());
        ASSERT_TRUE(book->edit(1, edited));
        ASSERT_TRUE(book->move(0, 2));
        ASSERT_TRUE(book->remove(3));
        // Four adds, one edit, one move and one remove: seven changes, one notice each.
        EXPECT_EQ(changed.count(), 7);
        // Trace: a,b,c,d; edit keeps b at index 1; move(0,2) takes a out (b,c,d) and puts it at 2
        // (b,c,a,d); remove(3) drops d.
        EXPECT_EQ(ids(*book), QStringList({"b", "c", "a"}));
    }
    EXPECT_EQ(stored().size(), 3);
    for (const QString& password : {kAddressBookPassword, QStringLiteral("other-Pw-3"), QStringLiteral("edited-Pw-8")})
        EXPECT_FALSE(fileHoldsPassword(password)) << qPrintable(password);
    // Saved passwords are byte arrays, that is, sealed.
    EXPECT_EQ(stored().at(0).toHash().value("password").type(), QVariant::ByteArray);
    // The mask keeps only the permission bits; the key file must be readable and writable by its
    // owner alone.
    EXPECT_EQ(QFileInfo(keyFile()).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A second book opens the sealed passwords with the same key file.
    auto again = openBook();
    ASSERT_EQ(ids(*again), QStringList({"b", "c", "a"}));
    const QConnectionAddress b = again->address(0);
    EXPECT_FALSE(b.local);
    EXPECT_EQ(b.address(), "10.1.2.3");
    EXPECT_EQ(b.port, 4200);
    EXPECT_EQ(b.login(), "admin");
    EXPECT_EQ(b.password(), "edited-Pw-8");
    EXPECT_EQ(b.description(), "Main");
    EXPECT_EQ(again->address(1).password(), "other-Pw-3");
    EXPECT_EQ(again->address(2).password(), kAddressBookPassword);
    EXPECT_EQ(again->address(2).imagePath(), "/pictures/a.png");
    EXPECT_TRUE(m_log.messages().isEmpty()) << qPrintable(m_log.messages().join('\n'));
}

TEST_F(AddressBookTest, EditingRulesAndRefusals)
{
    auto book = openBook();
    for (const char* id : {"a", "b", "c"})
        ASSERT_TRUE(book->add(remote(id)));
    QSignalSpy changed(book.get(), &QConnectionAddressBook::addressListChanged);

    // Refused operations change nothing and announce nothing.
    EXPECT_FALSE(book->add(remote("a")));
    // Index 2 may not take the id "a", which index 0 already holds.
    EXPECT_FALSE(book->edit(2, remote("a")));
    EXPECT_FALSE(book->edit(3, remote("x")));
    EXPECT_FALSE(book->edit(-1, remote("x")));
    EXPECT_FALSE(book->remove(3));
    EXPECT_FALSE(book->remove(-1));
    EXPECT_FALSE(book->move(0, 3));
    EXPECT_FALSE(book->move(-1, 0));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ids(*book), QStringList({"a", "b", "c"}));

    // Ids are case-sensitive; a profile keeps its own id when edited.
    EXPECT_TRUE(book->add(remote("A")));
    // The id stays "c", so the edit replaces every other field of the profile.
    EXPECT_TRUE(book->edit(2, QConnectionAddress("c", false, "10.9.9.9", 81, "u", "new-pw", "", "")));
    EXPECT_EQ(book->address(2).address(), "10.9.9.9");
    EXPECT_EQ(book->address(2).port, 81);
    EXPECT_EQ(book->address(2).password(), "new-pw");
    // Removes the "A" added above, leaving a, b, c.
    EXPECT_TRUE(book->remove(3));

    const struct
    {
        int from, to;
        QStringList result;
    } moves[] = {
        {0, 2, {"b", "c", "a"}},
        {2, 0, {"a", "b", "c"}},
        {1, 1, {"a", "b", "c"}}, // saves and announces all the same
    };
    // Every move, including 1 to 1, succeeds and announces one change.
    for (const auto& m : moves) {
        const int before = changed.count();
        EXPECT_TRUE(book->move(m.from, m.to));
        EXPECT_EQ(ids(*book), m.result) << m.from << "->" << m.to;
        EXPECT_EQ(changed.count(), before + 1);
    }

    // Out of range: the empty profile.
    for (int index : {-1, book->count()}) {
        const QConnectionAddress empty = book->address(index);
        EXPECT_TRUE(empty.local);
        EXPECT_EQ(empty.port, 0);
        EXPECT_TRUE(empty.id().isEmpty() && empty.address().isEmpty() && empty.login().isEmpty()
                    && empty.password().isEmpty() && empty.description().isEmpty() && empty.imagePath().isEmpty());
    }
    EXPECT_EQ(book->indexOf("b"), 1);
    EXPECT_EQ(book->indexOf("B"), -1);
    EXPECT_TRUE(book->isIdFree("B"));

    // Removing the last profile stores an empty list.
    while (book->count())
        ASSERT_TRUE(book->remove(0));
    // The book is destroyed before the file is read; the key is still there, holding an empty
    // list.
    book.reset();
    QSettings settings(file(), QSettings::IniFormat);
    EXPECT_TRUE(settings.contains("connectionAddressBook/addressList"));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(AddressBookTest, ValidityOfProfiles)
{
    const struct
    {
        QConnectionAddress address;
        bool valid;
    } cases[] = {
        {local("x"), true},
        {QConnectionAddress(), true},
        {remote("x"), true},
        {QConnectionAddress("x", false, "h", 0, "u", "p", "", ""), false},
        {QConnectionAddress("x", false, "h", 1, "u", "", "", ""), false},
        {QConnectionAddress("x", false, "h", 1, "", "p", "", ""), false},
        {QConnectionAddress("x", false, "", 1, "u", "p", "", ""), false},
    };
    // A local or default profile is valid as it is; a remote one needs a host, a port other than
    // 0, a login and a password.
    for (const auto& c : cases)
        EXPECT_EQ(c.address.isValid(), c.valid) << qPrintable(c.address.address()) << c.address.port;
    // Equal by id alone.
    EXPECT_TRUE(remote("x") == local("x"));
    EXPECT_FALSE(remote("x") == remote("X"));
}

TEST_F(AddressBookTest, ProfileIdsMustNameAFolder)
{
    const struct
    {
        QString id;
        bool valid;
    } cases[] = {
        {"connection1", true}, {"{site}-2_B", true}, {"", false},   {"a.b", false},
        {"1abc", false},       {"../up", false},     {"a/b", false}, {"a b", false},
    };
    auto book = openBook();
    ASSERT_TRUE(book->add(local("keep")));
    for (const auto& c : cases) {
        // Renaming the first profile to the id, then back.
        EXPECT_EQ(book->edit(0, local(c.id)), c.valid) << qPrintable(c.id);
        ASSERT_TRUE(book->edit(0, local("keep")));
        // Only the accepted ids are added, which gives the final order checked below.
        EXPECT_EQ(book->add(local(c.id)), c.valid) << qPrintable(c.id);
    }
    EXPECT_EQ(ids(*book), QStringList({"keep", "connection1", "{site}-2_B"}));
    // Edits still check the id after all those additions.
    EXPECT_FALSE(book->edit(0, local("a.b")));
    book.reset();

    // Stored profiles with such ids stay in the book, logged once each at load.
    QVariantList list = stored();
    // A bad id and an entry that is not a profile at all; the latter loads as a profile with an
    // empty id.
    list << hash("../up", QString()) << QVariant(QStringLiteral("not a profile"));
    store(list);
    auto again = openBook();
    EXPECT_EQ(ids(*again), QStringList({"keep", "connection1", "{site}-2_B", "../up", ""}));
    EXPECT_EQ(m_log.count("Connection ../up has an id"), 1);
    // The empty id leaves two spaces in the message.
    EXPECT_EQ(m_log.count("Connection  has an id"), 1);
    again.reset();
    // All five entries are written back, including those with bad ids.
    EXPECT_EQ(stored().size(), 5);
}

TEST_F(AddressBookTest, StoredListIsCleanedAndRewrittenAtLoad)
{
    // Two plain-text passwords and a repeated id "a"; on load the first "a" wins.
    store({hash("a", QStringLiteral("legacy-Pw-1")), hash("b", QString()), hash("a", QStringLiteral("second"))});
    ASSERT_TRUE(fileHoldsPassword("legacy-Pw-1"));
    {
        auto book = openBook();
        EXPECT_EQ(ids(*book), QStringList({"a", "b"}));
        EXPECT_EQ(book->address(0).password(), "legacy-Pw-1");
        // Dropping the repeat is not logged.
        EXPECT_TRUE(m_log.messages().isEmpty());
    }
    const QVariantList list = stored();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toHash().value("password").type(), QVariant::ByteArray);
    EXPECT_FALSE(fileHoldsPassword("legacy-Pw-1"));
    // "second" belonged to the dropped repeat, so it is gone from the file.
    EXPECT_FALSE(fileHoldsPassword("second"));
    EXPECT_EQ(openBook()->address(0).password(), "legacy-Pw-1");
}

// A long stored list costs one save and one notice, whatever its length:
// one per profile rewrote the whole list each time. The file is written once
// the load is over, not during it.
TEST_F(AddressBookTest, ALongStoredListLoadsWithOneNoticeAndOneWriteAfterTheLoad)
{
    // Every tenth profile has a password (p0, p10, ...); the repeated p0 at the end is dropped, so
    // the book holds count profiles.
    for (const int count : {1000, 10000}) {
        SCOPED_TRACE(count);
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list << hash(QString("p%1").arg(i), i % 10 == 0 ? QVariant(QString("pw%1").arg(i)) : QVariant(QString()));
        list << hash("p0", QStringLiteral("repeated"));
        store(list);
        // Started after store(), so the test's own write is not counted.
        FileWriteCounter writes(file());
        ASSERT_TRUE(writes.isWatching());
        {
            auto book = std::make_unique<QConnectionAddressBook>();
            // The spy exists before init, so the notice sent during the load is caught.
            QSignalSpy notices(book.get(), &QConnectionAddressBook::addressListChanged);
            book->init(&m_manager, &m_log);
            EXPECT_EQ(1, notices.size());
            EXPECT_EQ(0, writes.count()) << "nothing written during the load";
            ASSERT_EQ(count, book->count());
            EXPECT_EQ(QString("p%1").arg(count - 1), book->address(count - 1).id());
            EXPECT_EQ(QString("pw10"), book->address(10).password());
        }
        // By the end of the block exactly one write has happened.
        EXPECT_EQ(1, writes.count());
        const QVariantList rewritten = stored();
        ASSERT_EQ(count, rewritten.size());
        // Index 10 carried a plain password and was rewritten sealed.
        EXPECT_EQ(QVariant::ByteArray, rewritten.at(10).toHash().value("password").type());
    }
}

TEST_F(AddressBookTest, PasswordsThatCannotBeTakenBackLoadEmpty)
{
    QByteArray good;
    // Sealed with the test's key file; foreign is sealed with a different key file.
    ASSERT_TRUE(QProtectedStore(keyFile()).protect(kAddressBookPassword.toUtf8(), &good));
    QByteArray foreign;
    ASSERT_TRUE(QProtectedStore(m_dir.path() + "/other/protect.key").protect(kAddressBookPassword.toUtf8(), &foreign));
    QByteArray flipped = good;
    // One bit flipped in the middle; the next copy has its byte at offset 4 set to 2.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x01);
    QByteArray version = good;
    version[4] = 2;

    store({hash("flipped", flipped), hash("truncated", good.left(good.size() - 1)), hash("version", version),
           hash("foreign", foreign), hash("good", good)});
    auto book = openBook();
    ASSERT_EQ(ids(*book), QStringList({"flipped", "truncated", "version", "foreign", "good"}));
    // The first four fail to open: each loads with an empty password and is logged once.
    for (int i = 0; i < 4; ++i) {
        const QString id = book->address(i).id();
        EXPECT_TRUE(book->address(i).password().isEmpty()) << qPrintable(id);
        EXPECT_EQ(m_log.count("password of connection " + id + ";"), 1) << qPrintable(id);
    }
    EXPECT_EQ(book->address(4).password(), kAddressBookPassword);
    // Only those four lines are logged; the good password loads without one.
    EXPECT_EQ(m_log.messages().size(), 4);
}

// A key out of reach for a while (mode bits after a restore, a home not
// mounted yet) must not cost the stored passwords: loading writes each one
// back sealed as it was, through edits that leave it alone, until the
// operator enters a new one.
TEST_F(AddressBookTest, PasswordsThatCannotBeOpenedNowStaySealedUntilChanged)
{
    {
        auto book = openBook();
        ASSERT_TRUE(book->add(remote("a")));
        ASSERT_TRUE(book->add(remote("b", "other-Pw-3")));
        ASSERT_TRUE(book->add(remote("c", "third-Pw-5")));
        ASSERT_TRUE(book->add(remote("d", "fourth-Pw-6")));
    }
    // The sealed bytes of a, compared after every later step.
    const QByteArray sealedA = stored().at(0).toHash().value("password").toByteArray();
    ASSERT_FALSE(sealedA.isEmpty());
    QFile key(keyFile());
    const QFile::Permissions mode = key.permissions();
    // A key file others can read is never used.
    ASSERT_TRUE(key.setPermissions(mode | QFile::ReadOther));
    {
        auto book = openBook();
        ASSERT_EQ(ids(*book), QStringList({"a", "b", "c", "d"}));
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(book->address(i).password().isEmpty()) << i;
        // Loading rewrites the list yet keeps a's sealed bytes as they were.
        EXPECT_EQ(stored().at(0).toHash().value("password").toByteArray(), sealedA);

        // b gets a new id and description, its password left empty: it keeps
        // its sealed one. d goes, and a new d has no password.
        const QConnectionAddress b = book->address(1);
        // New id and description with an empty password: b keeps its old sealed password under the
        // id b2.
        ASSERT_TRUE(book->edit(1, QConnectionAddress("b2", false, b.address(), b.port, b.login(), QString(),
                                                     "Renamed", QString())));
        ASSERT_TRUE(book->remove(3));
        // A new profile with the removed profile's id does not inherit its password.
        ASSERT_TRUE(book->add(remote("d", QString())));
        // With the key back, c's new password replaces its old one.
        ASSERT_TRUE(key.setPermissions(mode));
        // Once the key can be used again, a new password replaces c's old one.
        ASSERT_TRUE(book->edit(2, remote("c", "new-Pw-7")));
    }
    EXPECT_EQ(stored().at(0).toHash().value("password").toByteArray(), sealedA);

    auto book = openBook();
    ASSERT_EQ(ids(*book), QStringList({"a", "b2", "c", "d"}));
    EXPECT_EQ(book->address(0).password(), kAddressBookPassword);
    EXPECT_EQ(book->address(1).password(), "other-Pw-3");
    EXPECT_EQ(book->address(1).description(), "Renamed");
    EXPECT_EQ(book->address(2).password(), "new-Pw-7");
    // The new d has no password.
    EXPECT_EQ(book->address(3).password(), "");
}

TEST_F(AddressBookTest, PasswordIsStoredEmptyWhenTheStoreCannotProtect)
{
    // A key file readable by others is never used.
    QDir().mkpath(QFileInfo(keyFile()).path());
    // A key file the test writes itself and leaves readable by others, so the store refuses to use
    // it.
    QFile key(keyFile());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(QByteArray(32, 'k'));
    key.close();
    ASSERT_TRUE(key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    {
        auto book = openBook();
        ASSERT_TRUE(book->add(remote("a")));
        // The password stays in memory, but saving it fails and is logged once.
        EXPECT_EQ(book->address(0).password(), kAddressBookPassword); // kept in memory for this run
        EXPECT_EQ(m_log.count("Unable to protect the password of connection a"), 1);
    }
    EXPECT_FALSE(fileHoldsPassword(kAddressBookPassword));
    // It is stored as an empty byte array.
    EXPECT_EQ(stored().at(0).toHash().value("password").toByteArray(), QByteArray());
    // No log line contains the password.
    for (const QString& line : m_log.messages())
        EXPECT_FALSE(line.contains(kAddressBookPassword));
}

} // namespace
