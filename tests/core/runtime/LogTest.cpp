#include "IfCallback.h"
#include "QCoreLog.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "CoreTestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

// Counts notifications and runs an optional action inside each.
class LineCounter final : public QCoreRefCounted<IfCallback>
{
public:
    bool query(const Uuid&, void**) override { return false; }
    void call(int, IfUnknownObject* object, void* data, int value) override
    {
        ++calls;
        EXPECT_EQ(nullptr, object);
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(0, value);
        if (action)
            action();
    }
    int calls = 0;
    std::function<void()> action;
};

// The texts of the lines of a log file, without time stamps and labels.
QStringList textsOf(const QByteArray& bytes)
{
    QStringList texts;
    for (const QString& line : QString::fromLatin1(bytes).split("\r\n", Qt::SkipEmptyParts))
        texts.append(line.section(" | ", 3));
    return texts;
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString logsPath() const { return path("logs"); }
    QString logFile(int number) const { return logsPath() + QString("/log%1.txt").arg(number); }
    // The texts in each file present, by number.
    std::map<int, QStringList> files() const
    {
        std::map<int, QStringList> result;
        for (int number = 1; number <= 5; ++number) {
            if (QFile::exists(logFile(number)))
                result[number] = textsOf(coretest::readFile(logFile(number)));
        }
        return result;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LogTest, LinesHaveTheExactForm)
{
    QCoreLog log(false, logsPath(), path("app"));
    log.add("a\r\nb\n", "networkPlugins", "Core");
    const QString longId(40, 'i');
    log.add("x %1 %2", longId, "a%3");

    const QByteArray bytes = coretest::readFile(logFile(1));
    const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    ASSERT_EQ(5, lines.size()) << bytes.constData();   // four lines and the rest after the last break
    const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4} $");
    const QString labels = "| networkPlugins                 | Core                 | ";
    const QStringList bodies = {labels + "a", labels + "b", labels,
                                "| " + longId + " | a%3                  | x %1 %2", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(stamp.match(lines[i].left(20)).hasMatch()) << qPrintable(lines[i]);
        EXPECT_EQ(bodies[i], lines[i].mid(20));
    }
    EXPECT_EQ("", lines[4]);

    // The tail holds the same lines, line breaks included.
    QStringList tail;
    EXPECT_EQ(4, log.lines(&tail, 0));
    ASSERT_EQ(4, tail.size());
    EXPECT_EQ(bytes, tail.join("").toLatin1());
}

TEST_F(LogTest, FileBytesAreLatin1WithQuestionMarks)
{
    QCoreLog log(false, logsPath(), path("app"));
    log.add(QString::fromUtf8("caf\u00e9 \u20ac \U0001F600"), "", "Core");
    const QByteArray bytes = coretest::readFile(logFile(1));
    EXPECT_TRUE(bytes.endsWith("| caf\xe9 ? ??\r\n")) << bytes.constData();
    QStringList tail;
    log.lines(&tail, 0);
    EXPECT_TRUE(tail.value(0).endsWith(QString::fromUtf8("caf\u00e9 \u20ac \U0001F600\r\n")));
}

TEST_F(LogTest, StartsInTheNewestFilePresent)
{
    struct Case
    {
        const char* what;
        QList<int> present;
        int opened;   // the file that receives the first message
        int next;     // the file opened by the rotation after it
    };
    const Case cases[] = {
        {"no file", {}, 1, 2},
        {"one to three", {1, 2, 3}, 3, 4},
        {"gap below three", {3}, 3, 4},
        {"only one", {1}, 1, 2},
        {"all four", {1, 2, 3, 4}, 4, 4},
    };
    for (const Case& c : cases) {
        QDir(logsPath()).removeRecursively();
        QDir().mkpath(logsPath());
        for (int number : c.present)
            coretest::writeFile(logFile(number), QString("old%1\r\n").arg(number).toLatin1());
        QCoreLog log(false, logsPath(), path("app"));
        EXPECT_EQ(c.opened, log.currentFileNumber()) << c.what;
        log.add("first", "", "Core");
        // Appended: what the file held stays in front.
        const QByteArray before = c.present.contains(c.opened) ? QString("old%1\r\n").arg(c.opened).toLatin1() : "";
        EXPECT_TRUE(coretest::readFile(logFile(c.opened)).startsWith(before)) << c.what;
        EXPECT_TRUE(coretest::readFile(logFile(c.opened)).endsWith("| first\r\n")) << c.what;
        log.setMaxFileSize(0);
        log.add("second", "", "Core");
        EXPECT_EQ(c.next, log.currentFileNumber()) << c.what;
        EXPECT_EQ(QStringList{"second"}, textsOf(coretest::readFile(logFile(c.next)))) << c.what;
    }
}

