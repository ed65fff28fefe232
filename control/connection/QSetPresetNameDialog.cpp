/*
 * Builds a small fixed-size dialog with a preset-number field and a name field above an OK and
 * Cancel row, and exposes their texts through setters and getters. A caller fills it with
 * setPreset and setName and calls setEditMode to lock the number when renaming. After exec it
 * reads preset() and name().
 */
#include "QSetPresetNameDialog.h"

#include "OkCancelRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QSetPresetNameDialog::QSetPresetNameDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Set preset"));
    resize(313, 89);
    // The maximum size equals the starting size, so the dialog cannot be enlarged.
    setMaximumSize(313, 89);

    auto* presetLabel = new QLabel(tr("preset"), this);
    presetLabel->setObjectName(QStringLiteral("label_2"));
    m_preset = new QLineEdit(this);
    m_preset->setObjectName(QStringLiteral("presetEdit"));
    m_preset->setMaximumWidth(45);
    auto* nameLabel = new QLabel(tr("name:"), this);
    nameLabel->setObjectName(QStringLiteral("label"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    auto* fields = new QHBoxLayout;
    fields->addWidget(presetLabel);
    fields->addWidget(m_preset);
    fields->addWidget(nameLabel);
    fields->addWidget(m_name);

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = makeOkCancelRow(this, tr("OK"), tr("Cancel"), &ok, &cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::pressed, this, &QDialog::accept);
    // Connecting to pressed rather than clicked closes the dialog as soon as the button goes down.
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
}

void QSetPresetNameDialog::setEditMode()
{
    setWindowTitle(QStringLiteral("Edit preset"));
    m_preset->setReadOnly(true);
}

void QSetPresetNameDialog::setPreset(int preset)
{
    m_preset->setText(QString::number(preset));
}

int QSetPresetNameDialog::preset() const
{
    bool ok = false;
    const int value = m_preset->text().toInt(&ok);
    // "12" gives 12, while an empty field, "-3" or "x" all give -1.
    return ok && value >= 0 ? value : -1;
}

void QSetPresetNameDialog::setName(const QString& name)
{
    m_name->setText(name);
}

QString QSetPresetNameDialog::name() const
{
    return m_name->text();
}
