#pragma once

#include "QPtzAction.h"

// Turns the camera in one of eight directions while held; the diagonals
// move both axes at the shared speed scaled by their factors.
class QPtzMoveAction : public QPtzAction
{
    Q_OBJECT
    Q_PROPERTY(bool uncheckAfterRelease READ uncheckAfterRelease CONSTANT)
    Q_DISABLE_COPY(QPtzMoveAction)

public:
    // The parameter is a direction: "left", "up_right" ...
    QPtzMoveAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);
    // Stops the motion when deleted while held.
    ~QPtzMoveAction() override;

    double panFactor() const { return m_panFactor; }
    double tiltFactor() const { return m_tiltFactor; }

public slots:
    void performAction(bool ok) override;

private:
    double m_panFactor = 0;
    double m_tiltFactor = 0;
    bool m_known = false;
};
