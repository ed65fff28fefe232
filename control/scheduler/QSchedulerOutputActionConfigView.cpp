/*
 * Dialog for the scheduler output action: which output to switch, a delay in seconds and whether
 * the change is permanent. The constructor lays out the chooser, spin box and check box in that
 * order. loadConfig sends GetSchedulerOutputAction for m_taskId and m_itemId and fills all three
 * widgets from the reply, including the list of outputs the chooser offers. configureAction is
 * called from the button row and sends SetSchedulerOutputAction with the three current values.
 */
#include "QSchedulerOutputActionConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerOutputActionConfigView::QSchedulerOutputActionConfigView(KovInterface* kov, const QString& viewName,
                                                                   LocalSettingsInterface* local,
                                                                   GlobalSettingsInterface* global,
                                                                   const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerOutputActionConfigView"));
    setWindowTitle(text("Configure action"));
    // setFixedSize sets the minimum and maximum alike, so the dialog can be neither shrunk nor
    // enlarged.
    setFixedSize(187, 162);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Output:", &m_form.comboBox));
    layout->addLayout(makeSecondsRow("Delay time:", &m_form.spinBox));
    m_form.checkBox = new QCheckBox(text("Change permamently"), this);
    m_form.checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(m_form.checkBox);
    addButtonRow(layout, &QSchedulerOutputActionConfigView::configureAction);
}

QSchedulerOutputActionConfigView::~QSchedulerOutputActionConfigView() = default;

void QSchedulerOutputActionConfigView::loadConfig()
{
    loadItem<IfGetSchedulerOutputAction>(
        "GetSchedulerOutputAction",
        [this](QGetSchedulerOutputActionReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetSchedulerOutputActionRes& response) {
            // The chooser is refilled from response.outputs on each load, so its entries come from
            // the reply, with response.output selected.
            fillChooser(m_form.comboBox, response.outputs, response.output);
            m_form.spinBox->setValue(response.delayTime);
            m_form.checkBox->setChecked(response.persistent);
        });
}

void QSchedulerOutputActionConfigView::configureAction()
{
    saveItem<IfSetSchedulerOutputAction>("SetSchedulerOutputAction", [this](QSetSchedulerOutputActionReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        request.output = m_form.comboBox->currentObject();
        request.delayTime = m_form.spinBox->value();
        // The check box state goes out as the persistent flag, the same field that loadConfig
        // reads back into it.
        request.persistent = m_form.checkBox->isChecked();
    });
}
