#pragma once

#include "ArchiveInterface.h"
#include "IfTaskSchedulerObserver.h"
#include "QCoreTaskScheduler.h"

#include <QList>
#include <QObject>

class IfTaskScheduler;
class KovInterface;

// The control's side of archive playback: one archive player per archive
// reader of core, numbered like the readers, and the archive thread on which
// the players do their stream work. Reachable from the ActiveX container,
// which asks it for the players by number. Used in the GUI thread.
class QKovArchive : public QObject, public ArchiveInterface, public IfTaskSchedulerObserver
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{1F8039EA-54AB-4498-975D-3906A8DD8B45}")
    Q_CLASSINFO("InterfaceID", "{019F7266-4BB7-4AF7-980D-9FD8102FD5E3}")
    Q_CLASSINFO("EventsID", "{2676CD68-1296-4B1E-BB84-B4F53FC02867}")
    Q_CLASSINFO("ToSuperClass", "QKovArchive")
    Q_INTERFACES(ArchiveInterface)
    Q_DISABLE_COPY(QKovArchive)

public:
    QKovArchive(KovInterface* kov, QObject* parent);
    // Stops the archive thread when stop was not called; the players go as
    // children.
    ~QKovArchive() override;

    Q_INVOKABLE int playerCount() override;
    ArchivePlayerInterface* player(int index) override;
    Q_INVOKABLE QObject* playerObject(int player) override;

    // Once, after core was loaded: starts the archive thread and makes the
    // players of core's archive readers.
    void start();
    // Stops the archive thread and waits for it.
    void stop();
    IfTaskScheduler* archiveThread() { return &m_thread; }

protected:
    // In the archive thread.
    void onStarted() override;
    void onStopped() override;

private:
    struct Player
    {
        QObject* object;
        ArchivePlayerInterface* player;
    };

    void log(const QString& message);

    KovInterface* m_kov;
    QCoreTaskScheduler m_thread;
    QList<Player> m_players;
    bool m_started = false;
};
