#pragma once

#include "QPtzAction.h"

// Moves the camera's focus near or far while held.
class QPtzFocusAction : public QPtzAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzFocusAction)

public:
    // The parameter is "focus_near" or "focus_far".
    QPtzFocusAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);
    // Stops the motion when deleted while held.
    ~QPtzFocusAction() override;

    // +1, -1, or 0 for an unknown parameter.
    int direction() const { return m_direction; }

public slots:
    void performAction(bool ok) override;

private:
    int m_direction = 0;
};
