#pragma once

#include "QObjectProxyObserver.h"

#include <QString>

class IfTaskScheduler;

// The provider of one relay output for an Ovra source: passes its name and
// state to the output it is attached to. Nothing happens while detached or
// when the attached object is no output.
class QOutputServiceObserver final : public QObjectProxyObserver
{
    Q_DISABLE_COPY(QOutputServiceObserver)

public:
    QOutputServiceObserver(IfTaskScheduler* scheduler, int tag);
    ~QOutputServiceObserver() override;

    void setName(const QString& name);
    void setActive(bool active);
};
