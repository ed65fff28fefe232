#pragma once

// A running core (the application object with its threads) and the
// simulated recording servers it connects to, for the end-to-end tests.

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfCallback.h"
#include "IfCmd.h"
#include "IfConnectionManager.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfIoManager.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "IfOvraMessages.h"
#include "IfSettings.h"
#include "IfVideoStream.h"
#include "OvraSimServer.h"
#include "QApp.h"
#include "QCoreRefCounted.h"
#include "QCoreSettingsManager.h"
#include "QIfPtr.h"
#include "CoreTestObjects.h"
#include "CoreTestPrint.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ovratest {

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    return coretest::waitUntil(condition, timeoutMs, 5);
}

inline QOvraServerItem serverItem(const QString& address, int port, const QString& login = QString(),
                                  const QString& password = QString())
{
    QOvraServerItem item;
    item.address = address;
    item.port = port;
    item.login = login;
    item.password = password;
    return item;
}

// Core started in a temporary folder, its settings and logs in there too.
class LiveCore
{
public:
    static constexpr const char* kProfile = "live";

    // `options` follow the standard ones on the command line.
    explicit LiveCore(const QStringList& options = {})
    {
        EXPECT_TRUE(m_dir.isValid());
        m_app = std::make_unique<QApp>(m_dir.path(),
                                       QStringList{"kov", "-log_path", logPath(), "-settings_path", m_dir.path()}
                                           + options,
                                       0);
        m_app->taskSchedulerThread()->start(QThread::InheritPriority);
        EXPECT_TRUE(waitUntil([this] { return m_app->isStarted(); }));
    }

    ~LiveCore() { stop(); }

    void stop()
    {
        if (!m_app)
            return;
        if (m_app->connectionManager()->isConnected())
            m_app->connectionManager()->disconnect();
        m_app.reset();
    }

    QApp& app() { return *m_app; }
    QString logPath() const { return m_dir.filePath("logs"); }
    QString globalSettingsFile() const
    {
        return m_dir.filePath(QStringLiteral("core/global/%1/OvraConnectionManager.ini").arg(kProfile));
    }

    // Writes the server list as the control or another workstation leaves it.
    void writeServerList(const std::vector<QOvraServerItem>& servers)
    {
        auto* settings = static_cast<QCoreSettingsManager*>(m_app->settingsManager());
        settings->setProfile(kProfile);
        IfSettings* out = nullptr;
        ASSERT_TRUE(settings->openGlobal(QStringLiteral("OvraConnectionManager"), &out));
        QIfPtr<IfSettings> group;
        group.adopt(out);
        group->setValue(QStringLiteral("servers"), int(servers.size()));
        for (size_t i = 0; i < servers.size(); ++i) {
            IfSettings* child = nullptr;
            ASSERT_TRUE(group->openChild(QStringLiteral("server%1").arg(i), &child));
            QIfPtr<IfSettings> server;
            server.adopt(child);
            server->setValue(QStringLiteral("address"), servers[i].address);
            server->setValue(QStringLiteral("port"), servers[i].port);
            server->setValue(QStringLiteral("login"), servers[i].login);
            server->setValue(QStringLiteral("password"), servers[i].password);
        }
        group.reset();
        settings->clearProfile();
    }

    bool connect(const QString& login = "op", const QString& password = "pw")
    {
        return m_app->connectionManager()->connect(kProfile, login, password);
    }

    QIfPtr<IfDeviceInfo> device(const QString& name) { return coretest::device(m_app.get(), name); }

    template <class If>
    QIfPtr<If> object(const QString& name)
    {
        return coretest::object<If>(m_app.get(), name);
    }

    // Writes one key of a camera's settings group in the server list.
    void writeCameraSetting(int server, int camera, const QString& key, const QVariant& value)
    {
        auto* settings = static_cast<QCoreSettingsManager*>(m_app->settingsManager());
        settings->setProfile(kProfile);
        IfSettings* out = nullptr;
        ASSERT_TRUE(settings->openGlobal(QStringLiteral("OvraConnectionManager.server%1.camera%2").arg(server).arg(camera),
                                         &out));
        QIfPtr<IfSettings> group;
        group.adopt(out);
        group->setValue(key, value);
        group.reset();
        settings->clearProfile();
    }

    // Creates the command by name, lets `fill` set its request, sends it to
    // the server list and waits until it is done.
    template <class IfX>
    QIfPtr<IfX> command(const char* name, const std::function<void(typename IfX::Request&)>& fill = {})
    {
        return commandTo<IfX>(QStringLiteral("object.OvraConnectionManager.kov"), name, fill);
    }

