#include "QXmlDocumentReader.h"

#include <QByteArray>
#include <QDomDocument>
#include <QIODevice>
#include <QXmlStreamReader>

namespace {

// The stream reader keeps its open elements in a list of its own, so this
// pass costs no stack whatever the depth. The whole text is scanned: the
// document is built only from text that passed.
bool xmlDocumentReaderCheck(QXmlStreamReader& reader, QString* error, int* line)
{
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > QXmlDocumentReader::MaxDepth) {
                if (error)
                    *error = QStringLiteral("elements nested deeper than %1").arg(QXmlDocumentReader::MaxDepth);
                if (line)
                    *line = int(reader.lineNumber());
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (!reader.hasError())
        return true;
    if (error)
        *error = reader.errorString();
    if (line)
        *line = int(reader.lineNumber());
    return false;
}

template <class Text>
bool xmlDocumentReaderRead(const Text& text, QDomDocument* document, QString* error, int* line)
{
    *document = QDomDocument();
    if (line)
        *line = 0;
    QXmlStreamReader reader(text);
    if (!xmlDocumentReaderCheck(reader, error, line))
        return false;
    int column = 0;
    if (document->setContent(text, error, line, &column))
        return true;
    *document = QDomDocument();
    return false;
}

} // namespace

bool QXmlDocumentReader::read(const QString& text, QDomDocument* document, QString* error, int* line)
{
    return xmlDocumentReaderRead(text, document, error, line);
}

bool QXmlDocumentReader::read(const QByteArray& data, QDomDocument* document, QString* error, int* line)
{
    return xmlDocumentReaderRead(data, document, error, line);
}

bool QXmlDocumentReader::read(QIODevice* device, QDomDocument* document, QString* error, int* line)
{
    if (!device || !device->isReadable()) {
        *document = QDomDocument();
        if (error)
            *error = QStringLiteral("the file cannot be read");
        if (line)
            *line = 0;
        return false;
    }
    return read(device->readAll(), document, error, line);
}
