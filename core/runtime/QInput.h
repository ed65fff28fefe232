#pragma once

#include "IfInput.h"
#include "IfInputService.h"
#include "QNotify.h"
#include "QObjectProxyBase.h"

#include <QString>

class IfApp;

// An alarm input, named "input." + its channel address. Going active
// clears the acknowledgement, which the operator gives again.
class QInput final : public QObjectProxyBase<IfInput, IfInputService>
{
public:
    // Keeps the object name as its first name; `app` is not used.
    QInput(IfApp* app, const QString& name);
    ~QInput() override;

    // IfInput
    QString name() override;
    bool isActive() override;
    IfNotify* activeNotify() override { return &m_activeNotify; }
    bool acknowledged() override;
    IfNotify* acknowledgeNotify() override { return &m_acknowledgeNotify; }
    void acknowledge() override;
    IfNotify* nameNotify() override { return &m_nameNotify; }

    // IfInputService
    void setName(const QString& name) override;
    void setActive(bool active) override;

private:
    bool m_active = false;
    bool m_acknowledged = true;
    QString m_name;
    QNotify m_activeNotify;
    QNotify m_acknowledgeNotify;
    QNotify m_nameNotify;
};
