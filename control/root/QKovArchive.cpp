/*
 * Holds the archive players and the archive thread. start runs the thread once and makes one
 * player per archive reader that core reports. stop closes each player's commands, stops the
 * thread and clears what is still queued; the destructor stops, then deletes the players. The
 * accessors return null for an index out of range.
 */
#include "QKovArchive.h"

#include "AppLogInterface.h"
#include "IfApp.h"
#include "IfArchive.h"
#include "KovInterface.h"
#include "QKovArchivePlayer.h"

QKovArchive::QKovArchive(KovInterface* kov, QObject* parent)
    : QObject(parent)
    , m_kov(kov)
    , m_thread(this)
{
}

QKovArchive::~QKovArchive()
{
    stop();
    // Before the archive thread's object goes: a player's tasks refer to it.
    const QList<Player> players = m_players;
    m_players.clear();
    for (const Player& player : players)
        delete player.object;
}

int QKovArchive::playerCount()
{
    return m_players.size();
}

ArchivePlayerInterface* QKovArchive::player(int index)
{
    return index >= 0 && index < m_players.size() ? m_players.at(index).player : nullptr;
}

QObject* QKovArchive::playerObject(int player)
{
    return player >= 0 && player < m_players.size() ? m_players.at(player).object : nullptr;
}

void QKovArchive::start()
{
    if (m_started)
        return;
    m_started = true;
    m_thread.start(QThread::InheritPriority);
    IfApp* app = m_kov ? m_kov->app() : nullptr;
    IfArchive* archive = app ? app->archive() : nullptr;
    // Without an app or archive there are zero readers: the thread still runs, but no player is
    // made.
    const int readers = archive ? archive->readerCount() : 0;
    for (int index = 0; index < readers; ++index) {
        // With three readers this makes players 0, 1 and 2, each given the index of its reader.
        auto* player = new QKovArchivePlayer(m_kov, &m_thread, index, this);
        m_players.append(Player{player, player});
    }
}

void QKovArchive::stop()
{
    for (const Player& player : qAsConst(m_players))
        static_cast<QKovArchivePlayer*>(player.object)->closeCommands();
    if (m_thread.isRunning())
        m_thread.stop();
    // A command that was still queued hands its caller the fallback.
    m_thread.clear();
}

void QKovArchive::onStarted()
{
    log(QStringLiteral("Archive thread initialized"));
}

void QKovArchive::onStopped()
{
    log(QStringLiteral("Archive thread exit"));
}

void QKovArchive::log(const QString& message)
{
    if (AppLogInterface* appLog = m_kov ? m_kov->appLog() : nullptr)
        appLog->write(message);
}
