#pragma once

#include <QString>
#include <QtPlugin>

class KovInterface;

// What a GUI plug-in object (or a built-in service) offers through Qt's
// interface cast to be set up with the plug-in folder and the root, and told
// to exit when the control shuts down. The slot order is binding for plug-ins
// built outside the control.
class KovPluginInterface
{
public:
    virtual ~KovPluginInterface() = default;
    // False when the plug-in cannot work.
    virtual bool init(const QString& folder, KovInterface* root) = 0;
    // Called once, before the object is deleted.
    virtual void exit() = 0;
};

Q_DECLARE_INTERFACE(KovPluginInterface, "com.ordex.Kov.KovPluginInterface/1.0")
