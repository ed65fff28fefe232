#pragma once

#include "QSchedulerItemConfigView.h"

class QLineEdit;
class QSpinBox;

// The configuration dialog of the one-preset action: the PTZ camera's
// video channel, the preset number and the seconds before the recall.
class QSchedulerPtzPresetActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerPtzPresetActionConfigView)

public:
    QSchedulerPtzPresetActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                        GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerPtzPresetActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QXmlComboBox* comboBox = nullptr;
        QLineEdit* presetEdit = nullptr;
        QSpinBox* spinBox = nullptr;
    };

    Form m_form;
};
