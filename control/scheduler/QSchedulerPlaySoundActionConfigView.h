#pragma once

#include "QSchedulerItemConfigView.h"

class QLineEdit;
class QToolButton;

// The configuration dialog of the play-sound action: the path of the sound
// file, typed or chosen in a file dialog. Nothing checks the file here; the
// action plays only an existing local file.
class QSchedulerPlaySoundActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerPlaySoundActionConfigView)

public:
    QSchedulerPlaySoundActionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                        GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerPlaySoundActionConfigView() override;

    void loadConfig() override;

public slots:
    void configureAction();

private slots:
    void getFilePath();

private:
    struct Form
    {
        QLineEdit* mediaSourceEdit = nullptr;
        QToolButton* toolButton = nullptr;
    };

    Form m_form;
};
