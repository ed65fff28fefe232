#pragma once

#include "QViewWidget.h"

#include <QString>
#include <QStringList>
#include <QVariantHash>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

// The "General settings" page of the application's own device: the audio
// output device of the audio player with a test tone, the default video
// renderer of the display factory and the quick access delay. The page
// stores nothing itself; every change goes at once to the object that owns
// the setting, which stores it or not.
class QKovGeneralConfigurationView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QKovGeneralConfigurationView)

public:
    QKovGeneralConfigurationView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QKovGeneralConfigurationView() override;

    // The entry to preselect among the output devices: the player's device,
    // else the system's default one, else none (-1).
    static int preselectedDevice(const QStringList& devices, const QString& playerDevice,
                                 const QString& defaultDevice);

public slots:
    void testAudio();
    // Shows a delay the quick access manager announces.
    void updateDelay(int delay);

private slots:
    void audioDeviceChanged(int index);
    void quickActionDelayChanged(int delay);

private:
    void buildForm();
    QLabel* sectionLabel(const char* objectName, const QString& text, const QRect& geometry);
    QFrame* line(const char* objectName, const QRect& geometry);
    void fillAudioDevices();
    void connectQuickAccess();
    void fillRenderers();

    QComboBox* m_setRendererComboBox = nullptr;
    QComboBox* m_audioComboBox = nullptr;
    QPushButton* m_testButton = nullptr;
    QSpinBox* m_quickActionDelaySpinBox = nullptr;
};
