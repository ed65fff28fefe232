// A settings file holding values Qt's reader cannot take: mended in place
// (through links) with a copy of it as it was, the copies bounded, read from
// a mended copy when it may not or cannot be changed, checked again whenever
// Qt would read it again, the object's changes written as it goes, and each
// value refused named in the log. Values that did not change are not written.
#include "KeptFileCopy.h"
#include "NestedSettingsValue.h"
#include "QCheckedSettings.h"
#include "SettingsFileCheck.h"
#include "SettingsTestFile.h"
#include "VariantStreamCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

class SettingsFileCheckTest : public ::testing::Test
{
protected:
    static QByteArray deep() { return nestedSettingsValue(30000); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = [this](const QString& line) { m_lines << line; };
    }

    QString path(const char* name) const { return m_dir.filePath(name); }

    static void put(const QString& file, const QByteArray& text) { ASSERT_TRUE(writeSettingsTestFile(file, text)); }
    static QByteArray bytes(const QString& file) { return settingsTestFileBytes(file); }

    // The hidden files beside the file that copy it.
    QStringList keptCopies(const char* name) const
    {
        return QDir(m_dir.path()).entryList({QString(".%1.*").arg(name)}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    QStringList m_lines;
    SettingsFileCheck::Log m_log;
};

} // namespace

TEST_F(SettingsFileCheckTest, ARefusedValueIsTakenOutAndTheFileAsItWasIsKept)
{
    const QString file = path("kov.ini");
    const QByteArray before = "[Toolbox.GridLayoutManager]\nwidth=300\nexpandedItems=" + deep()
                              + "\n\n[window1]\ngeometry=@ByteArray(\\x1\\xd9)\n";
    put(file, before);

    EXPECT_EQ(file, SettingsFileCheck::admit(file, m_log));
    EXPECT_EQ(QByteArray("[Toolbox.GridLayoutManager]\nwidth=300\n\n[window1]\ngeometry=@ByteArray(\\x1\\xd9)\n"),
              bytes(file));
    const QStringList copies = keptCopies("kov.ini");
    ASSERT_EQ(1, copies.size());
    EXPECT_EQ(before, bytes(m_dir.filePath(copies.first())));
    ASSERT_EQ(1, m_lines.size());
    for (const QString& part : {file, QString("[Toolbox.GridLayoutManager] expandedItems"),
                                QString("deeper than %1 levels").arg(VariantStreamCheck::MaxDepth),
                                m_dir.filePath(copies.first())})
        EXPECT_TRUE(m_lines.first().contains(part)) << qPrintable(m_lines.first());

    QSettings settings(file, QSettings::IniFormat);
    EXPECT_EQ(QVariant("300"), settings.value("Toolbox.GridLayoutManager/width"));
    EXPECT_EQ(QVariant(QByteArray("\x01\xd9")), settings.value("window1/geometry"));

    // Found sound now; the same damage received again keeps no second copy.
    EXPECT_EQ(file, SettingsFileCheck::admit(file, m_log));
    EXPECT_EQ(1, m_lines.size());
    put(file, before);
    EXPECT_EQ(file, SettingsFileCheck::admit(file, m_log));
    EXPECT_EQ(2, m_lines.size());
    EXPECT_EQ(copies, keptCopies("kov.ini"));
}

// A file that may not be changed (its mode lets no one write it; root
// passes every mode check, so the mode is what says so) or cannot be (the
// copy cannot be kept: a folder is in its place): Qt reads a mended copy,
// and the file stays as it was.
TEST_F(SettingsFileCheckTest, AFileThatCannotBeMendedIsReadFromAMendedCopy)
{
    const QByteArray before = "[CORE]\nlog_size=100\nbad=" + deep() + "\n";
    const QByteArray digest = QCryptographicHash::hash(before, QCryptographicHash::Sha1).toHex().left(16);
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const struct
    {
        const char* name;
        const char* why;
        bool readOnly;
    } cases[] = {
        {"copy.ini", "cannot be mended (", false},
        {"read-only.ini", "cannot be mended (it may not be written)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        const QString file = path(c.name);
        put(file, before);
        if (c.readOnly)
            ASSERT_TRUE(QFile::setPermissions(file, readOnly));
        else
            ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString(".%1.refused-%2").arg(c.name, QString(digest))));

        const QString admitted = SettingsFileCheck::admit(file, m_log);
        ASSERT_NE(file, admitted);
        EXPECT_EQ(before, bytes(file));
        if (c.readOnly) {
            const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
            EXPECT_EQ(readOnly, QFile::permissions(file) & ~user);
            EXPECT_TRUE(keptCopies(c.name).isEmpty()) << qPrintable(keptCopies(c.name).join(' '));
        }
        EXPECT_EQ(QByteArray("[CORE]\nlog_size=100\n"), bytes(admitted));
        ASSERT_EQ(1, m_lines.size());
        EXPECT_TRUE(m_lines.first().contains("[CORE] bad")) << qPrintable(m_lines.first());
        EXPECT_TRUE(m_lines.first().contains(c.why)) << qPrintable(m_lines.first());

        // Unchanged, it is given the same copy without a second line.
        EXPECT_EQ(admitted, SettingsFileCheck::admit(file, m_log));
        EXPECT_EQ(1, m_lines.size());
        QCheckedSettings settings(file, m_log);
        EXPECT_EQ(admitted, settings.fileName());
        EXPECT_EQ(QVariant("100"), settings.value("CORE/log_size"));
    }
}

