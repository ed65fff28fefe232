#pragma once

#include "IfOutput.h"
#include "IfOutputService.h"
#include "QNotify.h"
#include "QObjectProxyBase.h"

#include <QString>

class IfApp;

// A relay output, named "output." + its channel address. Clients switch it
// by sending a message to the provider, which reports the state it set.
class QOutput final : public QObjectProxyBase<IfOutput, IfOutputService>
{
public:
    // Keeps the object name as its first name; `app` is not used.
    QOutput(IfApp* app, const QString& name);
    ~QOutput() override;

    // IfOutput
    QString name() override;
    bool isActive() override;
    IfNotify* activeNotify() override { return &m_activeNotify; }
    IfNotify* nameNotify() override { return &m_nameNotify; }

    // IfOutputService
    void setName(const QString& name) override;
    void setActive(bool active) override;

private:
    // Under the proxy's lock: the provider writes it from the network
    // thread while clients read it from theirs.
    bool m_active = false;
    QString m_name;
    QNotify m_activeNotify;
    QNotify m_nameNotify;
};
