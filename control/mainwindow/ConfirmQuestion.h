#pragma once

class QObject;
class QString;

// Asks an OK/Cancel question in a box without a parent that stays on top of
// every window; true for OK. `owner` is what the caller touches afterwards:
// when it goes while the box is open, the box closes and the answer is false.
bool confirmQuestion(QObject* owner, const QString& title, const QString& text);
