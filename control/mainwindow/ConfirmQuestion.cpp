/*
 * Runs a modal OK/Cancel box under a LoopGuard, so the answer is false when the caller's owner
 * goes while the box is open.
 */
#include "ConfirmQuestion.h"

#include "LoopGuard.h"

#include <QMessageBox>
#include <QString>

bool confirmQuestion(QObject* owner, const QString& title, const QString& text)
{
    QMessageBox question(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                         Qt::Dialog | Qt::WindowStaysOnTopHint);
    const LoopGuard loop(owner, &question);
    // OK counts only if the guard still reports the owner alive once the box's loop has returned.
    return question.exec() == QMessageBox::Ok && loop.ownerAlive();
}
