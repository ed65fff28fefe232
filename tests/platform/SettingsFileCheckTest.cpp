// A settings file holding values Qt's reader cannot take: mended in place
// with a copy of it as it was, read from a mended copy when it cannot be
// changed, checked again whenever Qt would read it again, and each value
// refused named in the log.
#include "NestedSettingsValue.h"
#include "QCheckedSettings.h"
#include "SettingsFileCheck.h"
#include "VariantStreamCheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    static void put(const QString& file, const QByteArray& text)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }

    static QByteArray bytes(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
    }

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

// As root no mode bit stops a write: the copy cannot be kept because a
// folder is in its place, and a file that cannot be mended with its copy
// kept is not changed.
TEST_F(SettingsFileCheckTest, AFileThatCannotBeMendedIsReadFromAMendedCopy)
{
    const QString file = path("core.ini");
    const QByteArray before = "[CORE]\nlog_size=100\nbad=" + deep() + "\n";
    put(file, before);
    const QByteArray digest = QCryptographicHash::hash(before, QCryptographicHash::Sha1).toHex().left(16);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(".core.ini.refused-" + digest));

    const QString admitted = SettingsFileCheck::admit(file, m_log);
    ASSERT_NE(file, admitted);
    EXPECT_EQ(before, bytes(file));
    EXPECT_EQ(QByteArray("[CORE]\nlog_size=100\n"), bytes(admitted));
    ASSERT_EQ(1, m_lines.size());
    EXPECT_TRUE(m_lines.first().contains("[CORE] bad")) << qPrintable(m_lines.first());
    EXPECT_TRUE(m_lines.first().contains("cannot be mended")) << qPrintable(m_lines.first());

    // Unchanged, it is given the same copy without a second line.
    EXPECT_EQ(admitted, SettingsFileCheck::admit(file, m_log));
    EXPECT_EQ(1, m_lines.size());
    QCheckedSettings settings(file, m_log);
    EXPECT_EQ(admitted, settings.fileName());
    EXPECT_EQ(QVariant("100"), settings.value("CORE/log_size"));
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
