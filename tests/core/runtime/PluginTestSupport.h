#pragma once

// Helpers of the plug-in and connection tests: a log that keeps what it is
// given, an application object that offers only that log, a reader of the
// core log's numbered tail, and temporary application folders that hold
// copies of the test plug-ins in "/coreplugins".

#include "IfApp.h"
#include "IfAppLog.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{\n    \"" << list.join("\",\n    \"").toStdString() << "\"\n}";
}

namespace plugintest {

inline QString testPlugin(const QString& base)
{
    return QStringLiteral(KOV_TEST_PLUGIN_DIR "/lib%1plugin.so").arg(base);
}

// True when the library at `path` is loaded in this process.
inline bool isLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return coretest::waitUntil(condition, timeoutMs, 2);
}

// Every message as "id | text", in the order logged.
class TestLog final : public IfAppLog
{
public:
    bool query(const Uuid&, void**) override { return false; }
    void setTrace(bool) override {}
    void trace(const char*, const char*, const char*) override {}
    bool isTrace() override { return false; }
    void add(const QString& message, const QString& id, const QString&) override
    {
        QMutexLocker lock(&m_mutex);
        m_entries.append(id + " | " + message);
    }
    void log(const char* message, const char* id, const char* address) override
    {
        add(QString::fromLatin1(message), QString::fromLatin1(id), QString::fromLatin1(address));
    }
    bool check(bool condition, const char*) override { return condition; }
    int lines(QStringList*, int) override { return 0; }
    IfNotify* lineNotify() override { return nullptr; }

    // The entries so far, taken out.
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_entries, QStringList());
    }

private:
    QMutex m_mutex;
    QStringList m_entries;
};

// An application object that offers its log and nothing else.
class LogOnlyApp final : public IfApp
{
public:
    bool query(const Uuid&, void**) override { return false; }
    IfCmdLine* cmdLine() override { return nullptr; }
    IfAppLog* log() override { return &testLog; }
    IfPluginManager* pluginManager() override { return nullptr; }
    IfObjectManager* objectManager() override { return nullptr; }
    IfTaskQueue* threadPoolCpu() override { return nullptr; }
    IfTaskQueue* threadPoolTask() override { return nullptr; }
    IfTaskScheduler* taskScheduler() override { return nullptr; }
    IfFrameAllocator* frameAllocator() override { return nullptr; }
    IfConnectionManager* connectionManager() override { return nullptr; }
    IfSettingsManager* settingsManager() override { return nullptr; }
    IfIoManager* ioManager() override { return nullptr; }
    IfDeviceManager* deviceManager() override { return nullptr; }
    IfSchedulerItemFactory* schedulerItemFactory() override { return nullptr; }
    IfNetworkManager* networkManager() override { return nullptr; }
    IfArchive* archive() override { return nullptr; }
    QThread* taskSchedulerThread() override { return nullptr; }
    QThread* networkManagerThread() override { return nullptr; }

    TestLog testLog;
};

// A temporary application folder with an empty "/coreplugins".
class AppFolder
{
public:
    AppFolder() { EXPECT_TRUE(m_dir.isValid() && QDir(m_dir.path()).mkdir("coreplugins")); }

    QString path() const { return m_dir.path(); }
    QString plugins() const { return m_dir.path() + "/coreplugins"; }
    QString plugin(const QString& fileName) const { return plugins() + "/" + fileName; }

    // Copies the test plug-in lib<base>plugin.so into "/coreplugins".
    void addTestPlugin(const QString& base)
    {
        EXPECT_TRUE(QFile::copy(testPlugin(base), plugin("lib" + base + "plugin.so"))) << qPrintable(base);
    }

    void addFile(const QString& fileName, const QByteArray& content)
    {
        QFile file(plugin(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private:
    QTemporaryDir m_dir;
};

// Reads the numbered tail of a core log as "id | text" entries, from the
// first line on, and waits for entries to come.
class LogTail
{
public:
    explicit LogTail(IfAppLog* log) : m_log(log) {}

    QStringList entries()
    {
        QStringList lines;
        m_next = m_log->lines(&lines, m_next);
        for (const QString& line : qAsConst(lines))
            m_entries.append(parse(line));
        return m_entries;
    }

    bool waitFor(const QString& entry)
    {
        return waitUntil([&] { return entries().contains(entry); });
    }

    // "hh:mm:ss dd.MM.yyyy | <id> | <address> | <text>\r\n" -> "id | text".
    static QString parse(QString line)
    {
        if (line.endsWith("\r\n"))
            line.chop(2);
        const QString rest = line.mid(line.indexOf("| ") + 2);
        const int idEnd = rest.indexOf(" | ");
        const int addressEnd = rest.indexOf(" | ", idEnd + 3);
        if (idEnd < 0 || addressEnd < 0)
            return line;
        return rest.left(idEnd).trimmed() + " | " + rest.mid(addressEnd + 3);
    }

private:
    IfAppLog* m_log;
    int m_next = 0;
    QStringList m_entries;
};

// True when `expected` appears in `entries` in this order (other entries may
// come between).
inline ::testing::AssertionResult inOrder(const QStringList& entries, const QStringList& expected)
{
    int at = 0;
    for (const QString& entry : expected) {
        const int found = entries.indexOf(entry, at);
        if (found < 0)
            return ::testing::AssertionFailure() << "missing or out of order: \"" << entry.toStdString()
                                                 << "\" in\n  " << entries.join("\n  ").toStdString();
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

// The entries whose id is one of `ids`.
inline QStringList only(const QStringList& entries, const QStringList& ids)
{
    QStringList result;
    for (const QString& entry : entries)
        if (ids.contains(entry.section(" | ", 0, 0)))
            result.append(entry);
    return result;
}

} // namespace plugintest
