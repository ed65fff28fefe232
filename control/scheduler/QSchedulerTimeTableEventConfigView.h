#pragma once

#include "QSchedulerItemConfigView.h"

class QLineEdit;
class QPushButton;
class QTimeTableWidget;

// The configuration dialog of the time-table event and condition: the
// item's title and its marked quarter hours of the week.
class QSchedulerTimeTableEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerTimeTableEventConfigView)

public:
    QSchedulerTimeTableEventConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                       GlobalSettingsInterface* global, const QVariantHash& context,
                                       QWidget* parent);
    ~QSchedulerTimeTableEventConfigView() override;

    void loadConfig() override;

public slots:
    void configureEvent();

private:
    struct Form
    {
        QLineEdit* titleEdit = nullptr;
        QTimeTableWidget* drawWidget = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void setupForm();

    Form m_form;
};
