/*
 * Test fixture for synchronisation tests. SetUp loads a core, points the control's local settings
 * at a folder inside the core's folder, wires the kov parts and waits for the settings file
 * manager proxy to attach. Tests then start a simulated management server seeded with files, build
 * a client aimed at it, and drive login, update and save phases; each phase waits for one finish
 * signal, which ClientEvents records. BoxAnswerer answers modal message boxes in order while tests
 * wait. The remaining helpers write files with set dates and read back files, server log entries
 * and core log lines.
 */
#include "SyncFixture.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "LocalSettingsFile.h"
#include "QIfPtr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace synctest {

// ---- BoxAnswerer

BoxAnswerer::BoxAnswerer(QList<int> answers)
    : m_answers(std::move(answers))
{
    // Polling every 20 ms only works while the event loop runs, for example inside the qWaitFor
    // calls of runPhase.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(20);
}

void BoxAnswerer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // m_answered stops a box that is still visible at the next poll from being recorded and
    // answered twice.
    if (!box || box == m_answered || !box->isVisible())
        return;
    m_answered = box;
    Box seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* button : box->buttons())
        seen.buttons << button->text().remove(QLatin1Char('&'));
    seen.hasDefault = box->defaultButton() != nullptr;
    boxes << seen;
    const int index = boxes.size() - 1;
    // The callback runs with the box still open, before it is answered.
    if (before)
        before(index);
    // Boxes beyond the answer list get Cancel; with answers {Yes}, the second box is cancelled.
    const int answer = index < m_answers.size() ? m_answers.at(index) : int(QMessageBox::Cancel);
    QAbstractButton* button = box->button(QMessageBox::StandardButton(answer));
    // If the box has no button for that standard code, it is rejected instead.
    if (button)
        button->click();
    else
        box->reject();
}

// ---- ClientEvents

ClientEvents::ClientEvents(QSettingsFileClient* client)
{
    auto text = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Each finish handler logs its signal name with the result, such as "saveFinnished true",
    // stores lastResult and bumps the finished count that runPhase waits on.
    auto end = [this, text](const char* name) {
        return [this, text, name](bool ok) {
            all << QString::fromLatin1(name) + QLatin1Char(' ') + text(ok);
            lastResult = ok;
            ++finished;
        };
    };
    QObject::connect(client, &QSettingsFileClient::loginFinnished, end("loginFinnished"));
    QObject::connect(client, &QSettingsFileClient::updateFinnished, end("updateFinnished"));
    QObject::connect(client, &QSettingsFileClient::saveFinnished, end("saveFinnished"));
    QObject::connect(client, &QSettingsFileClient::performingAction,
                     [this](const QString& message) { all << QStringLiteral("performingAction ") + message; });
    // Errors go into both lists, so their order among other events is kept as well.
    QObject::connect(client, &QSettingsFileClient::error, [this](const QString& message) {
        all << QStringLiteral("error ") + message;
        errors << message;
    });
    QObject::connect(client, &QSettingsFileClient::updatingFiles,
                     [this](int n) { all << QStringLiteral("updatingFiles %1").arg(n); });
    QObject::connect(client, &QSettingsFileClient::savingFiles,
                     [this](int n) { all << QStringLiteral("savingFiles %1").arg(n); });
}

// ---- SyncTest

void SyncTest::SetUp()
{
    ASSERT_TRUE(m_core.load());
    // Apart from core's settings base path, as with the start option
    // "settings_path": synchronised files must reach the control's folder.
    m_settingsPath = m_core.folder() + "/control-settings";
    // The local settings file and the settings manager share one path, so both see the
    // synchronised files.
    setLocalSettingsFile(m_settingsPath);
    m_settings.setSettingsPath(m_settingsPath);

    m_kov.parts.app = m_core.app();
    m_appLog.bindCoreLog(m_core.app()->log());
    m_kov.parts.log = &m_appLog;
    m_kov.parts.taskScheduler = &m_scheduler;
    m_kov.parts.guiThread = &m_scheduler;
    m_kov.parts.settingsManager = &m_settings;
    m_kov.parts.settings = &m_settings;

    // The command client's object is served once core's network thread runs.
    void* out = nullptr;
    ASSERT_TRUE(m_core.app()->objectManager()->queryObject("object.SettingsFileManager", IfObjectProxy::IID, &out));
    QIfPtr<IfObjectProxy> proxy;
    proxy.adopt(static_cast<IfObjectProxy*>(out));
    // Waits in the event loop until the proxy attaches or kTimeoutMs passes.
    ASSERT_TRUE(QTest::qWaitFor([&proxy] { return proxy->isAttached(); }, kTimeoutMs));
}

void SyncTest::TearDown()
{
    // m_server stays null when a test never started a server.
    if (m_server)
        m_server->stop();
    // Unbound before unload so m_appLog no longer refers to the core's log once the core is gone.
    m_appLog.bindCoreLog(nullptr);
    m_core.unload();
}

