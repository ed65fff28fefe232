#pragma once

#include "QIfPtr.h"
#include "QKovArchive.h"
#include "QKovTaskScheduler.h"
#include "ScriptedArchive.h"
#include "TestKov.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class IfApp;
class IfVideoChannel;
class TestCoreApp;
class TestSimCore;
namespace ovrasim {
class OvraSimServer;
}

// The process's time zone set for as long as the object lives.
class FixedTimeZone
{
    Q_DISABLE_COPY(FixedTimeZone)

public:
    explicit FixedTimeZone(const char* zone);
    ~FixedTimeZone();

private:
    QByteArray m_saved;
};

// The video channel of that object name once core has it with its streams;
// empty after the time-out.
QIfPtr<IfVideoChannel> waitForVideoChannel(IfApp* app, const QString& name, int timeoutMs = 20000);

// Archive players over scripted readers: a root with the archive object and
// a GUI scheduler, the players started.
struct ScriptedPlayers
{
    explicit ScriptedPlayers(const std::vector<QVector<qint64>>& readers);
    ~ScriptedPlayers();

    QKovTaskScheduler gui;
    TestKov kov;
    std::unique_ptr<ScriptedApp> app;
    std::unique_ptr<QKovArchive> archive;
};

// The real core connected over loopback to a simulated recording server of
// one 176 x 144 camera, with that many archive readers. Disconnects when it
// goes.
struct SimArchiveSite
{
    explicit SimArchiveSite(int readers);
    ~SimArchiveSite();

    // Empty when core loaded and began to connect.
    QString error;
    QTemporaryDir dir;
    ovrasim::OvraSimServer* sim = nullptr;
    TestCoreApp* core = nullptr;

private:
    std::unique_ptr<TestSimCore> m_pair;
};
