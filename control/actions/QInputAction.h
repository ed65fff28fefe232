#pragma once

#include "QChannelStateAction.h"
#include "QIfPtr.h"

#include <QTimer>
#include <QVariantHash>

class IfInput;

// Shows one alarm input, named by the id (its core object name), and
// acknowledges it. An active input blinks between on and off every 500 ms;
// an inactive one shows off once acknowledged and "not acknowledged" until
// then; triggering acknowledges an inactive, unacknowledged input. Disabled
// while no provider is attached, and for good when core does not know the
// name.
class QInputAction : public QChannelStateAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QInputAction)

public:
    static constexpr int BlinkIntervalMs = 500;

    QInputAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);
    ~QInputAction() override;

    bool isBlinking() const { return m_timer.isActive(); }

public slots:
    void onStateChanged();
    void onCommittedChanged();
    void onConfigChanged();
    void onConnectionChanged();
    void onTriggered();
    void onIconChanged(const QString& object);
    void onTimer();

private:
    bool isAttached() const;

    int m_blinkPhase = 0;
    QTimer m_timer;
    QIfPtr<IfInput> m_input;
};
