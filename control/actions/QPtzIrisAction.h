#pragma once

#include "QPtzAction.h"

// Opens or closes the camera's iris while held.
class QPtzIrisAction : public QPtzAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzIrisAction)

public:
    // The parameter is "iris_open" or "iris_close".
    QPtzIrisAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);
    // Stops the motion when deleted while held.
    ~QPtzIrisAction() override;

    // +1, -1, or 0 for an unknown parameter.
    int direction() const { return m_direction; }

public slots:
    void performAction(bool ok) override;

private:
    int m_direction = 0;
};
