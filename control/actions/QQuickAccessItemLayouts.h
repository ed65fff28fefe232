#pragma once

#include "QuickAccessItemInterface.h"

#include <QCoreApplication>
#include <QHash>

class KovInterface;

// The quick access list of the whole layout tree, groups and layouts alike, as
// one flat list; choosing an entry shows it in the current window.
class QQuickAccessItemLayouts : public QuickAccessItemInterface
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemLayouts)
    Q_DISABLE_COPY(QQuickAccessItemLayouts)

public:
    explicit QQuickAccessItemLayouts(KovInterface* root);

    QString title() override;
    QString id() override;
    void fillItems(QDomNode& parent) override;
    bool invoke(int index) override;

private:
    KovInterface* m_root;
    QHash<int, QString> m_layouts;
};
