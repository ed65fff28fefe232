#pragma once

#include <QDialog>
#include <QTimer>

class KovInterface;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

// Adds one recording server to core's server list, waits until core has
// connected it and then makes ready-made live layouts of its cameras. A
// second OK in the same dialog replaces the entry the first one wrote.
class QToolboxAddServerDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QToolboxAddServerDialog)

public:
    QToolboxAddServerDialog(KovInterface* root, QWidget* parent);
    ~QToolboxAddServerDialog() override;

    // The id of the server this dialog added; empty when none was added.
    QString serverId() const;

private slots:
    void onTimer();
    void onOkClicked();
    void onCancelClicked();

private:
    bool inputIsValid() const;

    KovInterface* m_root;
    int m_addedIndex = -1;
    QTimer m_timer;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLabel* m_info;
};

// Shows the dialog again as long as the operator wants to add servers.
// Without a parent it belongs to the connection and ends with it.
void runServerWizard(KovInterface* root, QWidget* parent);
// The wizard's question after a server was added, for the caller to run
// and delete: Yes asks for another server.
QMessageBox* makeAnotherServerQuestion(QWidget* parent);
