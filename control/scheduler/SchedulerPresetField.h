#pragma once

class QLineEdit;
class QWidget;

// A PTZ preset number edited as free text, with no validator or mask: it
// shows the stored number in decimal and reads back as a base-10 integer,
// text that is not one (empty, "7x") giving preset 0.
QLineEdit* makePresetEdit(QWidget* parent, const char* name);
int presetNumber(const QLineEdit* edit);
