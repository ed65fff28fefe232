#pragma once

#include "QSchedulerItemConfigView.h"

#include <QDate>

class QDateTimeEdit;

// The configuration dialog of the date range, as event or condition: a
// first and a last day, the range running from the start of the first day
// to the last second of the last. The end cannot be set before the start.
class QSchedulerDatesEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerDatesEventConfigView)

public:
    QSchedulerDatesEventConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                   GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerDatesEventConfigView() override;

    void loadConfig() override;

public slots:
    void configureEvent();

private slots:
    void startDateChanged(const QDate& date);

private:
    struct Form
    {
        QDateTimeEdit* beginEdit = nullptr;
        QDateTimeEdit* endEdit = nullptr;
    };
    void logDates() const;

    Form m_form;
};
