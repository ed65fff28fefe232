#pragma once

#include "QSchedulerItemConfigView.h"

// The configuration dialog of the set-audio-channel action: the channel,
// chosen from the connected devices' audio channels.
class QSchedulerAudioActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerAudioActionConfigView)

public:
    QSchedulerAudioActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                    GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerAudioActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QXmlComboBox* comboBox = nullptr;
    };

    Form m_form;
};
