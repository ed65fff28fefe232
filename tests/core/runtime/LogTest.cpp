/*
 * Tests QCoreLog, which writes each message as lines of time stamp, id, address and text into
 * numbered files in one folder. It also keeps the last hundred lines in memory as a tail read
 * through lines(), and notifies subscribers once per message. The tests cover the exact line form
 * and the Latin-1 file bytes, the file chosen at start, rotation when a file is full and shifting
 * when four are full, and falling back to memory when no file opens. They also cover the bounds on
 * labels, texts and whole messages, and the escaping that keeps each file line one entry. The
 * LogTest fixture gives each test its own temporary folder. files() and textsOf() reduce files to
 * their texts, and unescape reads escapes back for a randomized round trip.
 */
#include "IfCallback.h"
#include "QCoreLog.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "CoreTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <vector>
#include <unistd.h>

namespace {

// Counts notifications and runs an optional action inside each.
class LineCounter final : public QCoreRefCounted<IfCallback>
{
public:
    // Refuses every query. The log's notifications need only call.
    bool query(const Uuid&, void**) override { return false; }
    // Checks that the log notifies with no object, no data and value 0, then runs the optional
    // action inside the notification.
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
    // section from the fourth " | "-separated field onward drops stamp, id and address but keeps
    // any " | " inside the text.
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
        // Files are scanned up to 5, so a stray fifth file would show up in a comparison.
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
    // The first argument is the echo flag: true also copies every written line to standard output.
    QCoreLog log(false, logsPath(), path("app"));
    // CRLF and a lone LF both end a line, so this gives "a", "b" and an empty third line for the
    // trailing break.
    log.add("a\r\nb\n", "networkPlugins", "Core");
    const QString longId(40, 'i');
    // The %-sequences are written literally. A 40-character id is within the label bound, so it
    // stays whole and widens its column past 30.
    log.add("x %1 %2", longId, "a%3");

