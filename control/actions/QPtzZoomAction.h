#pragma once

#include "QPtzAction.h"

// Zooms the camera in or out while held.
class QPtzZoomAction : public QPtzAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzZoomAction)

public:
    // The parameter is "zoom_in" or "zoom_out".
    QPtzZoomAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);
    // Stops the motion when deleted while held.
    ~QPtzZoomAction() override;

    // +1, -1, or 0 for an unknown parameter.
    int direction() const { return m_direction; }

public slots:
    void performAction(bool ok) override;

private:
    int m_direction = 0;
};
