#pragma once

class QObject;

// Whether the object takes typed text, so that keys typed into it must never
// reach the keyboard shortcuts: line, text and plain-text edits and the quick
// access dialog (also derived ones), and objects whose name contains
// "scriptCompleterPopup" or "quickAccessDialog" (case-sensitive).
bool isTextInput(const QObject* object);