    // The same for the core object `target`.
    template <class IfX>
    QIfPtr<IfX> commandTo(const QString& target, const char* name,
                          const std::function<void(typename IfX::Request&)>& fill = {})
    {
        void* out = nullptr;
        QIfPtr<IfX> command;
        if (!m_app->ioManager()->allocate(name, &out))
            return command;
        QIfPtr<IfMsgBase> message;
        message.adopt(static_cast<IfMsgBase*>(out));
        command = QIfPtr<IfX>::queryFrom(message.get());
        if (!command)
            return command;
        if (fill)
            fill(*static_cast<typename IfX::Request*>(command->request()));
        QIfPtr<IfObjectProxy> proxy = object<IfObjectProxy>(target);
        if (!proxy)
            return QIfPtr<IfX>();
        proxy->send(command.get());
        EXPECT_TRUE(waitUntil([&] { return command->isDone(); }));
        return command;
    }

    QStringList serverStates()
    {
        QIfPtr<IfGetOvraServerStates> states = command<IfGetOvraServerStates>("GetOvraServerStates");
        if (!states || !states->isSucceeded())
            return {QStringLiteral("<no answer>")};
        return static_cast<IfGetOvraServerStates::Response*>(states->response())->serverStates;
    }

    QStringList logLines()
    {
        QStringList lines;
        m_app->log()->lines(&lines, 0);
        return lines;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
};

// A started simulated server; `configure` adjusts the standard one.
inline std::unique_ptr<ovrasim::OvraSimServer> startSim(ovrasim::OvraSimConfig config)
{
    auto server = std::make_unique<ovrasim::OvraSimServer>(std::move(config));
    server->start();
    return server;
}

// The standard server of `cameras` cameras with pictures of the given size.
inline ovrasim::OvraSimConfig sizedSimConfig(int cameras, int width, int height)
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(cameras);
    config.width = width;
    config.height = height;
    return config;
}

// The records that one connection of the server sent, in order.
inline std::vector<uint32_t> recordTypes(const ovrasim::OvraSimRecordLog& log, int connection)
{
    std::vector<uint32_t> types;
    for (const auto& entry : log.entries())
        if (entry.connection == connection && entry.kind == ovrasim::OvraSimLogEntry::Record)
            types.push_back(entry.type);
    return types;
}

// Stops the server and starts one of `config` on the same ports, as a
// recording server restarted with another set-up: its clients lose every
// connection and find the new server when they connect again.
inline void restartSim(std::unique_ptr<ovrasim::OvraSimServer>& server, ovrasim::OvraSimConfig config)
{
    config.port = server->port();
    server.reset();
    server = startSim(std::move(config));
}

// Counts the notifications it is subscribed to: frames of a stream or of an
// audio channel.
class NotifyCounter final : public QCoreRefCounted<IfCallback>
{
public:
    bool query(const Uuid&, void**) override { return false; }
    void call(int, IfUnknownObject*, void*, int) override { ++m_count; }
    int count() const { return m_count.load(); }

    // Frames per second of the next `frames` notifications; 0 when they do
    // not come within 10 s.
    double ratePerSecond(int frames)
    {
        const int first = count();
        QElapsedTimer timer;
        timer.start();
        if (!waitUntil([&] { return count() >= first + frames; }, 10000))
            return 0.0;
        return frames * 1000.0 / double(qMax<qint64>(1, timer.elapsed()));
    }

private:
    std::atomic<int> m_count{0};
};

// The time of the stream's current frame, -1 without one.
inline qint64 lastFrameTime(IfVideoStream* stream)
{
    IfFrame* out = nullptr;
    if (!stream->lastFrame(&out))
        return -1;
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    return frame->meta()->time();
}

// True once the stream holds a decoded picture of the given size whose time
// is later than `after`.
inline bool hasPictureAfter(IfVideoStream* stream, qint64 after, int width, int height)
{
    IfFrame* out = nullptr;
    if (!stream->lastFrame(&out))
        return false;
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    IfFrameMeta* meta = frame->meta();
    return meta->format() == IfFrameMeta::FormatYuv420 && meta->width() == width && meta->height() == height
           && meta->time() > after;
}

// The picture size most live tests ask of the server.
constexpr int kLiveWidth = 352;
constexpr int kLiveHeight = 288;

// The standard server of `cameras` cameras with pictures of the live size.
inline ovrasim::OvraSimConfig liveSimConfig(int cameras)
{
    return sizedSimConfig(cameras, kLiveWidth, kLiveHeight);
}

// The live video channel of a camera of the first server.
inline QString liveVideoObject(int camera)
{
    return QStringLiteral("video.live.0.ovra.001.%1").arg(camera);
}

// True once the stream holds a decoded picture of the live size later than `after`.
inline bool hasLivePictureAfter(IfVideoStream* stream, qint64 after)
{
    return hasPictureAfter(stream, after, kLiveWidth, kLiveHeight);
}

} // namespace ovratest

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{\"" << list.join("\", \"").toStdString() << "\"}";
}
