/*
 * Builds the general settings form at fixed positions and links its controls to three services:
 * the audio player, the quick access manager and the video display factory. The constructor builds
 * the widgets first, then fills the audio device list, connects the quick access delay and fills
 * the renderer list, and each step skips whatever its service lacks. Audio device and renderer
 * choices are written straight to their services, and the delay spin box is kept in step with the
 * manager in both directions.
 */
#include "QKovGeneralConfigurationView.h"

#include "KovInterface.h"
#include "QAudioPlayer.h"
#include "QKov.h"
#include "QQuickAccessManager.h"
#include "QVideoDisplayFactory.h"

#include <QAudioDeviceInfo>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMetaType>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Translation context shared by every text in the form.
const char* const FormContext = "QKovGeneralConfigurationView";
// Upper bound of the delay spin box, in milliseconds (10,000,000 ms is 10,000 s).
constexpr int MaxQuickAccessDelay = 10000000;

QString generalConfigurationText(const char* text)
{
    return QCoreApplication::translate(FormContext, text);
}

QFont sectionFont()
{
    return QFont(QStringLiteral("Segoe UI Light"), 14);
}

} // namespace

QKovGeneralConfigurationView::QKovGeneralConfigurationView(KovInterface* kov, const QString& name,
                                                           LocalSettingsInterface* local,
                                                           GlobalSettingsInterface* global,
                                                           const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, name, local, global, context, parent)
{
    // Registers the device type by name before the device list stores devices as item data.
    qRegisterMetaType<QAudioDeviceInfo>("QAudioDeviceInfo");
    // The form must exist before the fill and connect steps, since each of them uses its widgets.
    buildForm();
    fillAudioDevices();
    connectQuickAccess();
    fillRenderers();
}

QKovGeneralConfigurationView::~QKovGeneralConfigurationView() = default;

void QKovGeneralConfigurationView::buildForm()
{
    setObjectName(QStringLiteral("QKovGeneralConfigurationView"));
    resize(1000, 836);
    setWindowTitle(generalConfigurationText("QKovGeneralConfigurationView"));

    sectionLabel("configSection_2", generalConfigurationText("Video"), QRect(44, 49, 47, 25));
    line("line_3", QRect(33, 77, 934, 16));
    m_setRendererComboBox = new QComboBox(this);
    m_setRendererComboBox->setObjectName(QStringLiteral("setRendererComboBox"));
    m_setRendererComboBox->setGeometry(66, 110, 166, 30);
    m_setRendererComboBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_setRendererComboBox->setMinimumSize(0, 30);

    sectionLabel("configSection", generalConfigurationText("Audio"), QRect(44, 192, 48, 25));
    line("line", QRect(33, 220, 934, 16));
    m_audioComboBox = new QComboBox(this);
    m_audioComboBox->setObjectName(QStringLiteral("audioComboBox"));
    m_audioComboBox->setGeometry(66, 253, 166, 30);
    m_audioComboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_audioComboBox->setMinimumSize(0, 30);
    m_testButton = new QPushButton(generalConfigurationText("TEST"), this);
    m_testButton->setObjectName(QStringLiteral("testButton"));
    m_testButton->setGeometry(253, 253, 75, 30);
    m_testButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_testButton->setMinimumSize(0, 30);

    sectionLabel("configSection_3", generalConfigurationText("Quick access"), QRect(44, 335, 98, 25));
    line("line_2", QRect(34, 363, 934, 16));
    auto* delayLabel = new QLabel(generalConfigurationText("Auto-apply action after (ms) :"), this);
    delayLabel->setObjectName(QStringLiteral("quickActionDelayLabel"));
    // The label keeps at least 188 × 23 and grows from the same corner to its size hint.
    delayLabel->setGeometry(QRect(QPoint(66, 396), QSize(188, 23)).united(QRect(QPoint(66, 396), delayLabel->sizeHint())));
    m_quickActionDelaySpinBox = new QSpinBox(this);
    m_quickActionDelaySpinBox->setObjectName(QStringLiteral("quickActionDelaySpinBox"));
    // The box follows its label, however wide the label's font makes it.
    m_quickActionDelaySpinBox->setGeometry(qMax(253, delayLabel->geometry().right() + 6), 396, 69, 24);
    m_quickActionDelaySpinBox->setRange(0, MaxQuickAccessDelay);

    // The tone starts on the press, not on the release.
    connect(m_testButton, &QPushButton::pressed, this, &QKovGeneralConfigurationView::testAudio);
}

