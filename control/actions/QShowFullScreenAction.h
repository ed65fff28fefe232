#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Switches the current application window between full screen and normal.
// Only windows that are main application windows are switched; any other
// current window, or none, stays as it is.
class QShowFullScreenAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QShowFullScreenAction)

public:
    QShowFullScreenAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void showFullScreen();

private:
    KovInterface* m_kov;
};
