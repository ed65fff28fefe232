/*
 * Declares the exit action, which keeps the root it was made with and its translated text, and
 * offers exitApp as the slot its trigger runs.
 */
#pragma once

#include <QAction>
#include <QString>
#include <QVariantHash>

class KovInterface;

// Closes the application after the operator confirms.
class QKovExitAppAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QKovExitAppAction)

public:
    QKovExitAppAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void exitApp();

private:
    KovInterface* m_kov;
    QString m_text;
};
