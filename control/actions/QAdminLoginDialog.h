#pragma once

#include <QDialog>

class KovInterface;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QVBoxLayout;

// Asks for the administrator password. The typed text goes only to the
// administrator lock, which checks it; the dialog never keeps, logs or
// shows it. A wrong password shows a red message and keeps the dialog
// open, any edit hides the message again; a right one accepts the dialog.
class QAdminLoginDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QAdminLoginDialog)

public:
    QAdminLoginDialog(KovInterface* kov, QWidget* parent);
    ~QAdminLoginDialog() override;

protected slots:
    void passwordChanged();
    void okClicked();

private:
    QVBoxLayout* m_layout;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QLabel* m_errorLabel;
    QSpacerItem* m_spacer;
    QFrame* m_line;
    QDialogButtonBox* m_buttonBox;
    KovInterface* m_kov;
};
