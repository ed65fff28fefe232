#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Asks for a scheduler task's name and enabled flag. It sends and checks
// nothing: the name is taken as typed, an empty one included.
class QSetTaskItemDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QSetTaskItemDialog)

public:
    explicit QSetTaskItemDialog(QWidget* parent = nullptr);
    ~QSetTaskItemDialog() override;

    QString name() const;
    void setName(const QString& name);
    bool isTaskEnabled() const;
    void setTaskEnabled(bool enabled);

private:
    QLineEdit* m_lineEdit;
    QCheckBox* m_checkBox;
};
