#pragma once

#include <QString>

// The portable text of a one-key sequence made from a key code ("Shift+F1");
// empty for the code 0.
QString shortcutKeyText(int key);
// The first key of a sequence in portable text; 0 when there is none.
int shortcutKeyFromText(const QString& text);
