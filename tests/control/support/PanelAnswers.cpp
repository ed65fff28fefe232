/*
 * Wraps ModalDriver in two answerers. Each one holds a driver that polls for the active modal
 * widget of its type and, once per widget, counts it in the owner's seen and answers it. The
 * owner's destructor deletes the driver, which ends the polling.
 */
#include "PanelAnswers.h"

#include "ModalDriver.h"
#include "QControlDialog.h"
#include "QXmlComboBox.h"

#include <QAbstractButton>
#include <QLineEdit>

class QuestionAnswer::Driver : public ModalDriver<QMessageBox>
{
public:
    Driver(QuestionAnswer* owner, QMessageBox::StandardButton button)
        : ModalDriver<QMessageBox>([owner, button](QMessageBox* box) {
              // The owner keeps its own count beside the driver's, and saves the box's title and
              // text before the click closes it.
              ++owner->seen;
              owner->title = box->windowTitle();
              owner->text = box->text();
              box->button(button)->click();
          })
    {
    }
};

QuestionAnswer::QuestionAnswer(QMessageBox::StandardButton button) : m_driver(new Driver(this, button)) {}

QuestionAnswer::~QuestionAnswer()
{
    delete m_driver;
}

class AddDialogAnswer::Driver : public ModalDriver<QControlDialog>
{
public:
    Driver(AddDialogAnswer* owner, const QString& type, const QString& title)
        : ModalDriver<QControlDialog>([owner, type, title](QControlDialog* dialog) {
              ++owner->seen;
              // An empty type rejects the dialog, the same as cancelling it, without touching its
              // fields.
              if (type.isEmpty()) {
                  dialog->reject();
                  return;
              }
              // The fields are found by object name and set before the dialog is accepted.
              dialog->findChild<QXmlComboBox*>("tabTypeComboBox")->setSelectedObject(type);
              dialog->findChild<QLineEdit*>("tabNameEdit")->setText(title);
              dialog->accept();
          })
    {
    }
};

AddDialogAnswer::AddDialogAnswer(const QString& type, const QString& title) : m_driver(new Driver(this, type, title))
{
}

AddDialogAnswer::~AddDialogAnswer()
{
    delete m_driver;
}
