#pragma once

#include <QDialog>

class KovInterface;
class QLabel;
class QPushButton;

// The modal about box: the branding logo and three centred lines, the
// product's long name, the about text and the web address, from the branding
// data. Its size is fixed.
class QAboutDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QAboutDialog)

public:
    QAboutDialog(KovInterface* kov, QWidget* parent);
    ~QAboutDialog() override;

private:
    void setupForm();

    QLabel* m_infoLabel = nullptr;
    QLabel* m_pixmapLabel = nullptr;
    QPushButton* m_okPushButton = nullptr;
};
