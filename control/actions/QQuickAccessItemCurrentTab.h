#pragma once

#include "QuickAccessItemInterface.h"

#include <QCoreApplication>

class MainApplicationWindowInterface;
class KovInterface;

// The quick access list of the current window's tabs, choosing one.
class QQuickAccessItemCurrentTab : public QuickAccessItemInterface
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemCurrentTab)
    Q_DISABLE_COPY(QQuickAccessItemCurrentTab)

public:
    explicit QQuickAccessItemCurrentTab(KovInterface* root);

    QString title() override;
    QString id() override;
    void fillItems(QDomNode& parent) override;
    bool invoke(int index) override;

private:
    // The current window as a main window, with its name; null when it is none.
    MainApplicationWindowInterface* currentWindow(QString* name) const;

    KovInterface* m_root;
};
