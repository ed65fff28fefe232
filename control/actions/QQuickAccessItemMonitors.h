#pragma once

#include "QQuickAccessWindowItem.h"

#include <QCoreApplication>

class KovInterface;

// The quick access list of the windows, minimising a shown window and showing
// a minimised one again.
class QQuickAccessItemMonitors : public QQuickAccessWindowItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemMonitors)

public:
    explicit QQuickAccessItemMonitors(KovInterface* root);

    QString title() override;
    QString id() override;
    bool invoke(int index) override;
};
