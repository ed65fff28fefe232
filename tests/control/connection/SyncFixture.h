#pragma once

// The settings-file client end to end: the real core loaded from a temporary
// application folder, the control's settings manager and GUI-thread
// scheduler in a test root, and the simulated management server on
// 127.0.0.1 with a folder of its own.

#include "LoadedCore.h"
#include "MgmtServer.h"
#include "QAppLog.h"
#include "QKovTaskScheduler.h"
#include "QSettingsFileClient.h"
#include "QSettingsManager.h"
#include "TestKov.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace synctest {

constexpr const char* kLogin = "operator";
constexpr const char* kPassword = "pw-Sync-7f3e";
constexpr const char* kProfile = "profile1";
constexpr int kTimeoutMs = 15000;

// Answers the modal boxes that appear while it lives, through the active
// modal widget as the operator would: each box is noted (title, text) and
// answered with the next of the given buttons; a box beyond the list is
// cancelled. `before` runs just before the answer to box i is given.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QList<int> answers);

    struct Box
    {
        QString title;
        QString text;
        QStringList buttons;
        bool hasDefault = false;
    };
    QList<Box> boxes;
    std::function<void(int)> before;

private:
    void poll();

    QList<int> m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_answered;
};

// What a client emitted, in order: "loginFinnished true",
// "performingAction Deleting file x", "updatingFiles 4", ...
class ClientEvents
{
public:
    explicit ClientEvents(QSettingsFileClient* client);

    QStringList all;
    QStringList errors;
    int finished = 0; // phase ends (login, update, save)
    bool lastResult = false;
};

class SyncTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server over its own folder holding `files` ("gui/layoutManager"
    // -> contents), each with its modification time when one is given.
    mgmtsim::MgmtServer& startServer(bool admin, const std::map<std::string, std::string>& files = {},
                                     int64_t date = 0);
    std::unique_ptr<QSettingsFileClient> makeClient(const QString& profile = QString::fromLatin1(kProfile));

    // Each runs one call of the client until its phase ends; the result the
    // phase ended with.
    bool runLogin(QSettingsFileClient* client, ClientEvents& events);
    bool runUpdate(QSettingsFileClient* client, ClientEvents& events);
    bool runSave(QSettingsFileClient* client, ClientEvents& events);

    QString guiFolder(const QString& profile = QString::fromLatin1(kProfile)) const;
    QString coreFolder(const QString& profile = QString::fromLatin1(kProfile)) const;
    QString serverFile(const QString& path) const;
    static QByteArray readFile(const QString& path);
    static void writeFile(const QString& path, const QByteArray& contents, qint64 date = 0);
    static qint64 modified(const QString& path);

    // The server's log: frames received of one command, in order, and its
    // entries as lines.
    std::vector<mgmtsim::MgmtLogEntry> received(const std::string& command) const;
    QStringList serverLines() const;
    // The core log's files, joined.
    QByteArray coreLogFiles() const;
    // Core's log lines (its in-memory tail) of the text with the address.
    int coreLogLines(const QString& text, const QString& address) const;

    LoadedCore m_core;
    QAppLog m_appLog;
    QKovTaskScheduler m_scheduler;
    QSettingsManager m_settings;
    TestKov m_kov;
    QString m_settingsPath;
    std::unique_ptr<mgmtsim::MgmtServer> m_server;
};

} // namespace synctest
