#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>
#include <QStringList>

// The "PtzPreset" family: recalling and saving each preset of the camera,
// as many as the start option "presets" says (10 without it).
class QPtzPresetActionsFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QPtzPresetActionsFactory)

public:
    QPtzPresetActionsFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;

    int presetCount() const
    {
        return m_presetCount;
    }

private:
    QStringList m_ids;
    QStringList m_titles;
    int m_presetCount;
};
