#pragma once

#include "QSchedulerItemConfigView.h"

class QSpinBox;

// The configuration dialog of a video channel without signal, as event or
// condition: the watched object and how many seconds the state must last.
class QSchedulerVideoNoSignalConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerVideoNoSignalConfigView)

public:
    QSchedulerVideoNoSignalConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                      GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerVideoNoSignalConfigView() override;

    void loadConfig() override;

public slots:
    void configureEvent();

private:
    struct Form
    {
        QXmlComboBox* comboBox = nullptr;
        QSpinBox* spinBox = nullptr;
    };

    Form m_form;
};
