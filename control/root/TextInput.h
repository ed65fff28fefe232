#pragma once

class QObject;

// Whether the object takes typed text, so that keys typed into it must never
// reach the keyboard shortcuts: line, text and plain-text edits and the quick
// access dialog (also derived ones), the list a completer opens under its
// field (a file dialog's name field), and objects whose name contains
// "scriptCompleterPopup" or "quickAccessDialog" (case-sensitive). The quick
// access list is one of the latter: it hands a key that is no digit on to
// the main window itself, where the key runs its shortcut.
bool isTextInput(const QObject* object);
