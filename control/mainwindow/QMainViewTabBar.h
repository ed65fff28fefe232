#pragma once

#include <QTabBar>

// The tab bar of the tabbed main view, in its header. Only its object name
// sets it apart, for the style sheets.
class QMainViewTabBar : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewTabBar)

public:
    explicit QMainViewTabBar(QWidget* parent);
    ~QMainViewTabBar() override;
};
