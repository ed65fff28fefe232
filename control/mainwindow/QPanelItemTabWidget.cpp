/*
 * Keeps the tab bar hidden from construction until a second tab is inserted, and hides it again
 * once removals leave one tab or none.
 */
#include "QPanelItemTabWidget.h"

#include <QTabBar>

QPanelItemTabWidget::QPanelItemTabWidget(QWidget* parent) : QTabWidget(parent)
{
    tabBar()->hide();
}

void QPanelItemTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    if (tabBar()->isHidden() && count() > 1)
        tabBar()->show();
}

void QPanelItemTabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    if (!tabBar()->isHidden() && count() <= 1)
        tabBar()->hide();
}
