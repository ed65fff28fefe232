#pragma once

#include <QString>

class QByteArray;
class QDomDocument;
class QIODevice;

// Reads XML text that comes from files or from servers into a document.
// Such text is outside input: a document nested deeper than MaxDepth
// elements is refused before any tree is built, because building, walking,
// copying or freeing a tree of that depth recurses once per level and would
// overflow the stack. A document type that declares anything (an internal
// subset) is refused too: the reader's time grows with the square of its
// declarations, and nothing the control or its servers write has one. Every
// other text is read as QDomDocument::setContent reads it, as other clients
// read the same files with it, but for a character reference beyond U+FFFF:
// setContent keeps only its low 16 bits ("&#x1F600;" would read as U+F600),
// this reader takes the whole character, and one past U+10FFFF, which names
// no character, reads as U+FFFD. A refused document reads like an
// unreadable one.
class QXmlDocumentReader
{
public:
    // Far beyond any tree the control writes or a server sends.
    static constexpr int MaxDepth = 256;

    // The character references past U+10FFFF that a read took as U+FFFD.
    struct PastUnicode
    {
        int count = 0;
        // The first of them as written: "&#x110000;".
        QString first;
    };

    // False, with the reason and its line, when the text is not well-formed
    // XML as setContent takes it, nests deeper than MaxDepth or declares
    // anything in its document type; the document is then left empty.
    // `past` gets the references past U+10FFFF.
    static bool read(const QString& text, QDomDocument* document, QString* error = nullptr, int* line = nullptr,
                     PastUnicode* past = nullptr);
    static bool read(const QByteArray& data, QDomDocument* document, QString* error = nullptr,
                     int* line = nullptr, PastUnicode* past = nullptr);
    // The device's whole remaining content.
    static bool read(QIODevice* device, QDomDocument* document, QString* error = nullptr, int* line = nullptr,
                     PastUnicode* past = nullptr);

    // Whether a value written into a document (as an attribute or as text)
    // comes back whole from read. The reader takes U+FFFE and U+FFFF for the
    // end of the document, so a document holding either cannot be read back;
    // `found` gets the first of them. Every other character, control
    // characters and unpaired surrogates among them, reads back as written.
    static bool readsBack(const QString& value, QChar* found = nullptr);
    // The value with each character that readsBack refuses replaced by
    // U+FFFD, the replacement character. A document read can hold either
    // through a character reference ("&#xffff;", "&#65535;"); a value taken
    // from it is mended so, before it is written again.
    static QString readable(const QString& value);
    // A character as a message names it: "U+FFFE".
    static QString characterName(QChar c);

private:
    QXmlDocumentReader() = delete;
};
