#pragma once

#include <QByteArray>
#include <QString>

// Walks the bytes of one value that QSettings keeps as "@Variant(...)" or
// "@DateTime(...)" the way QDataStream reads them back into a QVariant, but
// with a loop instead of recursion and with every count and length checked
// against the bytes left. It finds what Qt's own reader cannot survive before
// Qt reads it:
// - nesting deeper than MaxDepth: Qt's reader recurses once per level and
//   overruns the stack some ten thousand levels down;
// - a count that the bytes left cannot hold: Qt reserves room for a list's
//   entries before it reads them, and a count of 2^28 ends the program;
// - a kind of value the program never stores, whose reader is not checked
//   here (brushes and palettes with a count that is too large crash Qt's
//   reader too). Images, and times in a named time zone, are taken unchecked
//   as the last thing in a value: their readers read them on their own
//   terms, and nothing is read after them.
class VariantStreamCheck
{
public:
    // "@Variant(" values are written with the stream format of Qt 4.0,
    // "@DateTime(" ones with that of Qt 5.6.
    enum class Format
    {
        Qt4,
        Qt56
    };

    // The deepest nesting taken, counting the stored value itself as the
    // first level. The control and core store no deeper than three levels (a
    // hash of hashes of plain values, a list of hashes).
    static constexpr int MaxDepth = 32;

    // Empty when Qt's reader may take the bytes; else why not, for the log.
    static QString refusal(const QByteArray& bytes, Format format);
};
