#pragma once

class QWidget;

// Moves a top-level widget by the least amount that puts it wholly on the
// screen it lies on most (the primary screen when it lies on none). A widget
// already on its screen stays where it is.
void keepWidgetOnScreen(QWidget* widget);