    const QByteArray bytes = coretest::readFile(logFile(1));
    const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    ASSERT_EQ(5, lines.size()) << bytes.constData();   // four lines and the rest after the last break
    // The stamp takes exactly 20 characters: time, date and a trailing blank.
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
    // lines returns the total number of lines written and appends each one with its CRLF, so
    // joined they equal the file bytes.
    EXPECT_EQ(4, log.lines(&tail, 0));
    ASSERT_EQ(4, tail.size());
    EXPECT_EQ(bytes, tail.join("").toLatin1());
}

TEST_F(LogTest, FileBytesAreLatin1WithQuestionMarks)
{
    QCoreLog log(false, logsPath(), path("app"));
    // é is in Latin-1 and € is not. The emoji is a surrogate pair, so it becomes two question
    // marks in the file.
    log.add(QString::fromUtf8("caf\u00e9 \u20ac \U0001F600"), "", "Core");
    const QByteArray bytes = coretest::readFile(logFile(1));
    EXPECT_TRUE(bytes.endsWith("| caf\xe9 ? ??\r\n")) << bytes.constData();
    QStringList tail;
    log.lines(&tail, 0);
    // The tail keeps the original characters; only the file bytes are reduced to Latin-1.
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
    // The log opens the highest-numbered file present, even across gaps. With all four present,
    // rotation stays at 4, because the older files shift down instead.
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
        // The file is chosen at construction, before any message is added.
        QCoreLog log(false, logsPath(), path("app"));
        EXPECT_EQ(c.opened, log.currentFileNumber()) << c.what;
        log.add("first", "", "Core");
        // Appended: what the file held stays in front.
        const QByteArray before = c.present.contains(c.opened) ? QString("old%1\r\n").arg(c.opened).toLatin1() : "";
        EXPECT_TRUE(coretest::readFile(logFile(c.opened)).startsWith(before)) << c.what;
        EXPECT_TRUE(coretest::readFile(logFile(c.opened)).endsWith("| first\r\n")) << c.what;
        // Size 0 makes any file count as full, so the next message rotates.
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
    // Each prepared file holds 301 bytes, above the 300 maximum, so the new message shifts files 2
    // to 4 down, drops file 1's content and goes into file 4.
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
    // A folder where log2.txt belongs makes opening that file fail.
    ASSERT_TRUE(QDir().mkpath(logFile(2)));   // the next file cannot be opened
    log.setMaxFileSize(0);
    // The failed rotation loses this message entirely: it is not in the file, not in the tail and
    // not notified, as the counts below show.
    log.add("lost", "", "Core");
    EXPECT_FALSE(log.hasFile());
    // Without a file, messages still reach the tail and the subscribers.
    log.add("memory only", "", "Core");

    QStringList tail;
    EXPECT_EQ(2, log.lines(&tail, 0));
    EXPECT_EQ(QStringList({"kept", "memory only"}), textsOf(tail.join("").toLatin1()));
    EXPECT_EQ(2, counter->calls);
    EXPECT_EQ(QStringList{"kept"}, textsOf(coretest::readFile(logFile(1))));
    // Subscribers are cleared before counter, which was declared after log, is destroyed.
    log.lineNotify()->clear();

    // A new folder brings the file back.
    log.setPath(path("other"));
    EXPECT_TRUE(log.hasFile());
}

TEST_F(LogTest, FolderChoice)
{
    const QString cwd = QDir::currentPath();
    // Relative folders are resolved against the current directory, so it points at the test folder
    // until it is restored below.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    struct Case
    {
        QString given;
        QString expected;
    };
    // An empty folder means the app folder's logs. A relative folder is made absolute under the
    // current directory. Missing folders are created.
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
    // since is the number of the first line wanted. A value below the oldest kept, including
    // negative values and INT_MIN, gives all 100 kept lines. A value at or past the total gives
    // none. The return value is always the total, 150.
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
    // check returns its condition. Only a false condition writes the text, with an empty id and
    // address Core.
    EXPECT_TRUE(log.check(true, "fine"));
    // Trace lines are dropped while trace is off.
    log.trace("hidden", "t", "Kov");
    EXPECT_FALSE(log.isTrace());
    EXPECT_FALSE(log.check(false, "bad"));
    log.setTrace(true);
    EXPECT_TRUE(log.isTrace());
    log.trace("shown", "t", "Kov");
    log.setTrace(false);
    // Null id and address give blank labels.
    log.log("always", nullptr, nullptr);
    // Trace is off again, so even null arguments write nothing.
    log.trace(nullptr, nullptr, nullptr);

    QStringList tail;
    EXPECT_EQ(3, log.lines(&tail, 0));
    ASSERT_EQ(3, tail.size());
    // "|" left-justified to 33 is "| " plus the 30 blanks of an empty id plus one blank.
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
    // Two lines, one notification. Inside it, lines returns the new total, so next becomes 2 and
    // then 3, and each call reads only the lines it has not yet seen.
    log.add("one\ntwo", "", "Core");
    log.add("three", "", "Core");
    EXPECT_EQ(2, counter->calls);
    EXPECT_EQ(3, next);
    EXPECT_EQ(QStringList({"one", "two", "three"}), textsOf(seen.join("").toLatin1()));
    log.lineNotify()->clear();

    void* out = nullptr;
    // The log answers IfAppLog with itself but refuses IID_IfNotify, although its notifier is
    // reachable through lineNotify.
    EXPECT_TRUE(log.query(IfAppLog::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfAppLog*>(&log)), out);
    EXPECT_FALSE(log.query(IID_IfNotify, &out));
}

TEST_F(LogTest, EchoWritesTheFileBytesToStandardOutput)
{
    const QString captured = path("stdout.txt");
    // Flush, save the real stdout descriptor and send stdout to a file. dup2 restores the saved
    // descriptor below.
    std::fflush(stdout);
    const int saved = dup(fileno(stdout));
    ASSERT_NE(nullptr, std::freopen(qPrintable(captured), "w", stdout));
    {
        QCoreLog log(true, logsPath(), path("app"));
        // %s and %n come out literally in both the file and the echo.
        log.add("echo %s %n\nsecond", "id", "Core");
        // A log built without echo writes nothing to stdout.
        QCoreLog quiet(false, path("quiet"), path("app"));
        quiet.add("not echoed", "id", "Core");
    }
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    // The echo holds exactly the file bytes, stamps included.
    EXPECT_EQ(coretest::readFile(logFile(1)), coretest::readFile(captured));
    EXPECT_EQ(QStringList({"echo %s %n", "second"}), textsOf(coretest::readFile(captured)));
}

TEST_F(LogTest, LongFieldsAndLongMessagesAreCutAndSaySo)
{
    const QString smiley = QString::fromUtf8("\U0001F600");
    struct Case
    {
        const char* what;
        QString message;
        QString id;
        QString address;
        // The tail's lines as "id|address|text", labels without padding.
        QStringList expected;
    };
    // kMaxTextLength bounds the characters of one text line and kMaxLabelLength those of one
    // label.
    const QString text2048(QCoreLog::kMaxTextLength, 't');
    const QString label256(QCoreLog::kMaxLabelLength, 'l');
    const auto lines48 = [](int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QString("line %1").arg(i).leftJustified(48, '.');
        return lines;
    };
    const auto prefixed = [](const QStringList& texts) {
        QStringList lines;
        for (const QString& text : texts)
            lines << "i|a|" + text;
        return lines;
    };
    // A cut keeps what fits and reports the original length. A surrogate pair or an escape that
    // would straddle the bound is left out whole: 2047 't' plus "\r" escapes to 2049, so only the
    // 't's stay. The label of 255 'l' plus "\n" is 256 characters but escapes to 257, so it is cut
    // with "(256 characters)". The 48-character lines are 20 + 2 + 30 + 3 + 20 + 3 + 48 + 2 = 128
    // bytes. With 256-character labels a line is 590 bytes, so fewer lines fit.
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
        {"an escape is never split", QString(QCoreLog::kMaxTextLength - 1, 't') + "\rx",
         QString(QCoreLog::kMaxLabelLength - 1, 'l') + "\n", "a",
         {QString(QCoreLog::kMaxLabelLength - 1, 'l') + "... (256 characters)|a|" +
          QString(QCoreLog::kMaxTextLength - 1, 't') + "... (2049 characters)"}},
        // With one-letter labels a line of 48 characters takes 128 bytes:
        // 32 of them are a message's whole share.
        {"a message of exactly its share stays whole", lines48(32).join("\n"), "i", "a", prefixed(lines48(32))},
        {"one character more: the rest is counted in the room kept for the count",
         lines48(31).join("\n") + "\n" + QString(49, 'w'), "i", "a",
         prefixed(lines48(31)) << "i|a|... (1 more lines)"},
        {"a thousand lines", lines48(1000).join("\r\n"), "i", "a",
         prefixed(lines48(31)) << "i|a|... (969 more lines)"},
        {"longer labels leave room for fewer lines", lines48(7).join("\n"), label256, label256,
         [&] {
             QStringList lines;
             for (const QString& line : lines48(5))
                 lines << label256 + "|" + label256 + "|" + line;
             return lines << label256 + "|" + label256 + "|... (2 more lines)";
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
            // chop drops the CRLF. mid(22) skips the stamp and "| ", and the padding is trimmed.
            // Text fields are rejoined in case the text holds " | ".
            line.chop(2);
            const QStringList fields = line.mid(22).split(" | ");
            found << fields.value(0).trimmed() + "|" + fields.value(1).trimmed() + "|" + fields.mid(2).join(" | ");
        }
        EXPECT_EQ(c.expected, found) << c.what;
        // The file holds the same lines, within the message's share.
        EXPECT_EQ(tail.join("").toLatin1(), coretest::readFile(logFile(1))) << c.what;
        EXPECT_LE(QFileInfo(logFile(1)).size(), QCoreLog::kMaxMessageBytes) << c.what;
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
    const QString cannotConnect = "Cannot connect to " + huge;
    for (int i = 0; i < 50; ++i) {
        switch (i % 3) {
        case 0: log.add("Connecting...", "ovraConnection", huge); break;
        case 1: log.add(cannotConnect, "ovraConnection", "host"); break;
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
    // 20 history messages plus 50 large ones, each one line, make 70 lines.
    EXPECT_EQ(70, log.lines(&tail, 0));
    qint64 length = 0;
    for (const QString& line : tail)
        length += line.size();
    // Every line of the tail is at most a few thousand characters.
    EXPECT_LT(length, 100 * 4000);
    // The address and the id, cut.
    EXPECT_TRUE(tail.join("").contains(QString(QCoreLog::kMaxLabelLength, '9') + "... (10485760 characters)"));
}

namespace {

// What a line holds after its time stamp, labels padded as the log pads them.
QString body(const QString& id, const QString& address, const QString& text)
{
    // Pads the id to 30 and the address to 20, as the log does.
    return "| " + id.leftJustified(30) + " | " + address.leftJustified(20) + " | " + text;
}

// A reader of the log's escapes: every backslash starts one of "\\", "\r",
// "\n", "\t", "\xNN" or "\uNNNN" (upper-case hex). False for anything else.
bool unescape(const QString& field, QString* out)
{
    out->clear();
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) != '\\') {
            out->append(field.at(i));
            continue;
        }
        // A trailing backslash yields kind 0, which the default case rejects.
        const ushort kind = i + 1 < field.size() ? field.at(i + 1).unicode() : 0;
        i += 1;
        switch (kind) {
        case '\\': out->append('\\'); continue;
        case 'r': out->append('\r'); continue;
        case 'n': out->append('\n'); continue;
        case 't': out->append('\t'); continue;
        case 'x':
        case 'u': break;
        default: return false;
        }
        // Reads 2 digits after x or 4 after u, starting just past the kind letter.
        const QString hex = field.mid(i + 1, kind == 'x' ? 2 : 4);
        if (hex.size() != (kind == 'x' ? 2 : 4))
            return false;
        ushort code = 0;
        for (const QChar digit : hex) {
            const int value = QString("0123456789ABCDEF").indexOf(digit);
            if (value < 0)
                return false;
            code = ushort(code * 16 + value);
        }
        out->append(QChar(code));
        // Skips the digits. The loop's ++i then moves past the last one.
        i += hex.size();
    }
    return true;
}

} // namespace

// Whatever the labels or the text hold, every line of the file is one line
// of one message, with the log's own time stamp in front: control characters
// and backslashes are written escaped, in the file and in the tail alike.
TEST_F(LogTest, ControlCharactersAreWrittenEscapedSoEachLineIsOneEntry)
{
    // A whole line body behind its own time stamp. If a label's line break were written raw, this
    // would show up in the file as a separate entry.
    const QString forged = "12:00:00 01.01.2024 " + body("admin", "Core", "forged");
    struct Case
    {
        const char* what;
        std::function<void(QCoreLog&)> call;
        QStringList bodies;
    };
    const Case cases[] = {
        {"an id with a line of its own", [&](QCoreLog& log) { log.add("real", "ovraConnection\r\n" + forged, "host"); },
         {body(R"(ovraConnection\r\n)" + forged, "host", "real")}},
        {"an address broken every ten characters",
         [](QCoreLog& log) { log.add("Connecting...", "ovraConnection", "127.0.0.1\n127.0.0.1\n"); },
         {body("ovraConnection", R"(127.0.0.1\n127.0.0.1\n)", "Connecting...")}},
        {"the 8-bit entry: the text's lines stay lines, the labels' breaks do not",
         [&](QCoreLog& log) { log.log("first\r\nsecond", qPrintable("id\n" + forged), "address\r"); },
         {body(R"(id\n)" + forged, R"(address\r)", "first"), body(R"(id\n)" + forged, R"(address\r)", "second")}},
        {"a carriage return without a line feed stays in its line",
         [](QCoreLog& log) { log.add("a\rb\r\r\nc\n\rd", "", "Core"); },
         {body("", "Core", R"(a\rb\r)"), body("", "Core", "c"), body("", "Core", R"(\rd)")}},
        {"a backslash is escaped too, so no escape can be written by hand",
         [](QCoreLog& log) { log.add(R"(C:\new \x41 \\)", R"(\r)", "Core"); },
         {body(R"(\\r)", "Core", R"(C:\\new \\x41 \\\\)")}},
        {"other control characters and the Unicode line separators",
         [](QCoreLog& log) {
             log.add(QString("tab\tnul") + QChar(0) + "esc\x1b[31m del\x7f nel" + QChar(0x85) + "csi" + QChar(0x9b) +
                         "ls" + QChar(0x2028) + "ps" + QChar(0x2029) + "nbsp" + QChar(0xa0) + "end",
                     "", "Core");
         },
         {body("", "Core", QString(R"(tab\tnul\x00esc\x1B[31m del\x7F nel\x85csi\x9Bls\u2028ps\u2029nbsp)") + QChar(0xa0) + "end")}},
        {"what a text view breaks a line at or starts a block at, and the bidirectional controls",
         [](QCoreLog& log) {
             QString text = "x..";
             for (const ushort c : {0xfdd0, 0xfdd1, 0x061c, 0x200e, 0x200f, 0x202a, 0x202b, 0x202c, 0x202d,
                                    0x202e, 0x2066, 0x2067, 0x2068, 0x2069})
                 text += QChar(c) + QString("12:00:00 01.01.2030 ");
             log.add(text, QString("id") + QChar(0xfdd1), QChar(0x202e) + QString("tsoh"));
         },
         {body(R"(id\uFDD1)", R"(\u202Etsoh)",
               R"(x..\uFDD012:00:00 01.01.2030 \uFDD112:00:00 01.01.2030 \u061C12:00:00 01.01.2030 )"
               R"(\u200E12:00:00 01.01.2030 \u200F12:00:00 01.01.2030 \u202A12:00:00 01.01.2030 )"
               R"(\u202B12:00:00 01.01.2030 \u202C12:00:00 01.01.2030 \u202D12:00:00 01.01.2030 )"
               R"(\u202E12:00:00 01.01.2030 \u206612:00:00 01.01.2030 \u206712:00:00 01.01.2030 )"
               R"(\u206812:00:00 01.01.2030 \u206912:00:00 01.01.2030 )")}},
        {"their neighbours that neither break nor reorder are written as they are",
         [](QCoreLog& log) {
             log.add(QString("a") + QChar(0xfdcf) + QChar(0xfdd2) + QChar(0x200d) + QChar(0x2027) + QChar(0x202f) +
                         QChar(0x2065) + QChar(0x206a) + QChar(0x061b) + "b",
                     "", "Core");
         },
         {body("", "Core",
               QString("a") + QChar(0xfdcf) + QChar(0xfdd2) + QChar(0x200d) + QChar(0x2027) + QChar(0x202f) +
                   QChar(0x2065) + QChar(0x206a) + QChar(0x061b) + "b")}},
        {"a failed check", [](QCoreLog& log) { log.check(false, "bad\rworse"); }, {body("", "Core", R"(bad\rworse)")}},
        {"a trace",
         [&](QCoreLog& log) {
             log.setTrace(true);
             log.trace("traced", "t", qPrintable("x\r\n" + forged));
         },
         {body("t", R"(x\r\n)" + forged, "traced")}},
    };
    const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4} $");
    for (const Case& c : cases) {
        QDir(logsPath()).removeRecursively();
        QCoreLog log(false, logsPath(), path("app"));
        c.call(log);
        const QByteArray bytes = coretest::readFile(logFile(1));
        QStringList lines = QString::fromLatin1(bytes).split("\r\n");
        // takeLast removes the empty piece after the final CRLF, which must be there.
        EXPECT_EQ("", lines.takeLast()) << c.what;   // the file ends in a line break
        ASSERT_EQ(c.bodies.size(), lines.size()) << c.what << "\n" << bytes.constData();
        for (int i = 0; i < lines.size(); ++i) {
            // No raw CR or LF survives inside a line.
            EXPECT_FALSE(lines[i].contains('\r') || lines[i].contains('\n')) << c.what;
            // Every line starts with a real stamp, so the fake one appears only inside a field.
            EXPECT_TRUE(stamp.match(lines[i].left(20)).hasMatch()) << c.what << ": " << qPrintable(lines[i]);
        }
        // The tail, which the log view shows line by line, holds the same,
        // with every character that is not Latin-1 as it is.
        QStringList tail;
        EXPECT_EQ(c.bodies.size(), log.lines(&tail, 0)) << c.what;
        // toLatin1 turns the tail's non-Latin-1 characters into "?", which reproduces the file
        // bytes exactly.
        EXPECT_EQ(bytes, tail.join("").toLatin1()) << c.what;
        for (int i = 0; i < tail.size() && i < c.bodies.size(); ++i)
            EXPECT_EQ(c.bodies[i] + "\r\n", tail[i].mid(20)) << c.what;
    }
}

