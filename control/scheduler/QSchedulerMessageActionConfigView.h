#pragma once

#include "QSchedulerItemConfigView.h"

class QPlainTextEdit;

// The configuration dialog of the show-message action: the text, which
// may run over several lines, and the registered action offered with it.
class QSchedulerMessageActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerMessageActionConfigView)

public:
    QSchedulerMessageActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                      GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerMessageActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QPlainTextEdit* messageEdit = nullptr;
        QXmlComboBox* comboBox = nullptr;
    };

    Form m_form;
};
