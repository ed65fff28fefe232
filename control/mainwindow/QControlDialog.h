#pragma once

#include <QDialog>
#include <QVariantHash>

class KovInterface;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QXmlComboBox;

// The modal "Add a new tab" dialog: the operator picks a view type that may
// be a main tab (mode 0) or stand in a side panel (mode 1), names it and, on
// the second page, binds it to a window, a stream choice and an archive
// player, each row shown only for types that use it. The caller reads the
// results after an accepted run and makes the view itself.
class QControlDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QControlDialog)

public:
    QControlDialog(KovInterface* kov, QWidget* parent, int mode);
    ~QControlDialog() override;

    // The chosen view type; empty when none is chosen.
    QString type() const;
    QString name() const;
    // "archnum", "archmode" (-1: not set) and "window" (empty: not set), all
    // three whatever rows were shown.
    QVariantHash contextValues();

private slots:
    void onSelectedTypeChanged(const QString& type);

private:
    void setupForm();
    void fillLists();
    // The chosen window; "DefaultMonitor" for the default entry.
    QString windowName() const;

    KovInterface* m_kov;
    QTabWidget* m_tabWidget = nullptr;
    QLabel* m_label = nullptr;
    QXmlComboBox* m_tabTypeComboBox = nullptr;
    QLabel* m_textLabel = nullptr;
    QLineEdit* m_tabNameEdit = nullptr;
    QLabel* m_windowLabel = nullptr;
    QXmlComboBox* m_windowComboBox = nullptr;
    QLabel* m_archiveModeLabel = nullptr;
    QComboBox* m_archiveModeComboBox = nullptr;
    QLabel* m_archiveNoLabel = nullptr;
    QComboBox* m_archiveNoComboBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QVariantHash m_contextValues;
    int m_mode;
};
