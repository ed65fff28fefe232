#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Enters or leaves administrator mode. Its text and icon follow every
// change of the login; entering asks for the password in the login dialog
// while password protection is on.
class QAdminLoginAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QAdminLoginAction)

public:
    QAdminLoginAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

public slots:
    void loginAdmin();
    void adminLoginChanged();

private:
    KovInterface* m_kov;
};
