/*
 * Tests QCoreSettingsManager and the IfSettings groups it opens: which ini file and section a
 * group name maps to in the core, local and global folders, child groups as dotted sections of the
 * same file, removal of a child with its dotted descendants only, groups that stop working once
 * their profile is no longer current, refusal of unsafe names with a log line, values nested too
 * deep, wide-character buffers, and query with reference counting. The fixture gives each test a
 * temporary folder, a QCoreLog writing into it and a manager based at "base" inside it. Values
 * reach the file when the last reference to a group is released, so tests reset their pointers
 * before reading files.
 */
#include "IfSettings.h"
#include "NestedSettingsValue.h"
#include "QCoreLog.h"
#include "QCoreSettings.h"
#include "QCoreSettingsManager.h"
#include "QIfPtr.h"
#include "CoreTestFiles.h"
#include "VariantStreamCheck.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cwchar>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // Only the base path is set; the folder itself is not created, which lets
    // UnsafeNamesAreRefusedWithALogLine check that a refused open writes nothing at all.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manager.setBasePath(base());
    }

    QString base() const { return m_dir.filePath("base"); }

    // adopt takes over the reference openGlobal handed out without adding one; a failed open gives
    // an empty pointer, which tests check with ASSERT_TRUE.
    QIfPtr<IfSettings> openGlobal(const QString& group)
    {
        IfSettings* out = nullptr;
        QIfPtr<IfSettings> result;
        if (m_manager.openGlobal(group, &out))
            result.adopt(out);
        return result;
    }

    // Each log line reads "time | id | address | text\r\n": the fourth field onward is the text
    // and chopped(2) drops the line end.
    QStringList logTexts()
    {
        QStringList lines;
        m_log.lines(&lines, 0);
        QStringList texts;
        for (const QString& line : lines)
            texts.append(line.section(" | ", 3).chopped(2));
        return texts;
    }

    // Declared first so it exists before the log and manager use its paths and is removed after
    // them.
    QTemporaryDir m_dir;
    QCoreLog m_log{false, m_dir.filePath("logs"), m_dir.path()};
    QCoreSettingsManager m_manager{&m_log};
};

} // namespace

// The file is named after the group's first dotted part and the section after the whole name; core
// groups go to core/, local and global ones under core/local/<profile>/ and
// core/global/<profile>/, so "Gui.window" lands in core/Gui.ini as [Gui.window]. The profile name
// "P 1" is used as the folder name unchanged.
TEST_F(SettingsTest, FilesAndSectionsFollowTheGroupName)
{
    using Open = bool (QCoreSettingsManager::*)(const QString&, IfSettings**);
    using OpenWide = bool (QCoreSettingsManager::*)(const wchar_t*, IfSettings**);
    struct Case
    {
        Open open;
        OpenWide openWide;   // used instead when set
        const wchar_t* group;
        const char* file;
        const char* section;
    };
    const Case cases[] = {
        {&QCoreSettingsManager::openCore, nullptr, L"Scheduler", "core/Scheduler.ini", "[Scheduler]"},
        {nullptr, &QCoreSettingsManager::openCore, L"Gui.window", "core/Gui.ini", "[Gui.window]"},
        {&QCoreSettingsManager::openLocal, nullptr, L"A.b", "core/local/P 1/A.ini", "[A.b]"},
        {nullptr, &QCoreSettingsManager::openLocal, L"Cache", "core/local/P 1/Cache.ini", "[Cache]"},
        {&QCoreSettingsManager::openGlobal, nullptr, L"Scheduler", "core/global/P 1/Scheduler.ini", "[Scheduler]"},
        {nullptr, &QCoreSettingsManager::openGlobal, L"Ovra.x.y", "core/global/P 1/Ovra.ini", "[Ovra.x.y]"},
    };
    m_manager.setProfile("P 1");
    for (const Case& c : cases) {
        const QString group = QString::fromWCharArray(c.group);
        IfSettings* out = nullptr;
        // Calls the wide-character overload when the case sets one, otherwise the QString
        // overload.
        const bool opened = c.openWide ? (m_manager.*c.openWide)(c.group, &out) : (m_manager.*c.open)(group, &out);
        ASSERT_TRUE(opened) << qPrintable(group);
        QIfPtr<IfSettings> settings;
        settings.adopt(out);
        EXPECT_EQ(group, settings->group());
        settings->setValue("key", 1);
        settings.reset();   // the last reference writes the file
        // A byte-exact match: the file holds only the section line and the one key.
        EXPECT_EQ(QByteArray(c.section) + "\nkey=1\n", coretest::readFile(base() + "/" + c.file)) << c.file;
    }
    EXPECT_EQ(base(), m_manager.basePath());
}