TEST_F(LogTest, RotatesBeforeAMessageOnceTheFileIsFull)
{
    using Files = std::map<int, QStringList>;
    struct Case
    {
        const char* what;
        qint64 maxSize;
        QStringList messages;
        Files expected;
    };
    // Every line of a message with a 2-character text is 82 bytes.
    const Case cases[] = {
        {"three lines fit below 200 bytes", 200, {"m1", "m2", "m3", "m4", "m5", "m6", "m7"},
         {{1, {"m1", "m2", "m3"}}, {2, {"m4", "m5", "m6"}}, {3, {"m7"}}}},
        {"a message is never split", 100, {"m1", "m2\nm3\nm4", "m5"},
         {{1, {"m1", "m2", "m3", "m4"}}, {2, {"m5"}}}},
        {"size 0: one message per file, the oldest goes", 0, {"m1", "m2", "m3", "m4", "m5", "m6"},
         {{1, {"m3"}}, {2, {"m4"}}, {3, {"m5"}}, {4, {"m6"}}}},
        {"full fourth file shifts the others down", 82, {"m1", "m2", "m3", "m4", "m5", "m6"},
         {{1, {"m3"}}, {2, {"m4"}}, {3, {"m5"}}, {4, {"m6"}}}},
    };
    for (const Case& c : cases) {
        QDir(logsPath()).removeRecursively();
        QCoreLog log(false, logsPath(), path("app"));
        log.setMaxFileSize(c.maxSize);
        for (const QString& message : c.messages)
            log.add(message, "", "Core");
        Files found = files();
        // Size 0 leaves the first file empty until it is shifted out.
        if (found.count(1) && found[1].isEmpty())
            found.erase(1);
        EXPECT_EQ(c.expected, found) << c.what;
    }
}

TEST_F(LogTest, FullFourthFileDropsTheOldest)
{
    QDir().mkpath(logsPath());
    const QByteArray big(300, 'x');
    for (int number = 1; number <= 4; ++number)
        coretest::writeFile(logFile(number), QByteArray::number(number) + big);
    QCoreLog log(false, logsPath(), path("app"));
    log.setMaxFileSize(300);
    log.add("new", "", "Core");
    EXPECT_EQ(QByteArray::number(2) + big, coretest::readFile(logFile(1)));
    EXPECT_EQ(QByteArray::number(3) + big, coretest::readFile(logFile(2)));
    EXPECT_EQ(QByteArray::number(4) + big, coretest::readFile(logFile(3)));
    EXPECT_EQ(QStringList{"new"}, textsOf(coretest::readFile(logFile(4))));
}

TEST_F(LogTest, FailedRotationLosesThatMessageAndGoesOnWithoutAFile)
{
    QCoreLog log(false, logsPath(), path("app"));
    QIfPtr<LineCounter> counter(new LineCounter);
    log.lineNotify()->subscribe(counter.get(), 0);
    log.add("kept", "", "Core");
    ASSERT_TRUE(QDir().mkpath(logFile(2)));   // the next file cannot be opened
    log.setMaxFileSize(0);
    log.add("lost", "", "Core");
    EXPECT_FALSE(log.hasFile());
    log.add("memory only", "", "Core");

    QStringList tail;
    EXPECT_EQ(2, log.lines(&tail, 0));
    EXPECT_EQ(QStringList({"kept", "memory only"}), textsOf(tail.join("").toLatin1()));
    EXPECT_EQ(2, counter->calls);
    EXPECT_EQ(QStringList{"kept"}, textsOf(coretest::readFile(logFile(1))));
    log.lineNotify()->clear();

    // A new folder brings the file back.
    log.setPath(path("other"));
    EXPECT_TRUE(log.hasFile());
}

TEST_F(LogTest, FolderChoice)
{
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    struct Case
    {
        QString given;
        QString expected;
    };
    const Case cases[] = {
        {"", path("app/logs")},
        {"relative/logs", path("relative/logs")},
        {path("deep/er/logs"), path("deep/er/logs")},
    };
    for (const Case& c : cases) {
        QCoreLog log(false, c.given, path("app"));
        EXPECT_EQ(c.expected, log.folder()) << qPrintable(c.given);
        EXPECT_TRUE(log.hasFile()) << qPrintable(c.given);
        EXPECT_TRUE(QFile::exists(c.expected + "/log1.txt")) << qPrintable(c.given);
    }
    QDir::setCurrent(cwd);

    // A folder that cannot be made: the log works in memory.
    coretest::writeFile(path("plain"), "not a folder");
    QCoreLog log(false, path("plain/logs"), path("app"));
    EXPECT_FALSE(log.hasFile());
    log.add("still kept", "", "Core");
    QStringList tail;
    EXPECT_EQ(1, log.lines(&tail, 0));
}

