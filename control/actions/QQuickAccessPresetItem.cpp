/*
 * Builds the current camera's preset rows into the pop-up's list and records each row's preset
 * number in order. invoke maps a row index back to that preset and saves or recalls it through the
 * PTZ manager. fillItems must run before invoke, since the recorded presets start empty.
 */
#include "QQuickAccessPresetItem.h"

#include "CoreObject.h"
#include "CurrentItemInterface.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "PTZManagerInterface.h"
#include "PresetCount.h"
#include "QItemActionFactory.h"

#include <QDomNode>
#include <QMap>

QQuickAccessPresetItem::QQuickAccessPresetItem(KovInterface* root, bool save)
    : m_root(root)
    , m_save(save)
    , m_presetCount(presetCountOption(root))
{
}

void QQuickAccessPresetItem::fillItems(QDomNode& parent)
{
    CurrentItemInterface* current = m_root ? m_root->currentItem() : nullptr;
    if (!current)
        return;
    const QIfPtr<IfVideoChannel> channel = queryCoreObject<IfVideoChannel>(m_root->app(), current->videoChannel());
    if (!channel)
        return;

    const QString prefix = m_save ? QStringLiteral("PtzPreset.save.") : QStringLiteral("PtzPreset.recall.");
    // Save rows use their own icon names, while recall rows reuse the id prefix; preset 3 gives
    // the id and icon PtzPreset.recall.3.
    const QString iconPrefix = m_save ? QStringLiteral("preset_save.") : prefix;
    const auto append = [&](int preset, const QString& text) {
        QItemActionFactory::appendItem(parent, prefix + QString::number(preset), text,
                                       iconPrefix + QString::number(preset));
        m_presets << preset;
    };
    // Cleared before filling so that row indices match this fill only.
    m_presets.clear();
    const QMap<int, QString> named = channel->presets();
    if (!named.isEmpty()) {
        for (auto it = named.begin(); it != named.end(); ++it)
            append(it.key(), it.value());
        return;
    }
    // Without named presets, the configured count gives the rows; a count of 4 gives Preset 0 to
    // Preset 3.
    for (int i = 0; i < m_presetCount; ++i)
        append(i, QStringLiteral("Preset %1").arg(i));
}

bool QQuickAccessPresetItem::invoke(int index)
{
    if (index < 0 || index >= m_presets.size())
        return false;
    PTZManagerInterface* ptz = m_root ? m_root->ptzManager() : nullptr;
    if (!ptz)
        return false;
    if (m_save)
        ptz->savePreset(m_presets.at(index));
    else
        ptz->recallPreset(m_presets.at(index));
    return true;
}
