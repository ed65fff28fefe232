#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Connects the local profile "connection1" or, after the operator confirms,
// disconnects. Its text and icon follow the connection manager's state
// only: a connect or disconnect the manager refuses changes nothing.
class QConnectionAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionAction)

public:
    QConnectionAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void connectionStateChanged();
    void connectToServer();

private:
    // Connects, or disconnects after the operator confirmed.
    static void toggleConnection(KovInterface* kov);

    KovInterface* m_kov;
};