// A child "c" of "A.b" is group "A.b.c", kept as a further section of A.ini; values() returns only
// the group's own section, with nested keys as "nested/y".
TEST_F(SettingsTest, ChildGroupsAreSectionsOfTheSameFile)
{
    m_manager.setProfile("P");
    QIfPtr<IfSettings> parent = openGlobal("A.b");
    ASSERT_TRUE(parent);
    IfSettings* out = nullptr;
    ASSERT_TRUE(parent->openChild(L"c", &out));
    QIfPtr<IfSettings> child;
    child.adopt(out);
    EXPECT_EQ("A.b.c", child->group());
    // openChild refuses a null out.
    EXPECT_FALSE(parent->openChild("d", nullptr));

    parent->setValues({{"x", 1}, {"nested/y", "two"}});
    child->setValue(L"z", L"three");
    using Values = QHash<QString, QVariant>;
    EXPECT_EQ(Values({{"x", 1}, {"nested/y", "two"}}), parent->values());
    EXPECT_EQ(Values({{"z", "three"}}), child->values());
    parent.reset();
    child.reset();

    QSettings file(base() + "/core/global/P/A.ini", QSettings::IniFormat);
    EXPECT_EQ(QStringList({"A.b", "A.b.c"}), file.childGroups());
    EXPECT_EQ(QVariant("three"), file.value("A.b.c/z"));
    EXPECT_EQ(QVariant("two"), file.value("A.b/nested/y"));
}

// Removing "server1" must take "server1.x" with it but keep "server10" and "server2", whose names
// only begin with the same characters.
TEST_F(SettingsTest, RemoveChildTakesTheChildAndItsDescendantsOnly)
{
    m_manager.setProfile("P");
    QIfPtr<IfSettings> list = openGlobal("OvraConnectionManager");
    ASSERT_TRUE(list);
    list->setValue("count", 3);
    for (const char* name : {"server1", "server1.x", "server10", "server2"}) {
        IfSettings* out = nullptr;
        ASSERT_TRUE(list->openChild(name, &out));
        out->setValue("host", name);
        // Not adopted, so the reference openChild handed out is released by hand.
        out->decRef();
    }
    list->removeChild(L"server1");
    list.reset();

    QSettings file(base() + "/core/global/P/OvraConnectionManager.ini", QSettings::IniFormat);
    EXPECT_EQ(QStringList({"OvraConnectionManager", "OvraConnectionManager.server10", "OvraConnectionManager.server2"}),
              file.childGroups());
    EXPECT_EQ(QVariant("server10"), file.value("OvraConnectionManager.server10/host"));
}

