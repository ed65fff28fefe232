/*
 * Configuration page for one camera channel. It has three stream sections, a preset table, pan and
 * tilt speed correction, and a live preview, all placed at fixed coordinates. The constructor
 * finds the channel from the part of the view name after the first dot and swaps the preview in
 * for a placeholder. It then fetches the camera's settings through a command dialog and fills the
 * preset table from the channel. The parent's apply signal triggers applyChanges, which writes
 * every control back in one SetCameraInfo command. Adding, editing and removing presets updates
 * the table and sends a message when the channel is attached. m_unknownCodec and m_codecPicked
 * together preserve a codec number that the box cannot show.
 */
#include "QOvraCameraConfigurationView.h"

#include "CoreMessage.h"
#include "CoreObject.h"
#include "GlobalSettingsInterface.h"
#include "IfOvraMessages.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QCmdDialog.h"
#include "QSetPresetNameDialog.h"
#include "QViewManager.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// kCodecMpeg4 and kCodecMjpeg are the codec numbers in the camera info that correspond to the
// box's two names. Any other number is held in m_unknownCodec.
const QString kMpeg4 = QStringLiteral("MPEG4");
const QString kMjpeg = QStringLiteral("MJPEG");
constexpr int kCodecMpeg4 = 1;
constexpr int kCodecMjpeg = 2;

// Turns a slider value in hundredths into a factor, using up to six significant digits. 100 gives
// "1", 10 gives "0.1" and 155 gives "1.55".
QString correctionText(int value)
{
    return QString::number(value / 100.0, 'g', 6);
}

// The page has no layout here, so adjustSize sizes the label to its text before it is moved into
// place.
QLabel* heading(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(QFont(QStringLiteral("Segoe UI Light"), 14));
    label->adjustSize();
    label->move(x, y);
    return label;
}

void separator(QWidget* parent, const char* name, int y)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(45, y, 380, 3);
}

void infoIcon(QWidget* parent, const char* name, int x, int y, const QString& tip)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(QPixmap(QStringLiteral(":/icons/info.png")));
    label->setToolTip(tip);
    label->setGeometry(x, y, 24, 24);
}

// The order of the items matters. applyChanges sends currentIndex for the frame rates, so an
// item's position is its value.
QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// The range is 1 to 100 and the start value is 100. setValue clamps anything outside that range,
// so a camera value outside it is written back clamped on apply.
QSpinBox* qualityBox(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(1, 100);
    box->setValue(100);
    box->setMinimumHeight(24);
    return box;
}

// A group of caption and control rows at a fixed place of the page.
QWidget* rows(QWidget* parent, const QRect& geometry, const QList<QPair<QLabel*, QWidget*>>& pairs)
{
    // Captions from caption() have no parent, so the group takes them, and the controls, as
    // children before the form row is added.
    auto* group = new QWidget(parent);
    group->setGeometry(geometry);
    auto* form = new QFormLayout(group);
    form->setContentsMargins(0, 0, 0, 0);
    for (const auto& pair : pairs) {
        pair.first->setParent(group);
        pair.second->setParent(group);
        form->addRow(pair.first, pair.second);
    }
    return group;
}

