#pragma once

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// The bottom row of a small dialog: a gap, then the buttons "okButton" and
// "cancelButton" with the texts given (translated in the dialog's context).
QHBoxLayout* makeOkCancelRow(QWidget* dialog, const QString& okText, const QString& cancelText, QPushButton** ok,
                             QPushButton** cancel);
