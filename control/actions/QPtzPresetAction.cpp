/*
 * Parses a "recall.N" or "save.N" parameter into a mode and a preset number. Gives the action a
 * text from the current camera's preset name and an icon with the number painted on it. Each
 * trigger recalls or saves that preset through the PTZ manager, and a change of current video
 * channel refreshes the text. A parameter that fails to parse returns from the constructor
 * disabled and with no slots connected.
 */
#include "QPtzPresetAction.h"

#include "CurrentItemInterface.h"
#include "IconManagerInterface.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "PTZManagerInterface.h"
#include "PtzPanoramaChannel.h"
#include "QCurrentItem.h"

#include <QPainter>
#include <QPixmap>

namespace {

const int kPresetIconSize = 32;

} // namespace

QPtzPresetAction::QPtzPresetAction(KovInterface* kov, const QString& param, const QVariantHash& params,
                                   QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_recall(param.contains(QLatin1String("recall")))
    , m_param(param)
{
    Q_UNUSED(params)
    const QString word = param.section(QLatin1Char('.'), 0, -2);
    bool ok = false;
    const int number = param.section(QLatin1Char('.'), -1, -1).toInt(&ok, 10);
    // Negative numbers such as "recall.-1" parse but are rejected like unknown words.
    m_known = ok && number >= 0 && (word == QLatin1String("recall") || word == QLatin1String("save"));
    if (!m_known) {
        setEnabled(false);
        return;
    }
    m_preset = number;

    QString name;
    // With no current camera, or with an empty name, the text falls back to "preset N"; a recall
    // shows the bare name and a save prefixes "Save".
    if (!currentPresetName(&name) || name.isEmpty())
        name = QStringLiteral("preset %1").arg(m_preset);
    setText(m_recall ? tr("%1").arg(name) : tr("Save %1").arg(name));
    paintIcon();

    connect(this, &QAction::triggered, this, &QPtzPresetAction::performAction);
    if (QCurrentItem* current = kov ? kov->current() : nullptr)
        connect(current, &QCurrentItem::videoChannelChanged, this, &QPtzPresetAction::setPresetToolTip);
}

void QPtzPresetAction::performAction()
{
    PTZManagerInterface* ptz = m_kov ? m_kov->ptzManager() : nullptr;
    if (!m_known || !ptz)
        return;
    if (m_recall)
        ptz->recallPreset(m_preset);
    else
        ptz->savePreset(m_preset);
}

void QPtzPresetAction::setPresetToolTip()
{
    QString name;
    // With no current camera the text keeps its previous value.
    if (!m_known || !currentPresetName(&name))
        return;
    // Unlike the constructor, the refreshed text reads "Recall preset N" or "Save preset N" when
    // the camera has no name, and prefixes "Recall " to a named recall.
    if (name.isEmpty())
        setText(m_recall ? tr("Recall preset %1").arg(m_preset) : tr("Save preset %1").arg(m_preset));
    else
        setText(m_recall ? tr("Recall ") + name : tr("Save ") + name);
}

bool QPtzPresetAction::currentPresetName(QString* name) const
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    if (!current)
        return false;
    const QIfPtr<IfVideoChannel> channel = ptzChannelByName(m_kov, current->videoChannel());
    if (!channel)
        return false;
    *name = channel->presetName(m_preset);
    return true;
}

void QPtzPresetAction::paintIcon()
{
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    QPixmap pixmap = icons
        ? icons->icon(QStringLiteral("preset_") + m_param, 0).pixmap(kPresetIconSize, kPresetIconSize)
        : QPixmap();
    // Without a picture of its own the number stands alone.
    if (pixmap.isNull()) {
        pixmap = QPixmap(kPresetIconSize, kPresetIconSize);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setPen(QColor(119, 119, 119, 255));
    QFont font(QStringLiteral("Arial"), m_recall ? 11 : 9, 99);
    painter.setFont(font);
    // Recall numbers are drawn in a larger font (11 against 9) and centred.
    const int flags = m_recall ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignBottom | Qt::AlignVCenter);
    painter.drawText(QRect(0, 0, pixmap.width(), pixmap.height()), flags, QString::number(m_preset));
    painter.end();
    setIcon(QIcon(pixmap));
}
