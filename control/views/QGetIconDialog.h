#pragma once

#include <QDialog>
#include <QString>

class IconManagerInterface;
class QCheckBox;
class QComboBox;
class QPushButton;

// Lets the operator pick one of the icon manager's icons for an object, or
// go back to the object's default icon (an accepted dialog with an empty
// name). For an object such as "layout.x" only the icons whose names start
// with the object's kind ("layout") are listed until "Show all available
// icons" is checked.
class QGetIconDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QGetIconDialog)

public:
    // The icon manager is not owned and may be null (no icons to list).
    QGetIconDialog(IconManagerInterface* icons, QWidget* parent, const QString& object);
    ~QGetIconDialog() override;

    // The name chosen, read after exec() returned Accepted; empty for the
    // object's default icon.
    QString selectedIcon() const { return m_result; }

private slots:
    void updateIconList();
    void okPressed();
    void restoreDefaultPressed();

private:
    void buildWidgets();

    QString m_result;
    QString m_prefix;
    QComboBox* m_comboBox = nullptr;
    QCheckBox* m_showAllIcons = nullptr;
    QPushButton* m_restoreDefaultButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    IconManagerInterface* m_icons;
};
