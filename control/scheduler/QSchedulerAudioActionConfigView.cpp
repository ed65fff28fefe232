/*
 * Dialog of the set-audio-channel action: loadConfig fetches the stored channel and the channel
 * list into the combo box, and the button row's handler sends the choice back. Both commands carry
 * m_taskId and m_itemId, so those are set before loadConfig runs.
 */
#include "QSchedulerAudioActionConfigView.h"

#include "IfSchedulerGuiCommands.h"
#include "QXmlComboBox.h"

#include <QVBoxLayout>

QSchedulerAudioActionConfigView::QSchedulerAudioActionConfigView(KovInterface* kov, const QString& viewName,
                                                                 LocalSettingsInterface* local,
                                                                 GlobalSettingsInterface* global,
                                                                 const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerAudioActionConfigView"));
    setWindowTitle(text("Set audio channel"));
    setFixedSize(209, 118);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Audio channel:", &m_form.comboBox));
    addButtonRow(layout, &QSchedulerAudioActionConfigView::configureAction);
}

QSchedulerAudioActionConfigView::~QSchedulerAudioActionConfigView() = default;

void QSchedulerAudioActionConfigView::loadConfig()
{
    loadItem<IfGetAudioAction>(
        "GetAudioAction",
        [this](QGetAudioActionReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetAudioActionRes& response) {
            fillChooser(m_form.comboBox, response.channels, response.audio);
        });
}

void QSchedulerAudioActionConfigView::configureAction()
{
    saveItem<IfSetAudioAction>("SetAudioAction", [this](QSetAudioActionReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        // The id sent here is what the action later passes unchanged to setAudioChannel.
        request.audio = m_form.comboBox->currentObject();
    });
}