// Random labels and texts, rich in what must be escaped and cut, read back
// by a reader of the escapes: each message gives exactly its lines, each
// field is the original or, where it says it was cut, a start of it.
TEST_F(LogTest, EscapedFieldsReadBackExactly)
{
    // Mixes plain letters, the letters and digits used by escapes, a backslash, characters that
    // must be escaped, and é and € to test the Latin-1 reduction.
    const QString letters = QStringLiteral("ab\\rnxu07") + QChar(0) + QChar(0x1b) + QChar(0x7f) + QChar(0x85) +
                            QChar(0x9f) + QChar(0xe9) + QChar(0x2028) + QChar(0x2029) + QChar(0x20ac) + '\t' +
                            QChar(0xfdd0) + QChar(0xfdd1) + QChar(0x202e) + QChar(0x2067) + QChar(0x200f) +
                            QChar(0x061c) + QChar(0x2069);
    // A fixed seed makes every run generate the same messages.
    std::mt19937 random(75);
    const auto field = [&](int maxLength, const QString& extra) {
        const QString alphabet = letters + extra;
        QString text;
        const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
        for (int i = 0; i < length; ++i) {
            // About one character in sixteen is an emoji, a surrogate pair that cuts must not
            // split.
            if (random() % 16 == 0)
                text += QString::fromUtf8("\U0001F600");
            else
                text += alphabet.at(int(random() % uint(alphabet.size())));
        }
        return text;
    };
    struct Message
    {
        QString text;
        QString id;
        QString address;
    };
    std::vector<Message> messages;
    QCoreLog log(false, logsPath(), path("app"));
    for (int i = 0; i < 300; ++i) {
        // Labels hold no blank (the padding) and no bar (the separator).
        const int labelLength = i % 3 == 0 ? 300 : 40;
        const int textLength = i % 5 == 0 ? 2200 : 60;
        // Texts also get blanks, bars, CRs and extra LFs, so they split into lines and hold
        // separators.
        messages.push_back({field(textLength, " |\r\n\n\n"), field(labelLength, ""), field(labelLength, "")});
        log.add(messages.back().text, messages.back().id, messages.back().address);
    }

    // A field as written: the original whole, or a start of it and its
    // length; in the file, characters outside Latin-1 are "?", in the tail
    // every character is kept.
    const auto inFile = [](const QString& text) {
        // A round trip through Latin-1 replaces what the file cannot hold with "?", as the file
        // does.
        const QByteArray bytes = text.toLatin1();
        return QString::fromLatin1(bytes.constData(), bytes.size());
    };
    bool exact = false;
    // Strips a cut suffix built from the original length, unescapes the rest, and requires either
    // the whole original or a strictly shorter start of it. Reduced to Latin-1 first unless the
    // line came from the tail.
    const auto readBack = [&inFile, &exact](QString written, const QString& whole) {
        const QString cut = QString("... (%1 characters)").arg(whole.size());
        const bool wasCut = written.endsWith(cut);
        if (wasCut)
            written.chop(cut.size());
        QString read;
        if (!unescape(written, &read))
            return false;
        const QString original = exact ? whole : inFile(whole);
        if (!exact)
            read = inFile(read);
        return wasCut ? original.startsWith(read) && read.size() < original.size() : read == original;
    };
    const QByteArray bytes = coretest::readFile(logFile(1));
    const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    // The last lines are read from the tail instead.
    QStringList tail;
    log.lines(&tail, 0);
    // lines ends with an empty piece after the last CRLF, hence the 1. The last tail.size() real
    // lines are read from the tail with every character kept.
    const int tailStart = lines.size() - 1 - tail.size();
    int at = 0;
    for (size_t m = 0; m < messages.size(); ++m) {
        const Message& message = messages[m];
        // Splits as the log does: LF or CRLF ends a line, and a lone CR stays in its line.
        const QStringList parts = message.text.split(QRegularExpression("\r?\n"));
        qint64 written = 0;
        for (int part = 0; part < parts.size(); ++part) {
            ASSERT_LT(at, lines.size()) << m;
            exact = at >= tailStart;
            const QString line = exact ? tail[at - tailStart].chopped(2) : lines[at];
            ++at;
            // Counts each line with its CRLF, to check the message's byte share below.
            written += line.size() + 2;
            const QString rest = line.mid(22);
            // Labels hold no blank, so the first two separators end id and address. The text may
            // hold " | " itself.
            const int idEnd = rest.indexOf(" | ");
            const int addressEnd = rest.indexOf(" | ", idEnd + 3);
            ASSERT_TRUE(idEnd >= 0 && addressEnd >= 0) << m << ": " << qPrintable(line);
            EXPECT_TRUE(readBack(rest.left(idEnd).trimmed(), message.id)) << m << ": " << qPrintable(line);
            EXPECT_TRUE(readBack(rest.mid(idEnd + 3, addressEnd - idEnd - 3).trimmed(), message.address)) << m;
            const QString text = rest.mid(addressEnd + 3);
            // A count line closes a message whose remaining parts did not fit. It must name
            // exactly the parts not yet read.
            if (text == QString("... (%1 more lines)").arg(parts.size() - part))
                break;
            EXPECT_TRUE(readBack(text, parts[part])) << m << ": " << qPrintable(text);
        }
        EXPECT_LE(written, QCoreLog::kMaxMessageBytes) << m;
    }
    // Every line has been matched to a message, leaving only the empty piece after the last CRLF.
    EXPECT_EQ(QStringList{""}, lines.mid(at));
    // The tail is the end of the file.
    EXPECT_TRUE(bytes.endsWith(tail.join("").toLatin1()));
}

