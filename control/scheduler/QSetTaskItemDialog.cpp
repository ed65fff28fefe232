/*
 * Builds a small fixed-width dialog with a name field, an Enabled check box and OK and Cancel
 * buttons. The setters fill the widgets before the dialog runs, and the getters read them
 * afterwards. The buttons only close the dialog through accept or reject, leaving everything else
 * to the caller.
 */
#include "QSetTaskItemDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

QSetTaskItemDialog::QSetTaskItemDialog(QWidget* parent)
    : QDialog(parent), m_lineEdit(new QLineEdit(this)), m_checkBox(new QCheckBox(this))
{
    setObjectName(QStringLiteral("QSetTaskItemDialog"));
    setWindowTitle(tr("Task info"));
    resize(330, 71);
    setMinimumSize(330, 0);
    // The dialog is 330 pixels wide and at most 71 tall, and can only shrink in height.
    setMaximumSize(330, 71);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout"));
    first->setSpacing(6);
    auto* label = new QLabel(tr("name:"), this);
    label->setObjectName(QStringLiteral("label"));
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setText(tr("Enabled"));
    first->addWidget(label);
    first->addWidget(m_lineEdit);
    first->addWidget(m_checkBox);
    layout->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setObjectName(QStringLiteral("horizontalLayout_2"));
    second->setSpacing(6);
    second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    second->addWidget(ok);
    second->addWidget(cancel);
    layout->addLayout(second);

    // The buttons react to release, closing the dialog with accept or reject.
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
}

QSetTaskItemDialog::~QSetTaskItemDialog() = default;

QString QSetTaskItemDialog::name() const
{
    return m_lineEdit->text();
}

void QSetTaskItemDialog::setName(const QString& name)
{
    m_lineEdit->setText(name);
}

bool QSetTaskItemDialog::isTaskEnabled() const
{
    // Only Qt::Checked counts as enabled, so a partially checked state would read as disabled.
    return m_checkBox->checkState() == Qt::Checked;
}

void QSetTaskItemDialog::setTaskEnabled(bool enabled)
{
    // Setting the state explicitly makes the getter return exactly the flag that was passed in.
    m_checkBox->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
}
