#include "OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>

// Builds the row and hands both buttons back through the out pointers. The buttons are parented to
// the dialog, while the returned layout has no parent until the caller installs it.
QHBoxLayout* makeOkCancelRow(QWidget* dialog, const QString& okText, const QString& cancelText, QPushButton** ok,
                             QPushButton** cancel)
{
    *ok = new QPushButton(okText, dialog);
    (*ok)->setObjectName(QStringLiteral("okButton"));
    *cancel = new QPushButton(cancelText, dialog);
    (*cancel)->setObjectName(QStringLiteral("cancelButton"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}
