/*
 * Dialog for the no-connection scheduler event: a device chooser and a seconds spin box for the
 * activation delay. loadConfig asks GetNoDeviceEvent for the item named by m_taskId and m_itemId.
 * It fills the chooser from the returned device list, with the stored device selected.
 * configureEvent is wired to the button row and sends SetNoDeviceEvent with the chosen device and
 * seconds.
 */
#include "QSchedulerNoDeviceConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"

#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerNoDeviceConfigView::QSchedulerNoDeviceConfigView(KovInterface* kov, const QString& viewName,
                                                           LocalSettingsInterface* local,
                                                           GlobalSettingsInterface* global, const QVariantHash& context,
                                                           QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerNoDeviceConfigView"));
    setWindowTitle(text("No connection"));
    // With resize plus setMaximumSize, the dialog can shrink below 241 by 125 but never grow past
    // it.
    resize(241, 125);
    setMaximumSize(241, 125);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Device:", &m_form.comboBox));
    layout->addLayout(makeSecondsRow("Activate after:", &m_form.spinBox));
    addButtonRow(layout, &QSchedulerNoDeviceConfigView::configureEvent);
}

QSchedulerNoDeviceConfigView::~QSchedulerNoDeviceConfigView() = default;

void QSchedulerNoDeviceConfigView::loadConfig()
{
    loadItem<IfGetNoDeviceEvent>(
        "GetNoDeviceEvent",
        [this](QGetNoDeviceEventReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetNoDeviceEventRes& response) {
            fillChooser(m_form.comboBox, response.devices, response.device);
            // QSpinBox::setValue clamps to the spin box's range. A stored time outside that range
            // shows as the nearest bound, and saving then writes that bound.
            m_form.spinBox->setValue(response.activationTime);
        });
}

void QSchedulerNoDeviceConfigView::configureEvent()
{
    saveItem<IfSetNoDeviceEvent>("SetNoDeviceEvent", [this](QSetNoDeviceEventReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        request.device = m_form.comboBox->currentObject();
        request.activationTime = m_form.spinBox->value();
    });
}