QLabel* QKovGeneralConfigurationView::sectionLabel(const char* objectName, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFont(sectionFont());
    label->setFrameShape(QFrame::NoFrame);
    // The heading's face may be missing and stand in by a wider one: the
    // label grows to its text from the given corner, never shrinks.
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(label->sizeHint())));
    return label;
}

QFrame* QKovGeneralConfigurationView::line(const char* objectName, const QRect& geometry)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QString::fromLatin1(objectName));
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    return frame;
}

// Returns the index of the player's current device, or failing that of the system default, or else
// -1, which leaves the combo with nothing selected. An empty name is never looked up. Example:
// devices A and B, player device C and default B give 1.
int QKovGeneralConfigurationView::preselectedDevice(const QStringList& devices, const QString& playerDevice,
                                                    const QString& defaultDevice)
{
    const int player = playerDevice.isEmpty() ? -1 : devices.indexOf(playerDevice);
    if (player >= 0)
        return player;
    return defaultDevice.isEmpty() ? -1 : devices.indexOf(defaultDevice);
}

void QKovGeneralConfigurationView::fillAudioDevices()
{
    QStringList names;
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        m_audioComboBox->addItem(device.deviceName(), QVariant::fromValue(device));
        names << device.deviceName();
    }
    // Operator choices only: the preselection below calls nothing.
    connect(m_audioComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &QKovGeneralConfigurationView::audioDeviceChanged);
    QAudioPlayer* player = m_kov ? m_kov->audio() : nullptr;
    // The system default is asked for only when there is at least one output device.
    const QString defaultDevice = names.isEmpty() ? QString() : QAudioDeviceInfo::defaultOutputDevice().deviceName();
    m_audioComboBox->setCurrentIndex(
        preselectedDevice(names, player ? player->deviceName() : QString(), defaultDevice));
}

void QKovGeneralConfigurationView::connectQuickAccess()
{
    // Without a manager neither direction is connected, and the spin box stays at 0.
    QQuickAccessManager* manager = quickAccessManager(m_kov);
    if (!manager)
        return;
    connect(m_quickActionDelaySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &QKovGeneralConfigurationView::quickActionDelayChanged);
    connect(manager, &QQuickAccessManager::delayChanged, this, &QKovGeneralConfigurationView::updateDelay);
    // The spin box is already connected, so this first sync also runs quickActionDelayChanged and
    // writes the manager's own delay back to it whenever that delay differs from the box's 0.
    updateDelay(manager->delay());
}

void QKovGeneralConfigurationView::fillRenderers()
{
    // The video factory is reached through the concrete application class; any other KovInterface
    // leaves the renderer list empty.
    auto* root = dynamic_cast<QKov*>(m_kov);
    QVideoDisplayFactory* video = root ? root->video() : nullptr;
    if (!video)
        return;
    m_setRendererComboBox->addItems(video->rendererNames());
    m_setRendererComboBox->setCurrentIndex(video->defaultRenderer());
    // Connected only now, so the initial selection does not reach the
    // factory.
    connect(m_setRendererComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), video,
            &QVideoDisplayFactory::setDefaultRenderer);
}

void QKovGeneralConfigurationView::testAudio()
{
    // Without an audio player the button does nothing.
    if (QAudioPlayer* player = m_kov ? m_kov->audio() : nullptr)
        player->playTestTone();
}

void QKovGeneralConfigurationView::updateDelay(int delay)
{
    // QSpinBox clamps values to 0..MaxQuickAccessDelay, so a delay outside that range is shown
    // clamped and, through valueChanged, sent back to the manager in its clamped form.
    if (delay != m_quickActionDelaySpinBox->value())
        m_quickActionDelaySpinBox->setValue(delay);
}

void QKovGeneralConfigurationView::audioDeviceChanged(int index)
{
    QAudioPlayer* player = m_kov ? m_kov->audio() : nullptr;
    // Each item carries its QAudioDeviceInfo as user data; an index with no such data, such as -1,
    // changes nothing.
    const QVariant data = m_audioComboBox->itemData(index, Qt::UserRole);
    if (player && data.canConvert<QAudioDeviceInfo>())
        player->setAudioDevice(data.value<QAudioDeviceInfo>());
}

void QKovGeneralConfigurationView::quickActionDelayChanged(int delay)
{
    // Connected only with the quick access manager (connectQuickAccess).
    if (QQuickAccessManager* manager = quickAccessManager(m_kov))
        manager->setDelay(delay);
}
