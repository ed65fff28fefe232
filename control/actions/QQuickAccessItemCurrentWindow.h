#pragma once

#include "QQuickAccessWindowItem.h"

#include <QCoreApplication>

class KovInterface;

// The quick access list of the windows, choosing the current one.
class QQuickAccessItemCurrentWindow : public QQuickAccessWindowItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemCurrentWindow)

public:
    explicit QQuickAccessItemCurrentWindow(KovInterface* root);

    QString title() override;
    QString id() override;
    bool invoke(int index) override;
};
