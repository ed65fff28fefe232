/*
 * Makes the named preset edit and reads it back as a base-10 number, giving 0 for text that does
 * not parse.
 */
#include "SchedulerPresetField.h"

#include <QLineEdit>

QLineEdit* makePresetEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

int presetNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int number = edit->text().toInt(&ok, 10);
    // A failed parse gives 0 rather than a partial number, so "7x" reads as 0.
    return ok ? number : 0;
}
