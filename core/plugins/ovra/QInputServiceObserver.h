#pragma once

#include "QObjectProxyObserver.h"

#include <QString>

class IfTaskScheduler;

// The provider of one alarm input for an Ovra source: passes its name and
// state to the input it is attached to. Nothing happens while detached or
// when the attached object is no input.
class QInputServiceObserver final : public QObjectProxyObserver
{
    Q_DISABLE_COPY(QInputServiceObserver)

public:
    QInputServiceObserver(IfTaskScheduler* scheduler, int tag);
    ~QInputServiceObserver() override;

    void setName(const QString& name);
    void setActive(bool active);
};