// A thousand reconnects of a server whose values are megabytes with line
// breaks all over them, in the text, the address or the id: each message
// takes its bounded share, and the history before them stays in the files.
TEST_F(LogTest, AThousandMessagesOfMegabytesKeepTheHistory)
{
    QCoreLog log(false, logsPath(), path("app"));
    for (int i = 0; i < 20; ++i)
        log.add(QString("history %1").arg(i), "ovraConnection", "127.0.0.1");
    const int size = 10 * 1024 * 1024;
    QString shortLines;   // a line break every ten characters
    shortLines.reserve(size);
    // About a million ten-character lines, breaks included.
    while (shortLines.size() < size)
        shortLines += "127.0.0.1\n";
    QString longLines;
    longLines.reserve(size);
    // Lines of 3000 characters with the break.
    while (longLines.size() < size)
        longLines += QString(2999, 'x') + "\n";
    // Built once: a copy of megabytes per message would cost more than the log.
    const QString cannotConnect = "Cannot connect: " + shortLines;
    for (int i = 0; i < 1000; ++i) {
        // Cases 0 and 1 put the many lines into the text, which is cut to a count line. Cases 2
        // and 3 put them into a label, where the breaks are escaped and the field is cut. That
        // makes 500 messages with a count line.
        switch (i % 4) {
        case 0: log.add(cannotConnect, "ovraConnection", "host"); break;
        case 1: log.add(longLines, "ovraConnection", "host"); break;
        case 2: log.add("Connecting...", "ovraConnection", shortLines); break;
        default: log.add("x", longLines, "host"); break;
        }
    }

    QStringList kept;
    for (int number = 1; number <= 4; ++number) {
        // A file grows past its size by at most one message.
        EXPECT_LE(QFileInfo(logFile(number)).size(), QCoreLog::kDefaultMaxFileSize + QCoreLog::kMaxMessageBytes);
        kept << textsOf(coretest::readFile(logFile(number)));
    }
    // The 20 early lines must still be in one of the four files.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(kept.contains(QString("history %1").arg(i))) << i;
    // Each of the 500 texts cut says what it left out.
    EXPECT_EQ(500, kept.filter(QRegularExpression(R"(^\.\.\. \(\d+ more lines\)$)")).size());
}
