#pragma once

#include "QChannelStateAction.h"
#include "QIfPtr.h"

#include <QVariantHash>

class IfOutput;

// Switches one device output, named by the id (its core object name). The
// icon follows the output's reported state: on, off, or not available
// while no provider is attached; the action is disabled then. A name core
// does not know gives a disabled action without text, for good.
class QOutputAction : public QChannelStateAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QOutputAction)

public:
    QOutputAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);
    ~QOutputAction() override;

public slots:
    void onStateChanged();
    void onConfigChanged();
    void onConnectionChanged();
    void onTriggered();
    void onIconChanged(const QString& object);

private:
    QIfPtr<IfOutput> m_output;
};
