#include "QConnectionAction.h"

#include "AppActionSupport.h"
#include "ConfirmQuestion.h"
#include "ConnectionManagerInterface.h"
#include "KovInterface.h"
#include "QConnectionAddress.h"
#include "QConnectionManager.h"

#include <QTimer>

QConnectionAction::QConnectionAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    // Queued: the question box must not open while the menu or button that
    // triggered the action is still busy. The call is queued on the
    // connection manager, not on the action: an action made for one call
    // (invokeAction) is deleted right after its trigger.
    connect(this, &QAction::triggered, this, [kov] {
        if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
            QTimer::singleShot(0, connection, [kov] { toggleConnection(kov); });
    });
    if (QConnectionManager* connection = kov ? kov->connection() : nullptr)
        connect(connection, QOverload<bool>::of(&QConnectionManager::connectionStateChanged), this,
                &QConnectionAction::connectionStateChanged);
    connectionStateChanged();
}

void QConnectionAction::connectionStateChanged()
{
    ConnectionManagerInterface* connection = m_kov ? m_kov->connectionManager() : nullptr;
    if (connection && connection->isConnected()) {
        setIcon(appActionIcon(m_kov, QStringLiteral("disconnect"), 0));
        setText(tr("Disconnect"));
    } else {
        setIcon(appActionIcon(m_kov, QStringLiteral("connect"), 0));
        setText(tr("Connect"));
    }
}

void QConnectionAction::connectToServer()
{
    toggleConnection(m_kov);
}

void QConnectionAction::toggleConnection(KovInterface* kov)
{
    QConnectionManager* connection = kov ? kov->connection() : nullptr;
    if (!connection)
        return;
    if (connection->isConnected()) {
        // The question is about this connection: it closes when the
        // connection ends meanwhile.
        if (confirmQuestion(connection->session(), tr("KOV"), tr("Are you sure you want do disconnect?")))
            connection->disconnect();
        return;
    }
    connection->connectAddress(QConnectionAddress(QStringLiteral("connection1"), true, QString(), 0, QString(),
                                                  QString(), QString(), QString()));
}
