#pragma once

#include "InputContext.h"

#include <QAction>
#include <QString>
#include <QVariantHash>

class KovInterface;

// Switches the control to one input context, named by the id's second
// field ("InputDeviceContextChangeAction.zoom"); its icon shows "on" while
// that context is current and "off" otherwise.
class QInputDeviceContextChangeAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QInputDeviceContextChangeAction)

public:
    QInputDeviceContextChangeAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                    QObject* parent);

    QString contextId() const { return m_contextId; }
    InputContext context() const { return m_context; }

public slots:
    void changeContext();
    void changeIcon(InputContext context);

private:
    QString m_contextId;
    KovInterface* m_kov;
    InputContext m_context;
};