TEST_F(LogTest, TailKeepsTheLastHundredLinesNumbered)
{
    QCoreLog log(false, logsPath(), path("app"));
    for (int i = 0; i < 150; ++i)
        log.add(QString("line %1").arg(i), "", "Core");
    struct Case
    {
        int since;
        int count;
        QString first;
    };
    const Case cases[] = {
        {0, 100, "line 50"}, {-5, 100, "line 50"}, {60, 90, "line 60"},
        {149, 1, "line 149"}, {150, 0, ""}, {400, 0, ""}, {INT_MIN, 100, "line 50"},
    };
    for (const Case& c : cases) {
        QStringList out{"kept"};
        EXPECT_EQ(150, log.lines(&out, c.since)) << c.since;
        ASSERT_EQ(c.count + 1, out.size()) << c.since;
        EXPECT_EQ("kept", out.first());   // appended, never cleared
        if (c.count) {
            EXPECT_TRUE(out.at(1).endsWith("| " + c.first + "\r\n")) << c.since;
        }
    }
}

TEST_F(LogTest, CheckTraceAndLog)
{
    QCoreLog log(false, logsPath(), path("app"));
    EXPECT_TRUE(log.check(true, "fine"));
    log.trace("hidden", "t", "Kov");
    EXPECT_FALSE(log.isTrace());
    EXPECT_FALSE(log.check(false, "bad"));
    log.setTrace(true);
    EXPECT_TRUE(log.isTrace());
    log.trace("shown", "t", "Kov");
    log.setTrace(false);
    log.log("always", nullptr, nullptr);
    log.trace(nullptr, nullptr, nullptr);

    QStringList tail;
    EXPECT_EQ(3, log.lines(&tail, 0));
    ASSERT_EQ(3, tail.size());
    EXPECT_TRUE(tail[0].endsWith(QString("|").leftJustified(33) + "| Core                 | bad\r\n"))
        << qPrintable(tail[0]);
    EXPECT_TRUE(tail[1].endsWith("| t                              | Kov                  | shown\r\n"));
    EXPECT_TRUE(tail[2].endsWith("| " + QString(30, ' ') + " | " + QString(20, ' ') + " | always\r\n"));
}

TEST_F(LogTest, NotifiesOncePerMessageOutsideItsLock)
{
    QCoreLog log(false, logsPath(), path("app"));
    QIfPtr<LineCounter> counter(new LineCounter);
    int next = 0;
    QStringList seen;
    // Reading the lines from inside the notification must not deadlock.
    counter->action = [&] { next = log.lines(&seen, next); };
    log.lineNotify()->subscribe(counter.get(), 0);
    log.add("one\ntwo", "", "Core");
    log.add("three", "", "Core");
    EXPECT_EQ(2, counter->calls);
    EXPECT_EQ(3, next);
    EXPECT_EQ(QStringList({"one", "two", "three"}), textsOf(seen.join("").toLatin1()));
    log.lineNotify()->clear();

    void* out = nullptr;
    EXPECT_TRUE(log.query(IfAppLog::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfAppLog*>(&log)), out);
    EXPECT_FALSE(log.query(IID_IfNotify, &out));
}

TEST_F(LogTest, EchoWritesTheFileBytesToStandardOutput)
{
    const QString captured = path("stdout.txt");
    std::fflush(stdout);
    const int saved = dup(fileno(stdout));
    ASSERT_NE(nullptr, std::freopen(qPrintable(captured), "w", stdout));
    {
        QCoreLog log(true, logsPath(), path("app"));
        log.add("echo %s %n\nsecond", "id", "Core");
        QCoreLog quiet(false, path("quiet"), path("app"));
        quiet.add("not echoed", "id", "Core");
    }
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    EXPECT_EQ(coretest::readFile(logFile(1)), coretest::readFile(captured));
    EXPECT_EQ(QStringList({"echo %s %n", "second"}), textsOf(coretest::readFile(captured)));
}

