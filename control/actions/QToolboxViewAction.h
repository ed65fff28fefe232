#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Shows and brings up the UI toolbox. Enabled only in administrator mode;
// does nothing while the root has no toolbox (it keeps one only while
// connected).
class QToolboxViewAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QToolboxViewAction)

public:
    QToolboxViewAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void showObjectsView();

private:
    KovInterface* m_kov;
};
