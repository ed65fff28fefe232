#pragma once

#include <QString>
#include <QVariantHash>
#include <QtPlugin>

// What one window shows now: the view (a layout) and the window's context.
class WindowStateInterface
{
public:
    virtual ~WindowStateInterface() = default;
    virtual QString view() = 0;
    // The state's own hash, not a copy.
    virtual QVariantHash* context() = 0;
    // A new view is announced by the state, then by the window manager.
    virtual void setView(const QString& view) = 0;
};

Q_DECLARE_INTERFACE(WindowStateInterface, "com.ordex.Kov.WindowStateInterface/1.0")
