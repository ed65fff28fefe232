/*
 * Dialog for the one-preset PTZ action: a video-channel chooser, a preset number edit and the
 * seconds before the recall. The preset label and edit share the seconds row rather than getting a
 * row of their own. loadConfig sends GetPtzPreset for m_taskId and m_itemId and fills the chooser
 * from the returned channels, with videoId selected. It also writes the preset as decimal text and
 * sets the wait time. configureAction sends SetPtzPreset with the chooser's object, presetNumber
 * of the edit and the spin box value.
 */
#include "QSchedulerPtzPresetActionConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QXmlComboBox.h"
#include "SchedulerPresetField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerPtzPresetActionConfigView::QSchedulerPtzPresetActionConfigView(KovInterface* kov, const QString& viewName,
                                                                         LocalSettingsInterface* local,
                                                                         GlobalSettingsInterface* global,
                                                                         const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerPtzPresetActionConfigView"));
    setWindowTitle(text("Recall preset"));
    // The width may shrink below 250 but not grow past it, while the height is fixed at 114.
    resize(250, 114);
    setMaximumWidth(250);
    setFixedHeight(114);
    QVBoxLayout* layout = makeFormLayout();
    layout->addLayout(makeChooserRow("Video channel:", &m_form.comboBox));
    QHBoxLayout* row = makeSecondsRow("Recall after:", &m_form.spinBox);
    auto* label = new QLabel(text("Preset:"), this);
    label->setObjectName(QStringLiteral("label_4"));
    m_form.presetEdit = makePresetEdit(this, "presetEdit");
    // Inserting at 0 and 1 puts the preset label and edit before whatever makeSecondsRow placed.
    // The result is a single row that starts with "Preset:" and its number.
    row->insertWidget(0, label);
    row->insertWidget(1, m_form.presetEdit);
    layout->addLayout(row);
    addButtonRow(layout, &QSchedulerPtzPresetActionConfigView::configureAction);
}

QSchedulerPtzPresetActionConfigView::~QSchedulerPtzPresetActionConfigView() = default;

void QSchedulerPtzPresetActionConfigView::loadConfig()
{
    loadItem<IfGetPtzPreset>(
        "GetPtzPreset",
        [this](QGetPtzPresetReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetPtzPresetRes& response) {
            fillChooser(m_form.comboBox, response.channels, response.videoId);
            m_form.presetEdit->setText(QString::number(response.preset));
            m_form.spinBox->setValue(response.waitTime);
        });
}

void QSchedulerPtzPresetActionConfigView::configureAction()
{
    saveItem<IfSetPtzPreset>("SetPtzPreset", [this](QSetPtzPresetReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        request.videoId = m_form.comboBox->currentObject();
        request.preset = presetNumber(m_form.presetEdit);
        request.waitTime = m_form.spinBox->value();
    });
}
