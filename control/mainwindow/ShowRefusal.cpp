#include "ShowRefusal.h"

#include <QMessageBox>
#include <QString>

void showRefusal(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    box.exec();
}
