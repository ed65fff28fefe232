#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// One row of the server list page: the row number, the four fields of one
// list entry and the live connection state of that server. The page fills
// and reads the widgets; the password stays masked.
class QServerInfoView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QServerInfoView)

public:
    explicit QServerInfoView(QWidget* parent = nullptr);

    // Shows a list entry's texts, cut for the fields; the values are kept,
    // and a field the operator leaves as it was gives its value back whole.
    void setTexts(const QString& address, const QString& login, const QString& password);
    QString address() const;
    QString login() const;
    QString password() const;

    // The widgets the page writes (and, for the port, reads) directly.
    QLabel* numberLabel() const { return m_number; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* portField() const { return m_port; }
    QLineEdit* loginField() const { return m_login; }
    QLineEdit* passwordField() const { return m_password; }
    QLabel* stateLabel() const { return m_state; }

private:
    QLabel* m_number;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLabel* m_state;
    QString m_storedAddress;
    QString m_storedLogin;
    QString m_storedPassword;
};
