#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Shows and brings up the PTZ control window; does nothing while the root
// has none (it keeps one only while connected).
class QPtzControlViewAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzControlViewAction)

public:
    QPtzControlViewAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void showPtzControlView();

private:
    KovInterface* m_kov;
};
