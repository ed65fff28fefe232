#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question asked when the management server refused a login: try again
// (result 2), give up (3) or go on without the server (4). Escape and the
// close button give 0. Each button acts as soon as it is pressed.
class QConnectionLoginErrorDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionLoginErrorDialog)

public:
    explicit QConnectionLoginErrorDialog(QWidget* parent);

private slots:
    void retry();
    void cancel();
    void skip();

private:
    QLabel* m_label;
    QPushButton* m_retryButton;
    QPushButton* m_cancelButton;
    QPushButton* m_skipButton;
};