// A rate the box has no entry for would leave it without a current entry,
// and Apply would then write -1: such a value leaves the box as it was.
void setIndexInRange(QComboBox* box, int index)
{
    // Both bounds are checked. Index 4 on a four-entry box, or -1, leaves the current entry
    // unchanged.
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// Returns a label with no parent. Each caller must reparent it, as rows() and the correction loop
// do.
QLabel* caption(const char* name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

QOvraCameraConfigurationView::QOvraCameraConfigurationView(KovInterface* root, const QString& name,
                                                           LocalSettingsInterface* local,
                                                           GlobalSettingsInterface* global,
                                                           const QVariantHash& /*context*/, QWidget* parent)
    : QWidget(parent)
    , m_root(root)
{
    // The widgets have to exist before makePreview and loadCameraInfo, which fill and replace
    // them.
    buildWidgets();
    // The page keeps nothing in settings.
    delete local;
    // The page owns the settings objects it is given and frees them here, so no one else may keep
    // using them.
    delete global;

    // Everything after the first dot is the channel name, so "cam.lobby.1" gives "lobby.1". A name
    // without a dot gives an empty string.
    const QString channelName = name.section(QLatin1Char('.'), 1, -1);
    if (m_root)
        m_channel = queryCoreObject<IfVideoChannel>(m_root->app(), channelName);
    makePreview(channelName);
    loadCameraInfo();

    if (parent) {
        // The parent is flagged to show an Apply button, and its apply() signal is connected by
        // name. A parent without that signal makes the connect fail at run time, and applyChanges
        // then never runs.
        parent->setProperty("applyButton", true);
        connect(parent, SIGNAL(apply()), this, SLOT(applyChanges()));
    }
}

QOvraCameraConfigurationView::~QOvraCameraConfigurationView() = default;

void QOvraCameraConfigurationView::buildWidgets()
{
    setWindowTitle(QStringLiteral("QOvraCameraConfigurationView"));
    setFixedSize(950, 810);

    const QStringList streamRates = {tr("UNLIMITED"), tr("MEDIUM"), tr("LOW"), tr("LOWEST")};
    m_frameRate1 = comboBox(this, "frameRate1Box", streamRates);
    m_frameRate2 = comboBox(this, "frameRate2Box", streamRates);
    // Stream 3 has its own scale: FAST is sent as 0, MEDIUM as 1 and SLOW as 2.
    m_frameRate3 = comboBox(this, "frameRate3Box", {tr("FAST"), tr("MEDIUM"), tr("SLOW")});
    // The codec names are what the server knows them by.
    m_codec = comboBox(this, "codecBox", {kMpeg4, kMjpeg});
    m_keyQuality = qualityBox(this, "keyQualityBox");
    m_deltaQuality = qualityBox(this, "deltaQualityBox");

    heading(this, "configSection_2", tr("Stream 1"), 45, 18);
    rows(this, QRect(80, 60, 241, 51), {{caption("label_3", tr("Frame rate")), m_frameRate1}});
    infoIcon(this, "label_15", 390, 10,
             tr("High quality stream. Server passes data received from device directly to KOV. Requires high "
                "network bandwidth, consumes the least CPU on the server. "));
    separator(this, "line_2", 125);
    heading(this, "configSection_3", tr("Stream 2"), 45, 140);
    rows(this, QRect(80, 198, 241, 51), {{caption("label_4", tr("Frame rate")), m_frameRate2}});
    infoIcon(this, "label_16", 390, 130,
             tr("Medium quality stream. Server prepares stream according to its configuration. Bandwidth and "
                "quality depends on server configuration."));
    separator(this, "line_3", 262);
    heading(this, "configSection_4", tr("Stream 3"), 45, 278);
    rows(this, QRect(80, 335, 241, 131),
         {{caption("label", tr("Codec")), m_codec},
          {caption("label_2", tr("Frame rate")), m_frameRate3},
          {caption("label_5", tr("Key quality")), m_keyQuality},
          {caption("label_6", tr("Delta quality")), m_deltaQuality}});
    infoIcon(this, "label_17", 390, 270,
             tr("Low bandwidth stream suitable for WAN connections. Server prepares stream for each connected "
                "client separately. Consumes the most CPU time of the server ( depending on number of connected "
                "clients ). "));
    separator(this, "line_4", 487);
    heading(this, "configSection_5", tr("Pan Tilt Zoom"), 45, 502);
    separator(this, "line_5", 540);

    auto* presetCaption = new QLabel(tr("Preset names"), this);
    presetCaption->setObjectName(QStringLiteral("label_9"));
    QFont bold = presetCaption->font();
    bold.setBold(true);
    presetCaption->setFont(bold);
    presetCaption->move(67, 550);
    m_presets = new QTableWidget(0, 2, this);
    m_presets->setObjectName(QStringLiteral("presetsWidget"));
    m_presets->setGeometry(67, 583, 463, 144);
    m_presets->setHorizontalHeaderLabels({tr("preset"), tr("name")});
    m_presets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_presets->setSelectionMode(QAbstractItemView::SingleSelection);
    m_presets->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_presets->horizontalHeader()->setDefaultSectionSize(90);
    m_presets->horizontalHeader()->setStretchLastSection(true);
    m_presets->verticalHeader()->setVisible(false);
    // Sorting on the number column in descending order puts the highest preset first, and
    // insertPreset keeps that order as rows are added.
    m_presets->setSortingEnabled(true);
    m_presets->sortByColumn(0, Qt::DescendingOrder);

    auto* presetButtons = new QWidget(this);
    presetButtons->setGeometry(221, 726, 309, 31);
    auto* add = new QToolButton(presetButtons);
    add->setObjectName(QStringLiteral("addPresetButton"));
    add->setText(tr("Add preset name"));
    add->setAutoRaise(true);
    auto* remove = new QToolButton(presetButtons);
    remove->setObjectName(QStringLiteral("removePresetButton"));
    remove->setText(tr("Remove preset"));
    remove->setAutoRaise(true);
    auto* buttonRow = new QHBoxLayout(presetButtons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(add);
    buttonRow->addWidget(remove);

    auto* correctionCaption = new QLabel(tr("Speed correction"), this);
    correctionCaption->setObjectName(QStringLiteral("label_10"));
    correctionCaption->setFont(bold);
    correctionCaption->move(580, 550);
    // The sliders run from 10 to 200, so the fields show factors from 0.1 to 2, starting at 1.
    auto slider = [this](const char* name) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(10, 200);
        s->setValue(100);
        s->setMaximumWidth(130);
        return s;
    };
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(correctionText(100), this);
        e->setObjectName(QLatin1String(name));
        // The fields are read-only. They only mirror the sliders through onPanSlider and
        // onTiltSlider.
        e->setReadOnly(true);
        e->setMaximumSize(40, 24);
        return e;
    };
    m_tilt = slider("tiltSlider");
    m_pan = slider("panSlider");
    m_tiltEdit = field("tiltEdit");
    m_panEdit = field("panEdit");
    auto* corrections = new QWidget(this);
    corrections->setGeometry(570, 590, 301, 101);
    auto* grid = new QGridLayout(corrections);
    grid->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char* name;
        QString text;
        QLineEdit* edit;
        QSlider* slider;
    } correctionRows[] = {{"label_8", tr("Tilt correction"), m_tiltEdit, m_tilt},
                          {"label_7", tr("Pan correction"), m_panEdit, m_pan}};
    int row = 0;
    for (const auto& r : correctionRows) {
        QLabel* label = caption(r.name, r.text);
        // 72 pixels hold the caption in the narrow face it was laid out
        // for; a wider stand-in face gets the width of its text.
        label->setFixedWidth(qMax(72, label->sizeHint().width()));
        label->setParent(corrections);
        r.edit->setParent(corrections);
        r.slider->setParent(corrections);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.edit, row, 1);
        grid->addWidget(r.slider, row, 2);
        ++row;
    }

    auto* previewGroup = new QWidget(this);
    previewGroup->setGeometry(430, 17, 511, 431);
    previewGroup->setMinimumSize(360, 288);
    auto* previewCaption = new QLabel(tr("Preview :"), previewGroup);
    previewCaption->setObjectName(QStringLiteral("label_14"));
    m_stream = comboBox(previewGroup, "streamBox", {tr("Stream 1"), tr("Stream 2"), tr("Stream 3")});
    // Stream 3 is selected at the start, but only later user choices reach the preview through
    // setStream.
    m_stream->setCurrentIndex(2);
    auto* previewTop = new QHBoxLayout;
    previewTop->addWidget(previewCaption);
    previewTop->addWidget(m_stream);
    previewTop->addStretch();
    // The placeholder holds the preview's place in the layout. It stays visible if no preview can
    // be created.
    m_previewHolder = new QWidget(previewGroup);
    m_previewHolder->setObjectName(QStringLiteral("videoWidget"));
    m_previewLayout = new QVBoxLayout;
    m_previewLayout->setObjectName(QStringLiteral("previewLayout"));
    m_previewLayout->addWidget(m_previewHolder, 1);
    auto* previewColumn = new QVBoxLayout(previewGroup);
    previewColumn->addLayout(previewTop);
    previewColumn->addLayout(m_previewLayout, 1);

    connect(add, &QToolButton::clicked, this, &QOvraCameraConfigurationView::addPreset);
    connect(remove, &QToolButton::clicked, this, &QOvraCameraConfigurationView::removePreset);
    connect(m_presets, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int /*column*/) { editPreset(row); });
    // The fields follow every change of the sliders: dragging, keys and the
    // camera's values alike.
    connect(m_tilt, &QSlider::valueChanged, this, &QOvraCameraConfigurationView::onTiltSlider);
    connect(m_pan, &QSlider::valueChanged, this, &QOvraCameraConfigurationView::onPanSlider);
    // activated fires only when the user picks an entry, not on setCurrentText. That lets
    // m_codecPicked tell a user choice apart from the value loaded from the camera.
    connect(m_codec, QOverload<int>::of(&QComboBox::activated), this, [this] { m_codecPicked = true; });
}

