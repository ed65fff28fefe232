#pragma once

#include <QString>

class QByteArray;
class QDomDocument;
class QIODevice;

// Reads XML text that comes from files or from servers into a document.
// Such text is outside input: a document nested deeper than MaxDepth
// elements is refused before any tree is built, because building, walking,
// copying or freeing a tree of that depth recurses once per level and would
// overflow the stack. A refused document reads like an unreadable one.
class QXmlDocumentReader
{
public:
    // Far beyond any tree the control writes or a server sends.
    static constexpr int MaxDepth = 256;

    // False, with the reason and its line, when the text is not well-formed
    // XML or nests deeper than MaxDepth; the document is then left empty.
    static bool read(const QString& text, QDomDocument* document, QString* error = nullptr, int* line = nullptr);
    static bool read(const QByteArray& data, QDomDocument* document, QString* error = nullptr,
                     int* line = nullptr);
    // The device's whole remaining content.
    static bool read(QIODevice* device, QDomDocument* document, QString* error = nullptr, int* line = nullptr);

private:
    QXmlDocumentReader() = delete;
};
