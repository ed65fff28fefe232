#pragma once

class QString;

// Asks an OK/Cancel question in a box without a parent that stays on top of
// every window; true for OK.
bool confirmQuestion(const QString& title, const QString& text);
