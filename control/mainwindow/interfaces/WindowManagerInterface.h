#pragma once

#include <QDomNode>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QtPlugin>

class QObject;
class QWindowState;
class WindowStateInterface;

// The registry of the control's top-level windows: each registers under a
// name with its context. It knows the current window and keeps, for every
// window name ever asked about, the state of what the window shows. GUI
// thread only.
class WindowManagerInterface
{
public:
    virtual ~WindowManagerInterface() = default;

    virtual void setCurrent(const QString& window) = 0;
    virtual QString current() = 0;
    // The registered names in ascending string order.
    virtual QStringList windows() = 0;
    // One item (object, icon, text) per registered window that has an object.
    virtual void fillItems(QDomNode parent) = 0;
    // The window's "icon" property, else "windows".
    virtual QString icon(const QString& name) = 0;
    // The window's "title" property, else the name itself.
    virtual QString title(const QString& name) = 0;
    // Null for a name that is not registered.
    virtual QObject* window(const QString& name) = 0;
    // False, changing nothing, when the name is registered already.
    virtual bool addWindow(const QString& name, const QVariantHash& context, QObject* window) = 0;
    // The name's window state stays.
    virtual bool removeWindow(const QString& name) = 0;
    virtual WindowStateInterface* windowStateInterface(const QString& name) = 0;
    // Made on first request, for any name, and kept by the manager.
    virtual QWindowState* windowState(const QString& name) = 0;
};

Q_DECLARE_INTERFACE(WindowManagerInterface, "com.ordex.Kov.WindowManagerInterface/1.0")
