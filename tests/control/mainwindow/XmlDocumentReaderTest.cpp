// XML from files and servers: read into a document only when well-formed and
// nested no deeper than the bound, whatever form the text comes in.
#include "QXmlDocumentReader.h"

#include <QBuffer>
#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

QString xmlDocumentReaderTestNested(int depth)
{
    return QString("<item>").repeated(depth) + QString("</item>").repeated(depth);
}

} // namespace

TEST(XmlDocumentReader, TakesTextUpToTheBoundAndRefusesDeeperOrBrokenText)
{
    const int bound = QXmlDocumentReader::MaxDepth;
    const struct
    {
        const char* name;
        QString text;
        bool accepted;
        int line;
    } cases[] = {
        {"at the bound", xmlDocumentReaderTestNested(bound), true, 0},
        {"one level more", xmlDocumentReaderTestNested(bound + 1), false, 1},
        {"100,000 levels", xmlDocumentReaderTestNested(100000), false, 1},
        {"wide and flat", "<item>" + QString("<item/>\n").repeated(20000) + "</item>", true, 0},
        {"deep on a later line", "<a>\n\n" + xmlDocumentReaderTestNested(bound) + "</a>", false, 3},
        {"not closed", "<item><item></item>", false, 1},
        {"empty", QString(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text, bytes and a device read alike.
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(form);
            QDomDocument document;
            document.setContent(QStringLiteral("<old/>"));
            QString error;
            int line = -1;
            bool read = false;
            QByteArray bytes = c.text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            if (form == 0)
                read = QXmlDocumentReader::read(c.text, &document, &error, &line);
            else if (form == 1)
                read = QXmlDocumentReader::read(bytes, &document, &error, &line);
            else
                read = QXmlDocumentReader::read(&buffer, &document, &error, &line);
            EXPECT_EQ(c.accepted, read);
            if (c.accepted) {
                EXPECT_EQ(QString("item"), document.documentElement().tagName());
                continue;
            }
            EXPECT_TRUE(document.documentElement().isNull()) << "a refused text leaves the document empty";
            EXPECT_FALSE(error.isEmpty());
            if (c.line > 0) {
                EXPECT_EQ(c.line, line);
            }
        }
    }
}

TEST(XmlDocumentReader, AnUnreadableDeviceIsRefused)
{
    QBuffer closed;
    QDomDocument document;
    QString error;
    EXPECT_FALSE(QXmlDocumentReader::read(&closed, &document, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QXmlDocumentReader::read(static_cast<QIODevice*>(nullptr), &document));
}
