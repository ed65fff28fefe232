#pragma once

#include "QQuickAccessChannelItem.h"

#include <QCoreApplication>

// The quick access list of the current device's outputs, for switching a device output: the output's action, triggered once.
class QQuickAccessItemOutputs : public QQuickAccessChannelItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemOutputs)

public:
    explicit QQuickAccessItemOutputs(KovInterface* root);

    QString title() override;
    QString id() override;
    bool invoke(int index) override;
};
