#pragma once

#include "QSchedulerGuiAction.h"

// The scheduler action that plays a sound file: first value its path
// ("mediaSource"). Only an existing local regular file is played; anything
// else (a URL, a missing file) plays nothing and writes one log line. The
// stored value is kept as it is.
class QSchedulerPlaySoundAction : public QSchedulerGuiAction
{
    Q_DISABLE_COPY(QSchedulerPlaySoundAction)

public:
    QSchedulerPlaySoundAction(QSchedulerGuiActions* actions, IfSchedulerTask* task, IfSettings* settings,
                              IfTaskScheduler* scheduler, const QString& id);

    QString description() override;
    void handleCommand(IfCmdBase* cmd) override;

private:
    ~QSchedulerPlaySoundAction() override;
    static void run(KovInterface* kov, const QString& first, const QString& second);
};
