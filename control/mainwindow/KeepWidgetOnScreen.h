#pragma once

class QWidget;

// Moves a top-level widget that sticks out of its screen back onto it, by
// just as far as it sticks out; a widget wholly on its screen stays put. A
// widget on no screen is measured against the primary one, and one wholly
// off its screen goes to the nearest place on it.
void keepWidgetOnScreen(QWidget* widget);
