#pragma once

#include "QSchedulerItemConfigView.h"

class QCheckBox;
class QSpinBox;

// The configuration dialog of the output action: the output it switches,
// how many seconds until it switches it back, or not back at all.
class QSchedulerOutputActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerOutputActionConfigView)

public:
    QSchedulerOutputActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                     GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerOutputActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QXmlComboBox* comboBox = nullptr;
        QSpinBox* spinBox = nullptr;
        QCheckBox* checkBox = nullptr;
    };

    Form m_form;
};
