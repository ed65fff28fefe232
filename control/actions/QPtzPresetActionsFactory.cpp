/*
 * Lists every preset twice, first all recalls and then all saves, for numbers 0 to the count minus
 * one. Builds preset actions from the last two dotted fields of an id.
 */
#include "QPtzPresetActionsFactory.h"

#include "QPtzPresetAction.h"

#include "PresetCount.h"

QPtzPresetActionsFactory::QPtzPresetActionsFactory(KovInterface* kov, int flags)
    : QItemActionFactory(kov, flags)
    , m_ids{QStringLiteral("recall"), QStringLiteral("save")}
    , m_titles{tr("Recall preset "), tr("Save preset ")}
    , m_presetCount(presetCountOption(kov))
{}

QAction* QPtzPresetActionsFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new QPtzPresetAction(m_kov, lastFields(id, 2), params, parent);
}

void QPtzPresetActionsFactory::listItems(QDomNode& parent)
{
    for (int i = 0; i < m_ids.size(); ++i) {
        for (int n = 0; n < m_presetCount; ++n) {
            // For example, recall with n = 3 gives the object "PtzPreset.recall.3", the text
            // "Recall preset 3" and the icon "preset_recall.3", which is the name the action
            // itself paints from.
            const QString word = m_ids.at(i) + QLatin1Char('.') + QString::number(n);
            appendItem(parent, QStringLiteral("PtzPreset.") + word, m_titles.at(i) + QString::number(n),
                       QStringLiteral("preset_") + word);
        }
    }
}