// Core's server list holding a value nested deeper than Qt's reader
// survives: the list's keys read without it, the log names the file and the
// key, and the other keys are written back as they were. A value nested to
// the bound is read and kept as any other.
TEST_F(SettingsTest, AValueNestedTooDeepIsLeftOutAndTheFilesOtherKeysStay)
{
    m_manager.setProfile("P");
    const QString file = base() + "/core/global/P/OvraConnectionManager.ini";
    // Depths exactly at the bound, one over it, and far beyond it.
    const int bound = VariantStreamCheck::MaxDepth;
    for (const int depth : {bound, bound + 1, 30000}) {
        SCOPED_TRACE(depth);
        // Each depth starts from a fresh file.
        QFile::remove(file);
        {
            QIfPtr<IfSettings> list = openGlobal("OvraConnectionManager");
            ASSERT_TRUE(list);
            list->setValue("servers", 1);
            IfSettings* out = nullptr;
            ASSERT_TRUE(list->openChild("server0", &out));
            QIfPtr<IfSettings> server;
            server.adopt(out);
            server->setValues({{"address", "10.0.0.1"}, {"port", 4000}, {"login", "admin"}});
        }
        // Inserted right after the section header, so the deep value belongs to server0.
        const QByteArray deepLine = "presets=" + nestedSettingsValue(depth);
        QList<QByteArray> fileLines = coretest::readFile(file).split('\n');
        const int section = fileLines.indexOf("[OvraConnectionManager.server0]");
        ASSERT_GE(section, 0);
        fileLines.insert(section + 1, deepLine);
        coretest::writeFile(file, fileLines.join('\n'));
        // Counted so only log lines from the reopening below are checked.
        const int logged = logTexts().size();

        {
            QIfPtr<IfSettings> server = openGlobal("OvraConnectionManager.server0");
            ASSERT_TRUE(server);
            EXPECT_EQ(QVariant("10.0.0.1"), server->value("address", QVariant()));
            // Read back from the file as text, so the port comes back as "4000".
            EXPECT_EQ(QVariant("4000"), server->value("port", QVariant()));
            // A write makes the release write the file back, which is what shows whether other
            // keys survive.
            server->setValue("password", "secret");
        }
        const QStringList lines = logTexts().mid(logged);
        // Over the bound exactly one log line, naming the file and the "[section] key" of the
        // left-out value.
        if (depth > bound) {
            EXPECT_EQ(1, lines.size()) << qPrintable(lines.join('\n'));
            EXPECT_TRUE(lines.join('\n').contains(file)) << qPrintable(lines.join('\n'));
            EXPECT_TRUE(lines.join('\n').contains("[OvraConnectionManager.server0] presets"))
                << qPrintable(lines.join('\n'));
        } else {
            EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));
        }
        const QList<QByteArray> after = coretest::readFile(file).split('\n');
        EXPECT_TRUE(after.contains("password=secret"));
        // The deep line is written back only when it was within the bound; every other original
        // line stays either way.
        EXPECT_EQ(depth <= bound, after.contains(deepLine));
        for (const QByteArray& line : qAsConst(fileLines)) {
            if (line != deepLine) {
                EXPECT_TRUE(after.contains(line)) << line.constData();
            }
        }
    }
}

// A child's descendants are the sections whose names go on from the child's
// name with a dot. Sections whose names merely begin with the same characters
// are siblings and stay, whatever the characters after the common part.
TEST_F(SettingsTest, RemoveChildStopsAtTheNameBoundary)
{
    // Siblings that differ from "S.task.1" right after the common part (digit, letter, underscore,
    // hyphen, space), by case, or by a missing dot, next to the real dotted descendants.
    const QStringList sections = {"S",          "S.task",    "S.task.1",  "S.task.1.a", "S.task.1.a.b",
                                  "S.task.10",  "S.task.1x", "S.task.1_", "S.task.1-x", "S.task.1 ",
                                  "S.Task.1",   "S.task.2",  "S.tasks",   "S.task1",    "Stask.1"};
    const struct
    {
        const char* name;
        QStringList removed;
    } cases[] = {
        {"task.1", {"S.task.1", "S.task.1.a", "S.task.1.a.b"}},
        {"task.1.a", {"S.task.1.a", "S.task.1.a.b"}},
        {"task.1x", {"S.task.1x"}},
        {"task.1 ", {"S.task.1 "}},
        {"Task.1", {"S.Task.1"}},
        {"task.3", {}},
        {"task.", {}},
        {"", {}},
        // The dotted tree below "task": the scheduler never lets a task id be
        // a dotted prefix of another one for this reason.
        {"task", {"S.task", "S.task.1", "S.task.1.a", "S.task.1.a.b", "S.task.10", "S.task.1x", "S.task.1_",
                  "S.task.1-x", "S.task.1 ", "S.task.2"}},
    };
    m_manager.setProfile("P");
    const QString path = base() + "/core/global/P/S.ini";
    // The file is rebuilt before each case, every section holding a plain and a nested key, so
    // each removal starts from the same fifteen sections.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        {
            QSettings file(path, QSettings::IniFormat);
            for (const QString& section : sections) {
                file.setValue(section + "/key", section);
                file.setValue(section + "/nested/key", section);
            }
        }
        QIfPtr<IfSettings> group = openGlobal("S");
        ASSERT_TRUE(group);
        group->removeChild(QString::fromUtf8(c.name));
        group.reset();

        QStringList expected = sections;
        for (const QString& gone : c.removed)
            expected.removeOne(gone);
        // Both lists are sorted before comparing, so childGroups' order is not relied on.
        expected.sort();
        QSettings file(path, QSettings::IniFormat);
        QStringList kept = file.childGroups();
        kept.sort();
        EXPECT_EQ(expected, kept);
        // Surviving sections keep both their plain and their nested key.
        for (const QString& section : qAsConst(kept)) {
            EXPECT_EQ(QVariant(section), file.value(section + "/key")) << qPrintable(section);
            EXPECT_EQ(QVariant(section), file.value(section + "/nested/key")) << qPrintable(section);
        }
    }
}

