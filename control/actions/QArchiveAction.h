#pragma once

#include "QContextData.h"

#include <QAction>
#include <QVariantHash>

class ArchivePlayerInterface;
class KovInterface;

// One transport command (stop, play, step ...) of an archive player. The
// player is the one its context names, or, when the context names none, the
// one of the current window's context, followed as windows become current.
// The icon shows "on" while the player is in the state the command puts it
// in. An unknown command gives a disabled action without text that does
// nothing.
class QArchiveAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QArchiveAction)

public:
    // The parameter is the command: "stop", "play", "play_back" ...
    QArchiveAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);

    // The player state the command produces; -1 for an unknown command.
    int command() const { return m_command; }
    // The archive number the icon follows; -1 when none.
    int archiveNumber() const { return m_context.archiveNumber(); }

public slots:
    void performAction();
    void resetIcon();
    void changeCurrentContext(const QString& currWin);

private:
    ArchivePlayerInterface* player(int number) const;
    QObject* playerObject(int number) const;
    // The context values of a window's state; empty without one.
    QContextData windowContext(const QString& window) const;
    void follow(int number);
    void unfollow(int number);

    KovInterface* m_kov;
    QContextData m_context;
    int m_command = -1;
    QString m_param;
};
