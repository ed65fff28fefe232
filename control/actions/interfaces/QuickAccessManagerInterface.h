#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

class QuickAccessItemInterface;

// The registry of the quick access lists by key. The slot order is binding
// for plug-ins.
class QuickAccessManagerInterface
{
public:
    virtual ~QuickAccessManagerInterface() = default;
    // The registered keys, in no defined order.
    virtual QStringList itemIds() = 0;
    // False for a null item or a taken key; otherwise the manager owns it.
    virtual bool registerItem(const QString& key, QuickAccessItemInterface* item) = 0;
    // Null for an unknown key.
    virtual QuickAccessItemInterface* item(const QString& key) = 0;
};

Q_DECLARE_INTERFACE(QuickAccessManagerInterface, "com.ordex.Kov.QuickAccessManagerInterface/1.0")