// A group opened under P stops working once P is cleared or another profile is set: group() is
// empty, values come back as the default, writes, removals and openChild do nothing; setting P
// again makes it work again.
TEST_F(SettingsTest, GroupWorksOnlyWhileItsProfileIsCurrent)
{
    m_manager.setProfile("P");
    QIfPtr<IfSettings> settings = openGlobal("Scheduler");
    ASSERT_TRUE(settings);
    settings->setValue("kept", 1);
    EXPECT_TRUE(settings->isValid());

    struct Step
    {
        const char* what;
        QString profile;   // null: clearProfile
        bool valid;
    };
    const Step steps[] = {
        {"cleared", QString(), false},
        {"another profile", "Q", false},
        {"same identifier again", "P", true},
        {"cleared again", QString(), false},
    };
    for (const Step& step : steps) {
        if (step.profile.isNull())
            m_manager.clearProfile();
        else
            m_manager.setProfile(step.profile);
        EXPECT_EQ(step.valid, settings->isValid()) << step.what;
        EXPECT_EQ(step.valid ? QString("Scheduler") : QString(), settings->group()) << step.what;
        EXPECT_EQ(step.valid ? QVariant(1) : QVariant(7), settings->value("kept", 7)) << step.what;
        settings->setValue("written", step.what);
        EXPECT_EQ(step.valid ? QVariant(step.what) : QVariant(), settings->value("written", QVariant())) << step.what;
        settings->removeChild("any");
        // Preset to a non-null value, so a failing openChild must itself clear child before the
        // decRef check below.
        IfSettings* child = reinterpret_cast<IfSettings*>(0x1);
        EXPECT_EQ(step.valid, settings->openChild("child", &child)) << step.what;
        if (child)
            child->decRef();
        // While valid, "kept" and "written" are the group's two values.
        EXPECT_EQ(step.valid ? 2 : 0, settings->values().size()) << step.what;
    }
    settings.reset();
    QSettings file(base() + "/core/global/P/Scheduler.ini", QSettings::IniFormat);
    // The file holds the write from the third step, the last one made while the group was valid.
    EXPECT_EQ(QVariant("same identifier again"), file.value("Scheduler/written"));
}

// Opening succeeds with no profile current, yet the group stays unusable even after a profile is
// set, and its write never reaches a file.
TEST_F(SettingsTest, CoreGroupOpenedWithoutProfileIsUnusable)
{
    IfSettings* out = nullptr;
    ASSERT_TRUE(m_manager.openCore("Core", &out));
    QIfPtr<IfSettings> settings;
    settings.adopt(out);
    EXPECT_FALSE(settings->isValid());
    settings->setValue("key", 1);
    m_manager.setProfile("P");
    EXPECT_FALSE(settings->isValid());   // it was opened under no profile at all
    settings.reset();
    EXPECT_FALSE(QFile::exists(base() + "/core/Core.ini"));
}

