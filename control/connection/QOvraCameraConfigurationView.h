#pragma once

#include "QIfPtr.h"

#include <QVariantHash>
#include <QWidget>

class GlobalSettingsInterface;
class IfVideoChannel;
class KovInterface;
class LocalSettingsInterface;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

// The configuration page of one camera of a recording server: a live
// preview with a stream selector, the settings the server applies to the
// camera's three streams, the pan and tilt speed corrections and the names
// of the PTZ presets. Stream settings and corrections go to the server on
// Apply; preset names leave at once, one message per change.
class QOvraCameraConfigurationView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QOvraCameraConfigurationView)

public:
    QOvraCameraConfigurationView(KovInterface* root, const QString& name, LocalSettingsInterface* local,
                                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QOvraCameraConfigurationView() override;

    // Fills the page from the camera.
    void loadCameraInfo();

private slots:
    void applyChanges();
    void onPanSlider(int value);
    void onTiltSlider(int value);
    void addPreset();
    void editPreset(int row);
    void removePreset();
    void insertPreset(int value, const QString& name);

private:
    void buildWidgets();
    void makePreview(const QString& channelName);
    bool channelAttached() const;
    void sendPresetName(int preset, const QString& name);

    KovInterface* m_root;
    QWidget* m_preview = nullptr;
    QIfPtr<IfVideoChannel> m_channel;
    // A codec the box cannot show, as the camera reported it; written back
    // unchanged unless the operator picks one. 0 when the box showed it.
    int m_unknownCodec = 0;
    bool m_codecPicked = false;

    QComboBox* m_frameRate1 = nullptr;
    QComboBox* m_frameRate2 = nullptr;
    QComboBox* m_frameRate3 = nullptr;
    QComboBox* m_codec = nullptr;
    QSpinBox* m_keyQuality = nullptr;
    QSpinBox* m_deltaQuality = nullptr;
    QSlider* m_pan = nullptr;
    QSlider* m_tilt = nullptr;
    QLineEdit* m_panEdit = nullptr;
    QLineEdit* m_tiltEdit = nullptr;
    QComboBox* m_stream = nullptr;
    QTableWidget* m_presets = nullptr;
    QWidget* m_previewHolder = nullptr;
    QVBoxLayout* m_previewLayout = nullptr;
};