// A file whose mode lets no one write it stays as it is, whoever runs the
// program: root passes every check of the mode, and Qt's own writer then
// writes the file, so the mode is what decides. What the program changes in
// it is not kept, and what goes bad in it while a settings object holds it
// is not mended there.
TEST_F(SettingsFileCheckTest, AFileWhoseModeLetsNoOneWriteItIsNeverWritten)
{
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QByteArray sound = "[s]\nk=1\nother=x\n";
    const QByteArray damaged = sound + "bad=" + deep() + "\n";
    const struct
    {
        const char* name;
        bool change;
        bool sync;
        bool goesBad;
    } cases[] = {
        {"changed-and-synced.ini", true, true, false},
        {"changed-as-it-goes.ini", true, false, false},
        {"gone-bad.ini", false, false, true},
        {"gone-bad-and-changed.ini", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        const QString file = path(c.name);
        put(file, sound);
        ASSERT_TRUE(QFile::setPermissions(file, readOnly));
        {
            QCheckedSettings settings(file, m_log);
            EXPECT_EQ(QVariant("1"), settings.value("s/k"));
            if (c.goesBad) {
                ASSERT_TRUE(QFile::setPermissions(file, readOnly | QFileDevice::WriteOwner));
                put(file, damaged);
                ASSERT_TRUE(QFile::setPermissions(file, readOnly));
            }
            if (c.change)
                settings.setValue("s/k", 2);
            if (c.sync) {
                settings.sync();
                EXPECT_EQ(QVariant("2"), settings.value("s/k"));
            }
        }
        EXPECT_EQ(c.goesBad ? damaged : sound, bytes(file));
        const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        EXPECT_EQ(readOnly, QFile::permissions(file) & ~user);
        EXPECT_TRUE(keptCopies(c.name).isEmpty()) << qPrintable(keptCopies(c.name).join(' '));
        EXPECT_TRUE(m_lines.isEmpty()) << qPrintable(m_lines.join('\n'));

        // Read again, the value gone bad is left out, and the file stays.
        QCheckedSettings again(file, m_log);
        EXPECT_EQ(QVariant("x"), again.value("s/other"));
        EXPECT_EQ(c.goesBad ? 1 : 0, m_lines.size()) << qPrintable(m_lines.join('\n'));
        if (c.goesBad) {
            EXPECT_TRUE(m_lines.first().contains("cannot be mended (it may not be written)"))
                << qPrintable(m_lines.first());
        }
    }
    // Each object has gone: the files stay as they were.
    for (const auto& c : cases)
        EXPECT_EQ(c.goesBad ? damaged : sound, bytes(path(c.name))) << c.name;
}

// A settings file that is a symbolic link (to a link, and relative, too):
// the file it leads to is mended, with its copy beside it, and the links
// stay, as Qt's own writer keeps them.
TEST_F(SettingsFileCheckTest, ALinkIsMendedThroughToTheFileItLeadsTo)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("shared"));
    const QString target = path("shared/kov.ini");
    const QByteArray before = "[s]\nk=1\nbad=" + deep() + "\n";
    const struct
    {
        const char* name;
        QStringList chain;
    } cases[] = {
        {"absolute", {path("kov.ini")}},
        {"relative, through a second link", {path("kov.ini"), path("second.ini")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_lines.clear();
        put(target, before);
        QString to = c.name == QByteArray("absolute") ? target : QString("shared/kov.ini");
        for (const QString& link : c.chain) {
            QFile::remove(link);
            ASSERT_EQ(0, ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(link).constData()));
            to = QFileInfo(link).fileName();
        }
        const QString file = c.chain.last();

        EXPECT_EQ(file, SettingsFileCheck::admit(file, m_log));
        for (const QString& link : c.chain)
            EXPECT_TRUE(QFileInfo(link).isSymLink()) << qPrintable(link);
        EXPECT_EQ(target, QFileInfo(file).canonicalFilePath());
        EXPECT_EQ(QByteArray("[s]\nk=1\n"), bytes(target));
        const QStringList copies = QDir(path("shared")).entryList({".kov.ini.*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(1, copies.size());
        EXPECT_EQ(before, bytes(path("shared/") + copies.first()));
        EXPECT_TRUE(keptCopies("kov.ini").isEmpty());
        EXPECT_TRUE(keptCopies("second.ini").isEmpty());
        ASSERT_EQ(1, m_lines.size());
        EXPECT_EQ(QVariant("1"), QSettings(file, QSettings::IniFormat).value("s/k"));
    }
}

// Each different damaged version of a file keeps a copy, but only the
// newest few stay; the same damage received again keeps no second one.
TEST_F(SettingsFileCheckTest, CopiesOfTheVersionsAFileWasMendedFromAreBounded)
{
    const QString file = path("layout.ini");
    const int versions = KeptFileCopy::Kept + 4;
    QByteArray last;
    for (int version = 0; version < versions; ++version) {
        last = "[layout]\nname=v" + QByteArray::number(version) + "\nbad=" + deep() + "\n";
        put(file, last);
        EXPECT_EQ(file, SettingsFileCheck::admit(file, m_log));
        EXPECT_EQ("[layout]\nname=v" + QByteArray::number(version) + "\n", bytes(file));
    }
    EXPECT_EQ(versions, m_lines.size());
    const QStringList copies = keptCopies("layout.ini");
    EXPECT_EQ(KeptFileCopy::Kept, copies.size()) << qPrintable(copies.join(' '));
    const QByteArray digest = QCryptographicHash::hash(last, QCryptographicHash::Sha1).toHex().left(16);
    EXPECT_TRUE(copies.contains(".layout.ini.refused-" + digest)) << qPrintable(copies.join(' '));

    for (int again = 0; again < 3; ++again) {
        put(file, last);
        EXPECT_EQ(file, SettingsFileCheck::admit(file, m_log));
    }
    EXPECT_EQ(copies, keptCopies("layout.ini"));
}

// A file that goes bad on disk while a settings object has it open: Qt reads
// it again when it syncs, after a change (its own update request) and when
// the object goes. The check comes first each time.
TEST_F(SettingsFileCheckTest, AnOpenFileIsCheckedAgainBeforeQtRereadsIt)
{
    // The update request QSettings posts itself is delivered by an application.
    int argc = 1;
    char name[] = "settings-file-check";
    char* argv[] = {name, nullptr};
    const std::unique_ptr<QCoreApplication> application(
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv));
    const QString file = path("OvraConnectionManager.ini");
    put(file, "[OvraConnectionManager]\nservers=1\n");
    for (const char* when : {"sync", "update request", "going"}) {
        SCOPED_TRACE(when);
        m_lines.clear();
        auto settings = std::make_unique<QCheckedSettings>(file, m_log);
        EXPECT_EQ(QVariant("1"), settings->value("OvraConnectionManager/servers"));
        put(file, bytes(file) + "damaged=" + deep() + "\n");
        settings->setValue("OvraConnectionManager/port", 4000);
        if (QByteArray(when) == "sync") {
            settings->sync();
        } else if (QByteArray(when) == "update request") {
            QCoreApplication::sendPostedEvents(settings.get(), QEvent::UpdateRequest);
            EXPECT_TRUE(bytes(file).contains("port=4000"));
        }
        settings.reset();
        EXPECT_EQ(1, m_lines.size()) << qPrintable(m_lines.join('\n'));
        EXPECT_FALSE(bytes(file).contains("damaged"));
        EXPECT_EQ(QVariant("4000"), QSettings(file, QSettings::IniFormat).value("OvraConnectionManager/port"));
    }
}

// The file goes bad while a settings object holds a change, and the file
// cannot be mended as it is then (the copy of it cannot be kept): the sync
// is left out, but Qt writes as the object goes, whatever happens, and reads
// the file first. It is mended then without the copy, and the change is
// written.
TEST_F(SettingsFileCheckTest, AChangeHeldWhileTheFileCannotBeMendedIsWrittenAsTheObjectGoes)
{
    const QString file = path("OvraConnectionManager.ini");
    put(file, "[OvraConnectionManager]\nservers=1\n");
    auto settings = std::make_unique<QCheckedSettings>(file, m_log);
    EXPECT_EQ(QVariant("1"), settings->value("OvraConnectionManager/servers"));
    settings->setValue("OvraConnectionManager/port", 4000);
    const QByteArray damaged = bytes(file) + "damaged=" + deep() + "\n";
    put(file, damaged);
    const QByteArray digest = QCryptographicHash::hash(damaged, QCryptographicHash::Sha1).toHex().left(16);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(".OvraConnectionManager.ini.refused-" + digest));

    settings->sync();
    EXPECT_EQ(damaged, bytes(file));
    ASSERT_EQ(1, m_lines.size());
    EXPECT_TRUE(m_lines.last().contains("cannot be mended")) << qPrintable(m_lines.last());

    settings.reset();
    EXPECT_FALSE(bytes(file).contains("damaged"));
    ASSERT_EQ(2, m_lines.size());
    EXPECT_TRUE(m_lines.last().contains("taken out of the file as a settings object on it went"))
        << qPrintable(m_lines.last());
    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(QVariant("4000"), written.value("OvraConnectionManager/port"));
    EXPECT_EQ(QVariant("1"), written.value("OvraConnectionManager/servers"));
}

