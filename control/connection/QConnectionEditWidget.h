#pragma once

#include "QConnectionAddress.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

// A frameless modal dialog over one profile. In edit mode it creates or
// edits a whole profile (Save changes); in connect mode it asks only for the
// connection data the profile lacks, for one connection attempt (Connect).
// It validates nothing; callers read address() after an accepted run. The
// id is never changed. The password is masked.
class QConnectionEditWidget : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionEditWidget)

public:
    explicit QConnectionEditWidget(QWidget* parent);

    // Set before setAddress, which reads it.
    void setEditMode(bool edit);
    bool editMode() const { return m_editMode; }
    void setAddress(const QConnectionAddress& address);
    QConnectionAddress address() const { return m_address; }

public slots:
    void updateAddress();

private slots:
    void connectAddress();
    void editComplete();
    void editCancelled();
    void chooseImagePath();

private:
    void buildForm();
    // A row's label and field, shown together.
    static void showRow(QWidget* label, QWidget* field, bool visible);

    bool m_editMode = false;
    QConnectionAddress m_address;

    QLabel* m_descriptionLabel = nullptr;
    QLineEdit* m_descriptionLineEdit = nullptr;
    QLabel* m_imageLabel = nullptr;
    QLineEdit* m_imageLineEdit = nullptr;
    QToolButton* m_imagePathDialogButton = nullptr;
    QCheckBox* m_isRemoteCheckBox = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_addressLineEdit = nullptr;
    QLabel* m_portLabel = nullptr;
    QSpinBox* m_portSpinBox = nullptr;
    QLabel* m_loginLabel = nullptr;
    QLineEdit* m_loginLineEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordLineEdit = nullptr;
    QLabel* m_isRemoteLabel = nullptr;
    QToolButton* m_connectBackButton = nullptr;
    QToolButton* m_connectSaveButton = nullptr;
    QToolButton* m_connectConnectButton = nullptr;
};
