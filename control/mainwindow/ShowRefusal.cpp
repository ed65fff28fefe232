#include "ShowRefusal.h"

#include "LoopGuard.h"

#include <QMessageBox>
#include <QString>

void showRefusal(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    // The parent waits for the box if it is retired meanwhile; callers
    // touch nothing after it.
    const LoopGuard loop(parent, &box);
    box.exec();
}
