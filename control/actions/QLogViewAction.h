#pragma once

#include <QAction>
#include <QPointer>
#include <QVariantHash>

class KovInterface;
class QWidget;

// Shows and brings up the application's log window, when the root has one
// of its own that is a top-level window.
class QLogViewAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QLogViewAction)

public:
    QLogViewAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void showLogView();

private:
    QPointer<QWidget> m_logView;
};
