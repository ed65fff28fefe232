// The control's log adapter on core's real log: lines land with the
// control's address "Kov" (or the caller's), traces only while the switch is
// on, failed checks from "Core"; unbound, every call is dropped.
#include "QAppLog.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "TestCoreApp.h"

#include <QStringList>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The tail lines after `since`, as "id|address|text".
QStringList linesSince(IfAppLog* log, int since)
{
    QStringList raw;
    log->lines(&raw, since);
    QStringList lines;
    for (QString line : raw) {
        line.chop(2); // "\r\n"
        const QStringList fields = line.split(QStringLiteral(" | "));
        if (fields.size() >= 4)
            lines << fields.at(1).trimmed() + '|' + fields.at(2).trimmed() + '|' + fields.mid(3).join(" | ");
    }
    return lines;
}

// Core's start sequence logs from its own thread: the table waits for its end.
bool waitStarted(IfAppLog* log)
{
    return QTest::qWaitFor([log] { return linesSince(log, 0).filter("Core app started.").size() == 1; }, 10000);
}

TEST(QAppLog, PassesEveryCallOnToCoresLog)
{
    TestCoreApp core;
    ASSERT_NE(nullptr, core.app()) << core.error().toStdString();
    IfAppLog* coreLog = core.app()->log();
    ASSERT_TRUE(waitStarted(coreLog));
    coreLog->setTrace(false);
    QAppLog log;
    log.bindCoreLog(coreLog);

    // In order: the trace switch changes half-way.
    const struct
    {
        std::function<bool()> call;
        bool result;
        QStringList lines;
    } cases[] = {
        {[&] { log.write("x"); return true; }, true, {"|Kov|x"}},
        {[&] { log.write("y", "topic"); return true; }, true, {"topic|Kov|y"}},
        {[&] { log.write("z", "topic", "Login"); return true; }, true, {"topic|Login|z"}},
        {[&] { return log.trace(); }, false, {}},
        {[&] { log.trace("hidden"); log.trace("hidden", "t"); log.trace("hidden", "t", "A"); return true; }, true, {}},
        {[&] { log.setTrace(true); return log.trace(); }, true, {}},
        {[&] { log.trace("t1"); return true; }, true, {"|Kov|t1"}},
        {[&] { log.trace("t2", "topic"); return true; }, true, {"topic|Kov|t2"}},
        {[&] { log.trace("t3", "topic", "Somewhere"); return true; }, true, {"topic|Somewhere|t3"}},
        // Trace lines pass as Latin-1: what lies outside does not survive;
        // written lines keep every character in the tail.
        {[&] { log.trace(QString::fromUtf8("Grüße \u263A")); return true; }, true, {QString::fromUtf8("|Kov|Grüße ?")}},
        {[&] { log.write(QString::fromUtf8("Grüße \u263A")); return true; }, true, {QString::fromUtf8("|Kov|Grüße \u263A")}},
        {[&] { return log.check(false, "bad"); }, false, {"|Core|bad"}},
        {[&] { return log.check(true, "good"); }, true, {}},
        {[&] { log.setTrace(false); return coreLog->isTrace(); }, false, {}},
    };
    // Core's own threads may log meanwhile: only the lines with this
    // test's texts count.
    const QStringList texts{"x", "y", "z", "hidden", "t1", "t2", "t3", QString::fromUtf8("Grüße ?"),
                            QString::fromUtf8("Grüße \u263A"), "bad", "good"};
    const auto ours = [&texts](const QStringList& lines) {
        QStringList kept;
        for (const QString& line : lines) {
            if (texts.contains(line.section('|', 2)))
                kept << line;
        }
        return kept;
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        const int since = coreLog->lines(nullptr, 0);
        EXPECT_EQ(c.result, c.call());
        EXPECT_EQ(c.lines, ours(linesSince(coreLog, since)));
    }
}

// A value of megabytes that the control writes, or traces, arrives cut in
// core's log, with its length.
TEST(QAppLog, LinesOfMegabytesArriveCut)
{
    TestCoreApp core;
    ASSERT_NE(nullptr, core.app()) << core.error().toStdString();
    IfAppLog* coreLog = core.app()->log();
    ASSERT_TRUE(waitStarted(coreLog));
    QAppLog log;
    log.bindCoreLog(coreLog);
    log.setTrace(true);
    const QString huge(10 * 1024 * 1024, 'h');
    const QString cut = QString(256, 'h') + "... (10485760 characters)";
    const int since = coreLog->lines(nullptr, 0);
    log.write("written", "topic", huge);
    log.trace("traced", "topic", huge);
    log.setTrace(false);
    QStringList ours;
    for (const QString& line : linesSince(coreLog, since)) {
        if (line.startsWith("topic|"))
            ours << line;
    }
    // Compared line by line: a failure prints only the start of a line.
    const QStringList expected{"topic|" + cut + "|written", "topic|" + cut + "|traced"};
    ASSERT_EQ(expected.size(), ours.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected.at(i) == ours.at(i)) << ours.at(i).size() << " characters: " << ours.at(i).left(300).toStdString();
}

TEST(QAppLog, UnboundDropsEverything)
{
    TestCoreApp core;
    ASSERT_NE(nullptr, core.app()) << core.error().toStdString();
    IfAppLog* coreLog = core.app()->log();
    ASSERT_TRUE(waitStarted(coreLog));
    coreLog->setTrace(true);
    const int since = coreLog->lines(nullptr, 0);

    QAppLog never;
    // An object without the log interface leaves it unbound as well.
    QAppLog wrong;
    wrong.bindCoreLog(core.app());
    for (QAppLog* log : {&never, &wrong}) {
        EXPECT_FALSE(log->trace());
        log->setTrace(true);
        EXPECT_FALSE(log->trace());
        log->write("w");
        log->write("w", "id");
        log->write("w", "id", "A");
        log->trace("t");
        EXPECT_FALSE(log->check(false, "bad"));
        EXPECT_TRUE(log->check(true, "good"));
    }
    for (const QString& line : linesSince(coreLog, since)) {
        for (const char* text : {"|w", "|t", "|bad", "|good"})
            EXPECT_FALSE(line.endsWith(text)) << line.toStdString();
    }
}

TEST(QAppLog, PublishesItsSlotsInOrder)
{
    QAppLog log;
    const QMetaObject* meta = log.metaObject();
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        names << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ((QStringList{"setTrace(bool)", "trace()", "write(QString)", "write(QString,QString)", "trace(QString)",
                           "trace(QString,QString)", "write(QString,QString,QString)",
                           "trace(QString,QString,QString)"}),
              names);
    EXPECT_NE(nullptr, log.qt_metacast("com.ordex.Kov.AppLogInterface/1.0"));
    EXPECT_NE(nullptr, log.qt_metacast("AppLogInterface"));
    EXPECT_STREQ("QAppLog", meta->classInfo(meta->indexOfClassInfo("ToSuperClass")).value());
}

} // namespace
