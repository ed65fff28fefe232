#pragma once

class QString;
class QWidget;

// Tells the operator, in a critical box with an OK button that stays on top
// of every window, why what was asked is not done.
void showRefusal(QWidget* parent, const QString& title, const QString& text);