void QOvraCameraConfigurationView::makePreview(const QString& channelName)
{
    // Without a view manager or a created view, the placeholder stays and the stream box drives
    // nothing.
    QViewManager* views = m_root ? m_root->views() : nullptr;
    if (!views)
        return;
    m_preview = views->createView(this, channelName, nullptr, nullptr, QVariantHash());
    if (!m_preview)
        return;
    m_preview->setContextMenuPolicy(Qt::NoContextMenu);
    m_preview->resize(m_previewHolder->size());
    m_preview->setProperty("showInfo", true);
    // The preview takes the holder's place: beside it, the two would share
    // the room and squash the camera's picture to half its height.
    delete m_previewLayout->replaceWidget(m_previewHolder, m_preview);
    // The placeholder stays a child of the group after it leaves the layout. Hiding it keeps it
    // from drawing over the preview.
    m_previewHolder->hide();
    // The box's index, 0 to 2, is passed to the preview's setStream by name.
    connect(m_stream, SIGNAL(activated(int)), m_preview, SLOT(setStream(int)));
}

bool QOvraCameraConfigurationView::channelAttached() const
{
    // Every camera command on this page depends on this check. Without a channel, or with a
    // detached one, nothing is sent.
    return m_channel && m_channel->isAttached();
}

void QOvraCameraConfigurationView::loadCameraInfo()
{
    if (!channelAttached())
        return;
    // The command is sent first and then QCmdDialog::run waits on it. The controls change only
    // when run reports success; otherwise they keep their defaults.
    QIfPtr<IfGetCameraInfo> command = makeCoreMessage<IfGetCameraInfo>(m_root->app(), "GetCameraInfo");
    if (command) {
        m_channel->send(command.get());
        if (QCmdDialog::run(command.get(), this)) {
            const QOvraCameraInfo& info = cmdResponse(command.get())->info;
            // The unknown codec is cleared on every successful load. A reported 1 or 2 selects the
            // matching name, and any other number, such as 3, leaves the box unchanged and is
            // stored.
            m_unknownCodec = 0;
            if (info.codec == kCodecMpeg4)
                m_codec->setCurrentText(kMpeg4);
            else if (info.codec == kCodecMjpeg)
                m_codec->setCurrentText(kMjpeg);
            else
                m_unknownCodec = info.codec;
            // Loading uses setCurrentText, which does not emit activated, so the flag is cleared
            // here by hand.
            m_codecPicked = false;
            setIndexInRange(m_frameRate1, info.frameRate1);
            setIndexInRange(m_frameRate2, info.frameRate2);
            setIndexInRange(m_frameRate3, info.frameRate3);
            m_keyQuality->setValue(info.keyQuality);
            m_deltaQuality->setValue(info.deltaQuality);
            m_pan->setValue(info.panCorrection);
            m_tilt->setValue(info.tiltCorrection);
        }
    }
    // Presets are read whenever the channel is attached, even if the command could not be made or
    // failed.
    const QMap<int, QString> presets = m_channel->presets();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        insertPreset(it.key(), it.value());
}

