#pragma once

#include "QContextData.h"

#include <QAction>
#include <QPointer>

class KovInterface;
class QQuickAccessManager;

// Opens the quick access pop-up on one list: the id is "QuickAccessAction."
// followed by the list's key. Without the quick access manager or that list
// the action has no text or icon and does nothing.
class QQuickAccessAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QQuickAccessAction)

public:
    QQuickAccessAction(KovInterface* root, const QString& id, const QVariantHash& params, QObject* parent);

    QString itemKey() const { return m_key; }

public slots:
    void invoke();

private:
    QString m_key;
    QContextData m_context;
    KovInterface* m_root;
    // Guarded: the plug-in registry owns the manager.
    QPointer<QQuickAccessManager> m_manager;
};
