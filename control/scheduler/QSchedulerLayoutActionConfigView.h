#pragma once

#include "QSchedulerItemConfigView.h"

// The configuration dialog of the show-layout action: the window (monitor)
// and the layout it shows there, both chosen from the control's own
// registered windows and layout tree.
class QSchedulerLayoutActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerLayoutActionConfigView)

public:
    QSchedulerLayoutActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                     GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerLayoutActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private:
    struct Form
    {
        QXmlComboBox* monitorBox = nullptr;
        QXmlComboBox* layoutBox = nullptr;
    };

    Form m_form;
};