void QOvraCameraConfigurationView::applyChanges()
{
    if (!channelAttached())
        return;
    // The command carries every setting at once. Untouched controls send their current values,
    // including loaded values or defaults.
    QIfPtr<IfSetCameraInfo> command = makeCoreMessage<IfSetCameraInfo>(m_root->app(), "SetCameraInfo");
    if (!command)
        return;
    QOvraCameraInfo& info = cmdRequest(command.get())->info;
    // A codec the box cannot show goes back as the camera reported it, so
    // that changing a frame rate does not switch the camera's codec.
    if (m_unknownCodec && !m_codecPicked)
        info.codec = m_unknownCodec;
    else
        info.codec = m_codec->currentText() == kMjpeg ? kCodecMjpeg : kCodecMpeg4;
    // Frame rates are sent as box positions, so choosing LOW on stream 1 sends 2.
    info.frameRate1 = m_frameRate1->currentIndex();
    info.frameRate2 = m_frameRate2->currentIndex();
    info.frameRate3 = m_frameRate3->currentIndex();
    info.keyQuality = m_keyQuality->value();
    info.deltaQuality = m_deltaQuality->value();
    info.panCorrection = m_pan->value();
    info.tiltCorrection = m_tilt->value();
    m_channel->send(command.get());
    // The dialog's result is not used. The controls keep the user's values whether or not the
    // camera accepted them.
    QCmdDialog::run(command.get(), this);
}

