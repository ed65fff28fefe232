#pragma once

#include "QContextData.h"

#include <QAction>
#include <QString>
#include <QVariantHash>

class KovInterface;

// Shows one layout of the layout tree (the action id is the layout's id) in
// the context's window, or in the current window when the context names
// none. Disabled while the layout is not in the tree.
class QGridLayoutAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QGridLayoutAction)

public:
    QGridLayoutAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void updateLayout();
    void onTriggered();

private:
    KovInterface* m_kov;
    QString m_layoutId;
    QString m_windowName;
    QContextData m_context;
};
