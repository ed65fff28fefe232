#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Sets the shared PTZ speed once per trigger; every PTZ motion action picks
// the new speed up. An unknown parameter gives a disabled action without
// text that sets nothing.
class QPtzSpeedAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzSpeedAction)

public:
    // The parameter is "slow", "normal" or "fast".
    QPtzSpeedAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);

    // 0 for an unknown parameter.
    int speedValue() const { return m_speed; }

public slots:
    void setSpeed();

private:
    KovInterface* m_kov;
    int m_speed = 0;
};
