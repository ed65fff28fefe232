#pragma once

#include "QSchedulerItemConfigView.h"

class QSpinBox;

// The configuration dialog of an alarm input being active, as event or
// condition: the watched object and how many seconds the state must last.
class QSchedulerInputEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerInputEventConfigView)

public:
    QSchedulerInputEventConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                   GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerInputEventConfigView() override;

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
