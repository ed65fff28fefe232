#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a PTZ preset number and its name. In edit mode the number is
// shown read-only and only the name can change.
class QSetPresetNameDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QSetPresetNameDialog)

public:
    explicit QSetPresetNameDialog(QWidget* parent = nullptr);

    void setEditMode();
    void setPreset(int preset);
    // The number typed, when it is a decimal number of 0 or more; else -1.
    int preset() const;
    void setName(const QString& name);
    QString name() const;

private:
    QLineEdit* m_preset;
    QLineEdit* m_name;
};
