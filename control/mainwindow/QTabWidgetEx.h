#pragma once

#include <QTabWidget>

class QTabBar;

// A plain tab widget whose owner may show and hide its tab bar.
class QTabWidgetEx : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QTabWidgetEx)

public:
    explicit QTabWidgetEx(QWidget* parent = nullptr);

    QTabBar* tabBar() const;
};
