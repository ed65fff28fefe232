#include "ConfirmQuestion.h"

#include <QMessageBox>
#include <QString>

bool confirmQuestion(const QString& title, const QString& text)
{
    QMessageBox question(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                         Qt::Dialog | Qt::WindowStaysOnTopHint);
    return question.exec() == QMessageBox::Ok;
}
