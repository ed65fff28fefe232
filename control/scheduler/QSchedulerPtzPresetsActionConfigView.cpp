/*
 * Dialog for the two-preset PTZ action: a video-channel chooser, the first and second preset
 * numbers, and the seconds before the second recall. Each preset edit is built by makePresetEdit
 * and read back through presetNumber, the same pair the one-preset dialog uses. loadConfig sends
 * GetPtzPresets for m_taskId and m_itemId and fills the chooser, both edits and the spin box.
 * configureAction sits on the button row and sends SetPtzPresets with all four current values.
 */
#include "QSchedulerPtzPresetsActionConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"
#include "SchedulerPresetField.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerPtzPresetsActionConfigView::QSchedulerPtzPresetsActionConfigView(KovInterface* kov, const QString& viewName,
                                                                           LocalSettingsInterface* local,
                                                                           GlobalSettingsInterface* global,
                                                                           const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerPtzPresetsActionConfigView"));
    setWindowTitle(text("Configure action"));
    // With resize together with setMaximumSize, the dialog can shrink below 209 by 155 but cannot
    // grow past it.
    resize(209, 155);
    setMaximumSize(209, 155);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Video channel:", &m_form.comboBox));
    m_form.preset1Edit = makePresetEdit(this, "preset1Edit");
    m_form.preset2Edit = makePresetEdit(this, "preset2Edit");
    layout->addLayout(makeRow("First preset:", "label_4", m_form.preset1Edit));
    layout->addLayout(makeRow("Second preset:", "label_5", m_form.preset2Edit));
    layout->addLayout(makeSecondsRow("Recall second preset after:", &m_form.spinBox));
    addButtonRow(layout, &QSchedulerPtzPresetsActionConfigView::configureAction);
}

QSchedulerPtzPresetsActionConfigView::~QSchedulerPtzPresetsActionConfigView() = default;

void QSchedulerPtzPresetsActionConfigView::loadConfig()
{
    loadItem<IfGetPtzPresets>(
        "GetPtzPresets",
        [this](QGetPtzPresetsReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetPtzPresetsRes& response) {
            fillChooser(m_form.comboBox, response.channels, response.videoId);
            // The presets arrive as numbers and are shown as decimal text, so 7 becomes "7".
            // Saving turns the text back into a number through presetNumber.
            m_form.preset1Edit->setText(QString::number(response.preset1));
            m_form.preset2Edit->setText(QString::number(response.preset2));
            m_form.spinBox->setValue(response.waitTime);
        });
}

void QSchedulerPtzPresetsActionConfigView::configureAction()
{
    saveItem<IfSetPtzPresets>("SetPtzPresets", [this](QSetPtzPresetsReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        request.videoId = m_form.comboBox->currentObject();
        request.preset1 = presetNumber(m_form.preset1Edit);
        request.preset2 = presetNumber(m_form.preset2Edit);
        // waitTime is the spin box value, which the spin box keeps within its own range.
        request.waitTime = m_form.spinBox->value();
    });
}
