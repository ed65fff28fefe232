/*
 * Edits a no-video-signal event or condition, holding the watched channel and how many seconds the
 * loss must last. loadConfig reads both with GetVideoNoSignalEvent and fills the chooser from the
 * reply's channel list. The OK button's configureEvent writes them back with
 * SetVideoNoSignalEvent.
 */
#include "QSchedulerVideoNoSignalConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"

#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerVideoNoSignalConfigView::QSchedulerVideoNoSignalConfigView(KovInterface* kov, const QString& viewName,
                                                                     LocalSettingsInterface* local,
                                                                     GlobalSettingsInterface* global,
                                                                     const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerVideoNoSignalConfigView"));
    setWindowTitle(text("No video signal"));
    // The fixed size holds just the two rows and the button row.
    setFixedSize(240, 125);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Video channel:", &m_form.comboBox));
    layout->addLayout(makeSecondsRow("Activate after:", &m_form.spinBox));
    addButtonRow(layout, &QSchedulerVideoNoSignalConfigView::configureEvent);
}

QSchedulerVideoNoSignalConfigView::~QSchedulerVideoNoSignalConfigView() = default;

void QSchedulerVideoNoSignalConfigView::loadConfig()
{
    // The request names the task and event to read from the ids held by the base view.
    loadItem<IfGetVideoNoSignalEvent>(
        "GetVideoNoSignalEvent",
        [this](QGetVideoNoSignalEventReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetVideoNoSignalEventRes& response) {
            // The chooser is filled from the channels the reply lists, with the stored channel
            // selected among them.
            fillChooser(m_form.comboBox, response.channels, response.video);
            m_form.spinBox->setValue(response.activationTime);
        });
}

void QSchedulerVideoNoSignalConfigView::configureEvent()
{
    saveItem<IfSetVideoNoSignalEvent>("SetVideoNoSignalEvent", [this](QSetVideoNoSignalEventReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        // The channel sent is whatever the chooser currently holds.
        request.video = m_form.comboBox->currentObject();
        request.activationTime = m_form.spinBox->value();
    });
}
