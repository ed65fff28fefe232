/*
 * Dialog for the input event: a chooser row for the input and a seconds row for the activation
 * time. It loads them through the Get command and, on Ok, saves them through the Set command.
 */
#include "QSchedulerInputEventConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"

#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerInputEventConfigView::QSchedulerInputEventConfigView(KovInterface* kov, const QString& viewName,
                                                               LocalSettingsInterface* local,
                                                               GlobalSettingsInterface* global,
                                                               const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerInputEventConfigView"));
    setWindowTitle(text("Configure event"));
    // The size is fixed, so the two rows and the buttons must fit 197 by 124.
    setFixedSize(197, 124);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Input:", &m_form.comboBox));
    layout->addLayout(makeSecondsRow("Activate after:", &m_form.spinBox));
    addButtonRow(layout, &QSchedulerInputEventConfigView::configureEvent);
}

QSchedulerInputEventConfigView::~QSchedulerInputEventConfigView() = default;

void QSchedulerInputEventConfigView::loadConfig()
{
    // The Get is addressed by the task and event ids, which the page sets before calling
    // loadConfig.
    loadItem<IfGetSchedulerInputEvent>(
        "GetSchedulerInputEvent",
        [this](QGetSchedulerInputEventReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetSchedulerInputEventRes& response) {
            // The response carries the input list as XML text along with the selected input. An
            // unreadable list leaves the chooser empty, and the spin box still gets the time.
            fillChooser(m_form.comboBox, response.inputs, response.input);
            m_form.spinBox->setValue(response.activationTime);
        });
}

void QSchedulerInputEventConfigView::configureEvent()
{
    saveItem<IfSetSchedulerInputEvent>("SetSchedulerInputEvent", [this](QSetSchedulerInputEventReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        // The activation time is whatever the spin box holds, so it stays within its range of 0 to
        // 9999.
        request.input = m_form.comboBox->currentObject();
        request.activationTime = m_form.spinBox->value();
    });
}
