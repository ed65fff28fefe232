#pragma once

#include "MainApplicationWindowInterface.h"

#include <QList>
#include <QWidget>

// A top-level window that offers the main application window's interface
// and records every auto-show choice it is given.
class TestAppWindow : public QWidget, public MainApplicationWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainApplicationWindowInterface)

public:
    QStringList tabList() override { return {}; }
    void setCurrTab(int) override {}
    int currTab() override { return -1; }
    void setAutoShowPanels(bool enable) override { autoShow << enable; }

    QList<bool> autoShow;
};
