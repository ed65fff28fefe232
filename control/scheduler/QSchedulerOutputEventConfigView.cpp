/*
 * Dialog for the scheduler output event: the output it concerns and the seconds before the event
 * activates. loadConfig requests GetSchedulerOutputEvent with m_taskId, passing the item id as
 * eventId. It fills the chooser from the returned outputs with the stored one selected, and sets
 * the spin box. configureEvent sits on the button row and sends SetSchedulerOutputEvent with the
 * chooser's current object and the spin box value.
 */
#include "QSchedulerOutputEventConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"

#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerOutputEventConfigView::QSchedulerOutputEventConfigView(KovInterface* kov, const QString& viewName,
                                                                 LocalSettingsInterface* local,
                                                                 GlobalSettingsInterface* global,
                                                                 const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerOutputEventConfigView"));
    setWindowTitle(text("Configure event"));
    // setFixedSize sets the minimum and maximum to the same size, so the layout cannot resize the
    // dialog.
    setFixedSize(199, 118);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Output:", &m_form.comboBox));
    layout->addLayout(makeSecondsRow("Activate after:", &m_form.spinBox));
    addButtonRow(layout, &QSchedulerOutputEventConfigView::configureEvent);
}

QSchedulerOutputEventConfigView::~QSchedulerOutputEventConfigView() = default;

void QSchedulerOutputEventConfigView::loadConfig()
{
    loadItem<IfGetSchedulerOutputEvent>(
        "GetSchedulerOutputEvent",
        [this](QGetSchedulerOutputEventReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetSchedulerOutputEventRes& response) {
            fillChooser(m_form.comboBox, response.outputs, response.output);
            // QSpinBox::setValue clamps activationTime to the range that makeSecondsRow gave the
            // spin box.
            m_form.spinBox->setValue(response.activationTime);
        });
}

void QSchedulerOutputEventConfigView::configureEvent()
{
    saveItem<IfSetSchedulerOutputEvent>("SetSchedulerOutputEvent", [this](QSetSchedulerOutputEventReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        request.output = m_form.comboBox->currentObject();
        request.activationTime = m_form.spinBox->value();
    });
}
