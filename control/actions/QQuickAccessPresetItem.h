#pragma once

#include "QuickAccessItemInterface.h"

#include <QVector>

class KovInterface;

// A quick access list of the current camera's PTZ presets: its named ones
// when it has any, else the numbered presets from 0. The two lists (save and
// recall) differ in what choosing a preset does.
class QQuickAccessPresetItem : public QuickAccessItemInterface
{
    Q_DISABLE_COPY(QQuickAccessPresetItem)

public:
    QQuickAccessPresetItem(KovInterface* root, bool save);

    void fillItems(QDomNode& parent) override;
    bool invoke(int index) override;

private:
    KovInterface* m_root;
    bool m_save;
    int m_presetCount;
    QVector<int> m_presets;
};
