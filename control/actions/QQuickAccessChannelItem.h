#pragma once

#include "QuickAccessItemInterface.h"

#include <QStringList>

class KovInterface;

// A quick access list of the current device's live channels of one kind
// ("output", "input", "audio", "video"), numbered in channel order; the
// kinds differ in what choosing a channel does.
class QQuickAccessChannelItem : public QuickAccessItemInterface
{
    Q_DISABLE_COPY(QQuickAccessChannelItem)

public:
    QQuickAccessChannelItem(KovInterface* root, const QString& kind);

    void fillItems(QDomNode& parent) override;

protected:
    // The channel object of a row of the last list; empty outside it.
    QString objectAt(int index) const;

    KovInterface* m_root;

private:
    QString m_kind;
    QStringList m_objects;
};
