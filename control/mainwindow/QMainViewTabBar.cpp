/*
 * Constructs the tabbed main view's header tab bar, setting only its object name.
 */
#include "QMainViewTabBar.h"

QMainViewTabBar::QMainViewTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("MainViewTabBar"));
}

QMainViewTabBar::~QMainViewTabBar() = default;
