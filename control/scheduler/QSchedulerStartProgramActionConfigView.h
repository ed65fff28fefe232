#pragma once

#include "QSchedulerItemConfigView.h"

class QLineEdit;

// The configuration dialog of the start-program action: the program and
// its arguments, typed as one line split at spaces.
class QSchedulerStartProgramActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerStartProgramActionConfigView)

public:
    QSchedulerStartProgramActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                           GlobalSettingsInterface* global, const QVariantHash& context,
                                           QWidget* parent);
    ~QSchedulerStartProgramActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QLineEdit* programEdit = nullptr;
        QLineEdit* argsEdit = nullptr;
    };

    Form m_form;
};
