#pragma once

#include <QMessageBox>
#include <QString>

// Answers the next question box with the button while it lives; seen counts
// the boxes.
class QuestionAnswer
{
    Q_DISABLE_COPY(QuestionAnswer)

public:
    explicit QuestionAnswer(QMessageBox::StandardButton button);
    ~QuestionAnswer();

    int seen = 0;
    QString title;
    QString text;

private:
    class Driver;
    Driver* m_driver;
};

// Answers the next "Add a new tab" dialogs: picks the type and types the
// title, or cancels for an empty type.
class AddDialogAnswer
{
    Q_DISABLE_COPY(AddDialogAnswer)

public:
    AddDialogAnswer(const QString& type, const QString& title);
    ~AddDialogAnswer();

    int seen = 0;

private:
    class Driver;
    Driver* m_driver;
};
