#pragma once

#include <QString>

class QLineEdit;

// Names, addresses and titles that come from stored files or from servers
// may be of any length, and a widget lays out and measures all of the text
// it is given: a name of megabytes there costs minutes. What a widget shows
// is therefore cut to its first characters with an ellipsis, while the
// value itself is kept and stored as it was.
class ShownText
{
public:
    // Far beyond any real name or address, still quick to lay out.
    static constexpr int kMaxLength = 256;

    // `text` as a widget shows it: unchanged up to `maxLength` (at least 2)
    // characters, else its first characters and an ellipsis (never half of
    // a surrogate pair).
    static QString cut(const QString& text, int maxLength = kMaxLength);

    // For an editable field that was given cut(stored): the value it stands
    // for now. `stored` while the field still shows what it was given, so
    // a value the operator did not edit is saved back whole; otherwise what
    // the field holds.
    static QString kept(const QString& stored, const QString& shown);

    // Gives an editable field cut(stored) with its cursor at the start: a
    // field scrolls to its cursor, which a new text puts at its end, and the
    // start of an address or a name is the part that tells it apart.
    static void show(QLineEdit* field, const QString& stored);
};