void QOvraCameraConfigurationView::onPanSlider(int value)
{
    m_panEdit->setText(correctionText(value));
}

void QOvraCameraConfigurationView::onTiltSlider(int value)
{
    m_tiltEdit->setText(correctionText(value));
}

// If the number is already in the table, that row's name is replaced in place, so loading the same
// preset twice gives one row. Otherwise a new row is appended and the table re-sorts.
void QOvraCameraConfigurationView::insertPreset(int value, const QString& name)
{
    const QString number = QString::number(value);
    // Only the number column is searched: a name that reads like a number
    // must not stand in for that preset's row.
    for (int row = 0; row < m_presets->rowCount(); ++row) {
        QTableWidgetItem* item = m_presets->item(row, 0);
        if (item && item->text() == number) {
            m_presets->item(row, 1)->setText(name);
            return;
        }
    }
    // Sorting is held off while the row is incomplete, or the number cell
    // would move away from its name.
    m_presets->setSortingEnabled(false);
    const int row = m_presets->rowCount();
    m_presets->insertRow(row);
    auto* numberItem = new QTableWidgetItem;
    // The number is stored as an int, not text, so it sorts by value: 10 sorts as greater than 9.
    numberItem->setData(Qt::DisplayRole, value);
    numberItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    auto* nameItem = new QTableWidgetItem(name);
    nameItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    m_presets->setItem(row, 0, numberItem);
    m_presets->setItem(row, 1, nameItem);
    m_presets->setSortingEnabled(true);
}

void QOvraCameraConfigurationView::sendPresetName(int preset, const QString& name)
{
    // m_channel is used without a check here. Every caller checks channelAttached before calling.
    QIfPtr<IfSetPresetNameMsg> message = makeCoreMessage<IfSetPresetNameMsg>(m_root->app(), "SetPresetNameMsg");
    if (!message)
        return;
    msgBody(message.get())->preset = preset;
    msgBody(message.get())->name = name;
    m_channel->send(message.get());
}

void QOvraCameraConfigurationView::addPreset()
{
    QSetPresetNameDialog dialog;
    const LoopGuard loop(this, &dialog);
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    const int preset = dialog.preset();
    // The dialog returns -1 when its preset field does not hold a number. Nothing is added in that
    // case.
    if (preset == -1) {
        QMessageBox::warning(this, tr("Error"), tr("Preset must be a number!"), QMessageBox::Ok);
        return;
    }
    // The row is added to the table even when no channel is attached. The camera then never learns
    // the name.
    insertPreset(preset, dialog.name());
    if (channelAttached())
        sendPresetName(preset, dialog.name());
}

void QOvraCameraConfigurationView::editPreset(int row)
{
    // A double-click on a row whose cells are missing does nothing.
    QTableWidgetItem* numberItem = m_presets->item(row, 0);
    QTableWidgetItem* nameItem = m_presets->item(row, 1);
    if (!numberItem || !nameItem)
        return;
    QSetPresetNameDialog dialog;
    dialog.setEditMode();
    dialog.setPreset(numberItem->data(Qt::DisplayRole).toInt());
    dialog.setName(nameItem->text());
    const LoopGuard loop(this, &dialog);
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    // Unlike adding, editing needs an attached channel. If none is attached, the table row stays
    // as it was.
    if (!channelAttached()) {
        QMessageBox::warning(this, tr("Error"), tr("Unable to edit preset!"), QMessageBox::Ok);
        return;
    }
    // The new name reaches the table only after the message has been sent. The number cell is left
    // unchanged.
    sendPresetName(dialog.preset(), dialog.name());
    nameItem->setText(dialog.name());
}

void QOvraCameraConfigurationView::removePreset()
{
    // currentRow is -1 when nothing is selected, and then nothing is removed.
    const int row = m_presets->currentRow();
    if (row < 0)
        return;
    if (channelAttached()) {
        QIfPtr<IfDelPresetNameMsg> message = makeCoreMessage<IfDelPresetNameMsg>(m_root->app(), "DelPresetNameMsg");
        if (message) {
            msgBody(message.get())->preset = m_presets->item(row, 0)->data(Qt::DisplayRole).toInt();
            m_channel->send(message.get());
        }
    }
    // The row leaves the table even when no delete message went out, because the channel was
    // detached or the message could not be made.
    m_presets->removeRow(row);
}
