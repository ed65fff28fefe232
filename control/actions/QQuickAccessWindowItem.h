#pragma once

#include "QuickAccessItemInterface.h"

class KovInterface;

// A quick access list of the window manager's windows; the lists differ in
// what choosing a window does. The names are read again on every choice.
class QQuickAccessWindowItem : public QuickAccessItemInterface
{
    Q_DISABLE_COPY(QQuickAccessWindowItem)

public:
    explicit QQuickAccessWindowItem(KovInterface* root);

    void fillItems(QDomNode& parent) override;

protected:
    // The window name of a row, counting the windows that have an object as
    // the list does; empty outside the list or without a window manager.
    QString windowAt(int index) const;

    KovInterface* m_root;
};
