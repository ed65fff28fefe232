#include "QKovArchive.h"

#include "AppLogInterface.h"
#include "IfApp.h"
#include "IfArchive.h"
#include "KovInterface.h"

QKovArchive::QKovArchive(KovInterface* kov, QObject* parent)
    : QObject(parent)
    , m_kov(kov)
    , m_thread(this)
{
}

QKovArchive::~QKovArchive()
{
    stop();
    m_players.clear();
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
    const int readers = archive ? archive->readerCount() : 0;
    for (int index = 0; index < readers; ++index) {
        // LATER (archive playback): m_players.append({player, player}) for a
        // new QKovArchivePlayer(m_kov, &m_thread, index, this), bound to
        // core's archive reader `index`.
    }
}

void QKovArchive::stop()
{
    if (m_thread.isRunning())
        m_thread.stop();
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