// Every write of Qt rewrites the whole file: a value that reads as it would
// after the write is not written again.
TEST_F(SettingsFileCheckTest, AValueThatReadsAsItWouldIsNotWrittenAgain)
{
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    const struct
    {
        const char* key;
        QVariant value;
        bool written;
    } cases[] = {
        {"styleSettings/styleSheet", "kov", false},
        {"styleSettings/count", 5, false},
        {"styleSettings/flag", true, false},
        {"styleSettings/styleSheet", "win", true},
        {"styleSettings/count", 6, true},
        {"styleSettings/flag", "1", true},
        {"styleSettings/empty", QString(), false},
        {"styleSettings/missing", QString(), true},
        {"styleSettings/missing", QVariant(), true},
    };
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 = %2").arg(c.key, c.value.toString()).toStdString());
        // A file of its own: Qt keeps what it read of a file by its name.
        const QString file = path(QByteArray("start") + QByteArray::number(++files) + ".ini");
        put(file, "[styleSettings]\nstyleSheet=kov\ncount=5\nflag=true\nempty=\n");
        {
            QFile stamped(file);
            ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
            ASSERT_TRUE(stamped.setFileTime(old, QFileDevice::FileModificationTime));
        }
        {
            QCheckedSettings settings(file, m_log);
            settings.setValue(c.key, c.value);
            EXPECT_EQ(c.value.toString(), settings.value(c.key).toString());
            settings.sync();
        }
        EXPECT_EQ(c.written, QFileInfo(file).lastModified().toUTC() != old);
        EXPECT_EQ(c.value.toString(), QSettings(file, QSettings::IniFormat).value(c.key).toString());
    }
}

