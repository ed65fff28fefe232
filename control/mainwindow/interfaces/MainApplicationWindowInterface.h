#pragma once

#include <QStringList>
#include <QtPlugin>

// What the container may do with a main application window: read and pick
// the tabs of its tabbed main view and choose whether the side panels of
// its pages show themselves on hover.
class MainApplicationWindowInterface
{
public:
    virtual ~MainApplicationWindowInterface() = default;
    // The tab titles in order; empty while no tabbed main view is shown.
    virtual QStringList tabList() = 0;
    virtual void setCurrTab(int tab) = 0;
    // -1 while no tabbed main view is shown.
    virtual int currTab() = 0;
    virtual void setAutoShowPanels(bool enable) = 0;
};

Q_DECLARE_INTERFACE(MainApplicationWindowInterface, "com.ordex.Kov.MainApplicationWindowInterface/1.0")