TEST_F(LogTest, LongFieldsAndLongMessagesAreCutAndSaySo)
{
    const QString smiley = QString::fromUtf8("\U0001F600");
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << QString("n%1").arg(i);
    QStringList thousand;
    for (int i = 0; i < 1000; ++i)
        thousand << QString("m%1").arg(i);
    struct Case
    {
        const char* what;
        QString message;
        QString id;
        QString address;
        // The tail's lines as "id|address|text", labels without padding.
        QStringList expected;
    };
    const QString text2048(QCoreLog::kMaxTextLength, 't');
    const QString label256(QCoreLog::kMaxLabelLength, 'l');
    const Case cases[] = {
        {"a text at the bound stays whole", text2048, "i", "a", {"i|a|" + text2048}},
        {"one character more is cut", text2048 + "u", "i", "a",
         {"i|a|" + text2048 + "... (2049 characters)"}},
        {"a pair is never split", QString(QCoreLog::kMaxTextLength - 1, 't') + smiley, "i", "a",
         {"i|a|" + QString(QCoreLog::kMaxTextLength - 1, 't') + "... (2049 characters)"}},
        {"each line on its own", "short\r\n" + text2048 + "uu\n", "i", "a",
         {"i|a|short", "i|a|" + text2048 + "... (2050 characters)", "i|a|"}},
        {"labels at the bound stay whole", "x", label256, label256, {label256 + "|" + label256 + "|x"}},
        {"longer labels are cut", "x", label256 + "d", label256 + "dd",
         {label256 + "... (257 characters)|" + label256 + "... (258 characters)|x"}},
        {"a hundred lines stay whole", hundred.join("\n"), "i", "a",
         [&] {
             QStringList lines;
             for (const QString& line : hundred)
                 lines << "i|a|" + line;
             return lines;
         }()},
        {"from the hundred and first on, the rest is counted", hundred.join("\n") + "\n", "i", "a",
         [&] {
             QStringList lines;
             for (const QString& line : hundred.mid(0, 99))
                 lines << "i|a|" + line;
             return lines << "i|a|... (2 more lines)";
         }()},
        {"a thousand lines", thousand.join("\r\n"), "i", "a",
         [&] {
             QStringList lines;
             for (const QString& line : thousand.mid(0, 99))
                 lines << "i|a|" + line;
             return lines << "i|a|... (901 more lines)";
         }()},
    };
    for (const Case& c : cases) {
        QDir(logsPath()).removeRecursively();
        QCoreLog log(false, logsPath(), path("app"));
        log.add(c.message, c.id, c.address);
        QStringList tail;
        log.lines(&tail, 0);
        QStringList found;
        for (QString line : tail) {
            line.chop(2);
            const QStringList fields = line.mid(22).split(" | ");
            found << fields.value(0).trimmed() + "|" + fields.value(1).trimmed() + "|" + fields.mid(2).join(" | ");
        }
        EXPECT_EQ(c.expected, found) << c.what;
        // The file holds the same lines.
        EXPECT_EQ(tail.join("").toLatin1(), coretest::readFile(logFile(1))) << c.what;
    }
}

TEST_F(LogTest, LinesOfMegabytesKeepTheHistory)
{
    QCoreLog log(false, logsPath(), path("app"));
    for (int i = 0; i < 20; ++i)
        log.add(QString("history %1").arg(i), "ovraConnection", "127.0.0.1");
    // As a server address of 10 MB does at every reconnect: in the text, in
    // the address, in the id.
    const QString huge(10 * 1024 * 1024, '9');
    for (int i = 0; i < 50; ++i) {
        switch (i % 3) {
        case 0: log.add("Connecting...", "ovraConnection", huge); break;
        case 1: log.add("Cannot connect to " + huge, "ovraConnection", "host"); break;
        default: log.add("x", huge, "host"); break;
        }
    }

    QStringList kept;
    for (int number = 1; number <= 4; ++number)
        kept << textsOf(coretest::readFile(logFile(number)));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(kept.contains(QString("history %1").arg(i))) << i;
    EXPECT_TRUE(kept.contains("Cannot connect to " + QString(QCoreLog::kMaxTextLength - 18, '9') +
                              "... (10485778 characters)"));

    QStringList tail;
    EXPECT_EQ(70, log.lines(&tail, 0));
    qint64 length = 0;
    for (const QString& line : tail)
        length += line.size();
    // Every line of the tail is at most a few thousand characters.
    EXPECT_LT(length, 100 * 4000);
    // The address and the id, cut.
    EXPECT_TRUE(tail.join("").contains(QString(QCoreLog::kMaxLabelLength, '9') + "... (10485760 characters)"));
}