// For each unsafe name or profile, both opens fail, set out to null and add one log line each, the
// last one starting with "Settings group \"".
TEST_F(SettingsTest, UnsafeNamesAreRefusedWithALogLine)
{
    struct Case
    {
        const char* what;
        QString profile;   // null: no profile
        QString group;
        bool core;
    };
    const Case cases[] = {
        {"empty group", "P", "", true},
        {"group starting with a dot", "P", ".x", true},
        {"slash in the file part", "P", "a/b.c", true},
        {"parent in the file part", "P", "../x", false},
        {"backslash in the file part", "P", "a\\b", false},
        {"NUL in the file part", "P", QString("x") + QChar(u'\0') + "y", false},
        {"no profile", QString(), "Scheduler", false},
        {"empty profile", "", "Scheduler", false},
        {"parent profile", "..", "Scheduler", false},
        {"profile with slash", "p/../../q", "Scheduler", false},
        {"profile with backslash", "p\\q", "Scheduler", false},
        {"profile with NUL", QString("p") + QChar(u'\0'), "Scheduler", false},
    };
    for (const Case& c : cases) {
        if (c.profile.isNull())
            m_manager.clearProfile();
        else
            m_manager.setProfile(c.profile);
        // lines with a null list only counts the log's lines.
        const int linesBefore = m_log.lines(nullptr, 0);
        // Preset to a non-null value so the test sees the refusal reset it.
        IfSettings* out = reinterpret_cast<IfSettings*>(0x1);
        const bool opened = c.core ? m_manager.openCore(c.group, &out) : m_manager.openLocal(c.group, &out);
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(nullptr, out) << c.what;
        out = reinterpret_cast<IfSettings*>(0x1);
        EXPECT_FALSE(m_manager.openGlobal(c.group, &out)) << c.what;
        EXPECT_EQ(nullptr, out) << c.what;
        EXPECT_EQ(linesBefore + 2, m_log.lines(nullptr, 0)) << c.what;
        EXPECT_TRUE(logTexts().constLast().startsWith("Settings group \"")) << qPrintable(logTexts().constLast());
    }
    EXPECT_TRUE(logTexts().contains("Settings group \"Scheduler\" cannot be opened: no profile is current."));
    // The file part is the text before the first dot, which for "../x" is empty.
    EXPECT_TRUE(logTexts().contains(
        "Settings group \"../x\" cannot be opened: \"\" is no safe file name."));
    // Nothing was written anywhere.
    EXPECT_FALSE(QFile::exists(base()));

    // A dotted name whose first part is plain stays allowed.
    m_manager.setProfile("P");
    // The file part of "a..b" is "a", so the empty part between the dots is not refused.
    EXPECT_TRUE(openGlobal("a..b"));
}

// Reading a five-character wide value needs six places for the terminating zero; sizes 5, 0 and -1
// leave the buffer as it was.
TEST_F(SettingsTest, WideValueNeedsRoomForTheTerminatingZero)
{
    m_manager.setProfile("P");
    QIfPtr<IfSettings> settings = openGlobal("Texts");
    ASSERT_TRUE(settings);
    settings->setValue(L"word", L"abcd\u00e9");   // five characters
    struct Case
    {
        int size;
        const wchar_t* expected;
    };
    const Case cases[] = {{6, L"abcd\u00e9"}, {5, L"untouched"}, {0, L"untouched"}, {-1, L"untouched"}};
    for (const Case& c : cases) {
        wchar_t buffer[16] = L"untouched";
        settings->value(L"word", buffer, c.size);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(buffer)) << c.size;
    }
    // A null buffer is not written to.
    settings->value(L"word", nullptr, 6);
    wchar_t buffer[4] = L"xyz";
    // A missing key yields an empty string when the buffer has room.
    settings->value(L"missing", buffer, 4);
    EXPECT_EQ(std::wstring(L""), std::wstring(buffer));
}

// openGlobal hands out one reference and each successful query adds one, giving 3; an unknown id
// is refused with asked set to null, and decRef answers 1 while references remain and 0 for the
// last.
TEST_F(SettingsTest, QueryAndReferences)
{
    m_manager.setProfile("P");
    IfSettings* out = nullptr;
    ASSERT_TRUE(m_manager.openGlobal(L"Counted", &out));
    auto* settings = static_cast<QCoreSettings*>(out);
    EXPECT_EQ(1, settings->refCount());
    void* asked = nullptr;
    EXPECT_TRUE(out->query(IfSettings::IID, &asked));
    EXPECT_EQ(static_cast<void*>(out), asked);
    EXPECT_TRUE(out->query(IfUnknownObject::IID, &asked));
    EXPECT_EQ(3, settings->refCount());
    EXPECT_FALSE(out->query(IfUnknownInterface::IID, &asked));
    EXPECT_EQ(nullptr, asked);
    EXPECT_EQ(1, out->decRef());
    EXPECT_EQ(1, out->decRef());
    EXPECT_EQ(0, out->decRef());

    void* manager = nullptr;
    // The manager answers for IfSettingsManager with its own interface pointer; openGlobal with a
    // null out fails.
    EXPECT_TRUE(m_manager.query(IfSettingsManager::IID, &manager));
    EXPECT_EQ(static_cast<void*>(static_cast<IfSettingsManager*>(&m_manager)), manager);
    EXPECT_FALSE(m_manager.openGlobal("Counted", nullptr));
}