mgmtsim::MgmtServer& SyncTest::startServer(bool admin, const std::map<std::string, std::string>& files, int64_t date)
{
    mgmtsim::MgmtConfig config;
    // Same folder that serverFile builds paths in, so the seed files written below are where the
    // server is configured to look.
    config.folder = (m_core.folder() + "/server").toStdString();
    config.login = kLogin;
    config.password = kPassword;
    config.admin = admin;
    for (const auto& file : files)
        writeFile(serverFile(QString::fromStdString(file.first)), QByteArray::fromStdString(file.second), date);
    m_server = std::make_unique<mgmtsim::MgmtServer>(config);
    // EXPECT rather than ASSERT, so the reference is still returned after a failed start and
    // errorText is reported.
    EXPECT_TRUE(m_server->start()) << m_server->errorText();
    return *m_server;
}

std::unique_ptr<QSettingsFileClient> SyncTest::makeClient(const QString& profile)
{
    auto client = std::make_unique<QSettingsFileClient>(&m_kov, profile);
    // Port 1 is used when no server has been started.
    client->setServer(QStringLiteral("127.0.0.1"), m_server ? m_server->port() : 1, QString::fromLatin1(kLogin),
                      QString::fromLatin1(kPassword));
    return client;
}

namespace {

bool runPhase(ClientEvents& events, const std::function<void()>& start)
{
    const int before = events.finished;
    start();
    // qWaitFor returns at the first finish, so the check below only catches extra finish signals
    // emitted before then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.finished > before; }, kTimeoutMs)) << "the phase never ended";
    // Exactly one end per phase.
    EXPECT_EQ(events.finished, before + 1);
    // On timeout this is still the previous phase's result.
    return events.lastResult;
}

} // namespace

bool SyncTest::runLogin(QSettingsFileClient* client, ClientEvents& events)
{
    return runPhase(events, [client] { client->login(); });
}

bool SyncTest::runUpdate(QSettingsFileClient* client, ClientEvents& events)
{
    return runPhase(events, [client] { client->updateFiles(); });
}

bool SyncTest::runSave(QSettingsFileClient* client, ClientEvents& events)
{
    return runPhase(events, [client] { client->saveFiles(); });
}

QString SyncTest::guiFolder(const QString& profile) const
{
    return m_settingsPath + "/" + profile;
}

QString SyncTest::coreFolder(const QString& profile) const
{
    return m_core.folder() + "/settings/core/global/" + profile;
}

QString SyncTest::serverFile(const QString& path) const
{
    return m_core.folder() + "/server/" + path;
}

QByteArray SyncTest::readFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as "<missing>" so comparisons show that instead of empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void SyncTest::writeFile(const QString& path, const QByteArray& contents, qint64 date)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(contents), contents.size());
    // Written out before the date is set, or closing would move it to now.
    ASSERT_TRUE(file.flush());
    // A date of 0 leaves the modification time from the write.
    if (date) {
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(date, Qt::UTC), QFileDevice::FileModificationTime));
    }
}

qint64 SyncTest::modified(const QString& path)
{
    // Milliseconds since epoch, the same unit as the date given to writeFile.
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

std::vector<mgmtsim::MgmtLogEntry> SyncTest::received(const std::string& command) const
{
    std::vector<mgmtsim::MgmtLogEntry> found;
    // Requires a started server; m_server is dereferenced unchecked.
    for (const auto& entry : m_server->log().entries()) {
        if (entry.event == mgmtsim::MgmtLogEntry::Event::Received && entry.command == command)
            found.push_back(entry);
    }
    return found;
}

QStringList SyncTest::serverLines() const
{
    QStringList lines;
    for (const auto& entry : m_server->log().entries())
        lines << QString::fromStdString(entry.text());
    return lines;
}

int SyncTest::coreLogLines(const QString& text, const QString& address) const
{
    QStringList lines;
    m_core.app()->log()->lines(&lines, -1);
    int count = 0;
    for (const QString& line : qAsConst(lines)) {
        // time | id | address | text
        const QStringList fields = line.split(QLatin1Char('|'));
        // Text may itself contain '|', so fields from index 3 on are joined back; "t | 1 | addr |
        // a|b" has text "a|b". Each match adds 1.
        count += fields.size() >= 4 && fields.at(2).trimmed() == address
            && fields.mid(3).join(QLatin1Char('|')).trimmed() == text;
    }
    return count;
}

QByteArray SyncTest::coreLogFiles() const
{
    QByteArray all;
    const QDir logs(m_core.folder() + "/logs");
    for (const QString& name : logs.entryList(QDir::Files))
        all += readFile(logs.filePath(name));
    return all;
}

} // namespace synctest
