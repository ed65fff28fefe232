/*
 * Edits a motion event or condition: a channel chooser, an activation delay in seconds, and up to
 * 32 motion-window check boxes. Choosing a channel runs videoChannelChanged, which asks core for
 * that channel's window count and shows that many boxes. loadConfig fills the chooser first, and
 * only then applies the stored mask to the visible boxes. configureEvent sends the chosen channel,
 * the delay and windowMask() back with SetVideoMotionEvent.
 */
#include "QSchedulerVideoMotionConfigView.h"

#include "CoreObject.h"
#include "IfSchedulerItemCommands.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "QXmlComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerVideoMotionConfigView::QSchedulerVideoMotionConfigView(KovInterface* kov, const QString& viewName,
                                                                 LocalSettingsInterface* local,
                                                                 GlobalSettingsInterface* global,
                                                                 const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerVideoMotionConfigView"));
    setWindowTitle(text("Motion detection"));
    resize(423, 79);
    // The maximum size leaves room for the rows of window boxes that appear once a channel has
    // windows.
    setMaximumSize(474, 257);
    QVBoxLayout* layout = makeFormLayout();
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addLayout(makeChooserRow("Video channel:", &m_form.comboBox));
    top->addLayout(makeSecondsRow("Activate after:", &m_form.spinBox));
    layout->addLayout(top);
    m_form.gridLayout = new QGridLayout;
    m_form.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_form.gridLayout->setSpacing(6);
    layout->addLayout(m_form.gridLayout);
    addButtonRow(layout, &QSchedulerVideoMotionConfigView::configureEvent);

    // All 32 boxes are made once, four to a row: box 5 goes to row 1, column 0. They stay hidden
    // until a channel asks for them.
    for (int n = 1; n <= WindowBoxes; ++n) {
        auto* box = new QCheckBox(text("Motion window %1").arg(n), this);
        box->setObjectName(QStringLiteral("windowBox%1").arg(n));
        m_form.gridLayout->addWidget(box, (n - 1) / 4, (n - 1) % 4);
        box->hide();
        m_windowBoxes.append(box);
    }
    connect(m_form.comboBox, &QXmlComboBox::currentItemChanged, this,
            &QSchedulerVideoMotionConfigView::videoChannelChanged);
}

QSchedulerVideoMotionConfigView::~QSchedulerVideoMotionConfigView() = default;

void QSchedulerVideoMotionConfigView::videoChannelChanged(const QString& videoId)
{
    // This is reset first, so a missing kov or an unknown channel shows no boxes and makes
    // windowMask return 0.
    m_windowCount = 0;
    QIfPtr<IfVideoChannel> channel = queryCoreObject<IfVideoChannel>(m_kov ? m_kov->app() : nullptr, videoId);
    if (channel)
        m_windowCount = qBound(0, channel->motionWindowCount(), WindowBoxes);
    // Hidden boxes keep their checked state, but windowMask ignores them.
    for (int n = 0; n < WindowBoxes; ++n)
        m_windowBoxes[n]->setVisible(n < m_windowCount);
}

int QSchedulerVideoMotionConfigView::windowMask() const
{
    // The mask is built unsigned so that shifting into bit 31 for box 32 is well defined. With
    // boxes 1 and 3 checked, the mask is 0b101 = 5.
    quint32 mask = 0;
    for (int n = 0; n < m_windowCount; ++n)
        if (m_windowBoxes[n]->isChecked())
            mask |= quint32(1) << n;
    return int(mask);
}

void QSchedulerVideoMotionConfigView::loadConfig()
{
    loadItem<IfGetVideoMotionEvent>(
        "GetVideoMotionEvent",
        [this](QGetVideoMotionEventReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetVideoMotionEventRes& response) {
            // The mask loop below reads m_windowCount as it stands after the chooser is filled, so
            // this order matters.
            fillChooser(m_form.comboBox, response.channels, response.video);
            m_form.spinBox->setValue(response.activationTime);
            const quint32 mask = quint32(response.windowMask);
            // Bits above the visible count are dropped. Boxes are only ever checked here, never
            // cleared.
            for (int n = 0; n < m_windowCount; ++n)
                if (mask & (quint32(1) << n))
                    m_windowBoxes[n]->setChecked(true);
        });
}

void QSchedulerVideoMotionConfigView::configureEvent()
{
    saveItem<IfSetVideoMotionEvent>("SetVideoMotionEvent", [this](QSetVideoMotionEventReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        request.video = m_form.comboBox->currentObject();
        request.activationTime = m_form.spinBox->value();
        // Only the boxes now visible contribute to the stored mask.
        request.windowMask = windowMask();
    });
}
