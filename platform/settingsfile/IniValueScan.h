#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads the text of an INI file as Qt's INI reader does (sections, lines with
// their quotes, escapes and comments, values and lists of values) and finds
// the lines whose value Qt would decode from a data stream ("@Variant(...)",
// "@DateTime(...)") but must not be given (VariantStreamCheck). Qt decodes
// every value of a section as soon as any key of it is read, and every value
// of the file before it writes the file, so one such line reaches Qt's
// decoder whatever key the program asks for.
class IniValueScan
{
public:
    struct Refusal
    {
        // As QSettings names them: the empty section is "General".
        QString section;
        QString key;
        // The line's bytes in the text: from its first character to its
        // end, before the line break.
        int begin = 0;
        int end = 0;
        QString reason;
    };

    // `filePath` names the file the text is read from: a picture is taken
    // only where the program stores one (VariantStreamCheck::Place).
    static QVector<Refusal> refusals(const QByteArray& text, const QString& filePath = QString());
    // The text without the refused lines, each with the line break that ends
    // it; every other byte stays as it was.
    static QByteArray without(const QByteArray& text, const QVector<Refusal>& refusals);
};
