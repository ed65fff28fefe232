/*
 * Sets up the video archive tests. FixedTimeZone overrides TZ for the object's lifetime.
 * waitForVideoChannel polls for a named channel that has streams. ScriptedPlayers starts archive
 * players over scripted readers. SimArchiveSite connects a real core to a simulated recording
 * server. ScriptedPlayers wires its app and GUI scheduler into the kov parts before it creates the
 * archive, and it destroys the archive before the app.
 */
#include "ArchiveTestSupport.h"

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "TestSimCore.h"

#include <QTest>

#include <ctime>

FixedTimeZone::FixedTimeZone(const char* zone)
    : m_saved(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ; without it, local-time conversions keep the old zone.
    tzset();
}

FixedTimeZone::~FixedTimeZone()
{
    // A null saved value means TZ was unset at construction, so it is removed again rather than
    // set.
    if (m_saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_saved);
    tzset();
}

QIfPtr<IfVideoChannel> waitForVideoChannel(IfApp* app, const QString& name, int timeoutMs)
{
    QIfPtr<IfVideoChannel> channel;
    const bool found = QTest::qWaitFor(
        [&] {
            void* out = nullptr;
            if (!app->objectManager()->queryObject(name, IfVideoChannel::IID, &out) || !out)
                return false;
            channel.adopt(static_cast<IfVideoChannel*>(out));
            return channel->streamCount() > 0;
        },
        timeoutMs);
    // A channel that was found but still has no streams is dropped, so the caller gets an empty
    // pointer on time-out.
    if (!found)
        channel.reset();
    return channel;
}

ScriptedPlayers::ScriptedPlayers(const std::vector<QVector<qint64>>& readers)
    : app(std::make_unique<ScriptedApp>(readers))
{
    kov.parts.app = app.get();
    kov.parts.guiThread = &gui;
    archive = std::make_unique<QKovArchive>(&kov, nullptr);
    kov.parts.archive = archive.get();
    kov.parts.archiveInterface = archive.get();
    archive->start();
}

ScriptedPlayers::~ScriptedPlayers()
{
    // The archive goes first, before the app that its kov parts point at.
    archive.reset();
    app.reset();
}

SimArchiveSite::SimArchiveSite(int readers)
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(1);
    config.width = 176;
    config.height = 144;
    m_pair = std::make_unique<TestSimCore>(config, dir.path(),
                                           QStringList{"-archiveReadersCount", QString::number(readers)});
    sim = &m_pair->sim();
    core = &m_pair->core();
    if (!core->app())
        error = core->error();
    else if (!m_pair->connect())
        error = "core did not connect";
}

SimArchiveSite::~SimArchiveSite()
{
    if (core->app())
        core->app()->connectionManager()->disconnect();
}
