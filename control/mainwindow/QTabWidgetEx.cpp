/*
 * Exposes QTabWidget's protected tabBar() as a public member.
 */
#include "QTabWidgetEx.h"

QTabWidgetEx::QTabWidgetEx(QWidget* parent) : QTabWidget(parent) {}

QTabBar* QTabWidgetEx::tabBar() const
{
    return QTabWidget::tabBar();
}
