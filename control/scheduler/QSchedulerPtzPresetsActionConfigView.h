#pragma once

#include "QSchedulerItemConfigView.h"

class QLineEdit;
class QSpinBox;

// The configuration dialog of the two-preset action: the PTZ camera's
// video channel, the preset recalled at the start, the one recalled later
// and the seconds in between.
class QSchedulerPtzPresetsActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerPtzPresetsActionConfigView)

public:
    QSchedulerPtzPresetsActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                         GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerPtzPresetsActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QXmlComboBox* comboBox = nullptr;
        QLineEdit* preset1Edit = nullptr;
        QLineEdit* preset2Edit = nullptr;
        QSpinBox* spinBox = nullptr;
    };

    Form m_form;
};
