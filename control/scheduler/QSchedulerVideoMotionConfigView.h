#pragma once

#include "QSchedulerItemConfigView.h"

#include <QVector>

class QCheckBox;
class QGridLayout;
class QSpinBox;

// The configuration dialog of motion and no-motion, as event or condition:
// the video channel, the seconds the state must last and which of the
// channel's motion detection windows count. Only as many window boxes show
// as the chosen channel has windows; bit n - 1 of the stored mask stands for
// window n.
class QSchedulerVideoMotionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT
    Q_DISABLE_COPY(QSchedulerVideoMotionConfigView)

public:
    static constexpr int WindowBoxes = 32;

    QSchedulerVideoMotionConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                    GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerVideoMotionConfigView() override;

    void loadConfig() override;

public slots:
    void configureEvent();

private slots:
    void videoChannelChanged(const QString& videoId);

private:
    struct Form
    {
        QXmlComboBox* comboBox = nullptr;
        QSpinBox* spinBox = nullptr;
        QGridLayout* gridLayout = nullptr;
    };
    int windowMask() const;

    Form m_form;
    QVector<QCheckBox*> m_windowBoxes;
    int m_windowCount = 0;
};