// Lines of checks without a log of their own wait for the one set up later.
TEST_F(SettingsFileCheckTest, LinesBeforeTheLogIsSetAreGivenToIt)
{
    const QString file = path("early.ini");
    put(file, "[KOV]\nx=" + deep() + "\n");
    SettingsFileCheck::setLog(SettingsFileCheck::Log());
    EXPECT_EQ(file, SettingsFileCheck::admit(file));
    EXPECT_TRUE(m_lines.isEmpty());
    SettingsFileCheck::setLog(m_log);
    ASSERT_EQ(1, m_lines.size());
    EXPECT_TRUE(m_lines.first().contains("[KOV] x")) << qPrintable(m_lines.first());
    SettingsFileCheck::setLog(SettingsFileCheck::Log());
}

// A settings object kept in a static goes at the program's exit, after the
// statics the check itself made later, and checks its file as it goes.
TEST_F(SettingsFileCheckTest, ASettingsObjectThatGoesAtTheProgramsExitIsCheckedWithoutFault)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    const QString file = path("exit.ini");
    put(file, "[s]\nk=1\n");
    EXPECT_EXIT(
        {
            static std::unique_ptr<QCheckedSettings> kept;
            kept = std::make_unique<QCheckedSettings>(file);
            kept->setValue("s/k", 2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
