// XML from files and servers: read into a document exactly as setContent
// reads it, unless nested deeper than the bound or declaring anything in its
// document type, whatever form the text comes in; what the control and core
// write comes back whole, and one element's many attributes cost no square.
#include "QXmlDocumentReader.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The time this thread ran. The wall clock would count the time other work
// held the processor: on a loaded machine the longer read is put aside in
// every turn and the shorter one often not, whatever the reader costs.
qint64 xmlDocumentReaderTestThreadNsecs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString xmlDocumentReaderTestNested(int depth)
{
    return QString("<item>").repeated(depth) + QString("</item>").repeated(depth);
}

// The document type of a tree, declaring `count` entities.
QString xmlDocumentReaderTestDeclaring(int count)
{
    QString text = "<!DOCTYPE item [\n";
    for (int i = 0; i < count; ++i)
        text += QString("<!ENTITY e%1 \"value %1\">\n").arg(i);
    return text + "]>\n<item/>";
}

enum class XmlDocumentReaderTestForm
{
    Text,
    Bytes,
    Device,
};

// Reads the text in one of the forms callers hand in; bytes are UTF-8.
bool xmlDocumentReaderTestRead(XmlDocumentReaderTestForm form, const QString& text, QDomDocument* document,
                               QString* error = nullptr, int* line = nullptr)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    switch (form) {
    case XmlDocumentReaderTestForm::Text:
        return QXmlDocumentReader::read(text, document, error, line);
    case XmlDocumentReaderTestForm::Bytes:
        return QXmlDocumentReader::read(bytes, document, error, line);
    case XmlDocumentReaderTestForm::Device:
        break;
    }
    return QXmlDocumentReader::read(&buffer, document, error, line);
}

const XmlDocumentReaderTestForm xmlDocumentReaderTestForms[] = {
    XmlDocumentReaderTestForm::Text, XmlDocumentReaderTestForm::Bytes, XmlDocumentReaderTestForm::Device};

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
        // Levels only look like tags in comments, CDATA sections,
        // instructions and quoted values: none of them counts.
        {"tags that are no tags",
         "<item a='>' b=\"/>\">" + QString("<!--") + QString("<a>").repeated(bound) +
             "--><![CDATA[" + QString("<a>").repeated(bound) + "]]><?p " + QString("<a>").repeated(bound) +
             "?></item>",
         true, 0},
        // The XML declaration's values are quoted: a "?>" in one does not
        // end it, and what follows its true end is counted.
        {"levels after a declaration whose value holds ?> and <!--",
         "<?xml version=\"1.0\" encoding=\"?><!--\"?>\n" + xmlDocumentReaderTestNested(bound + 1) + "<!-- -->",
         false, 2},
        {"a document type with declarations", "<?xml version=\"1.0\"?>\n" + xmlDocumentReaderTestDeclaring(1), false,
         2},
        {"an empty internal subset", "<!DOCTYPE item []><item/>", false, 1},
        {"30,000 declarations", xmlDocumentReaderTestDeclaring(30000), false, 1},
        // The reader stops at U+FFFF: what follows is never read.
        {"levels after U+FFFF", "<item/>" + QString(QChar(0xFFFF)) + xmlDocumentReaderTestNested(bound + 1), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text, bytes and a device read alike.
        for (const XmlDocumentReaderTestForm form : xmlDocumentReaderTestForms) {
            SCOPED_TRACE(int(form));
            QDomDocument document;
            document.setContent(QStringLiteral("<old/>"));
            QString error;
            int line = -1;
            const bool read = xmlDocumentReaderTestRead(form, c.text, &document, &error, &line);
            EXPECT_EQ(c.accepted, read) << qPrintable(error);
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

// Documents that setContent reads on its own, though XML 1.0 refuses them:
// other clients read the same files with setContent, so they are read here
// too, to the same document.
TEST(XmlDocumentReader, ReadsWhatSetContentReads)
{
    struct Case
    {
        QString name;
        QString text;
    };
    QList<Case> cases = {
        {"an undeclared entity", "<item>&nbsp;</item>"},
        {"undeclared namespace prefixes", "<x:item y:text=\"1\"><z:item/></x:item>"},
        {"a repeated attribute", "<item text=\"1\" text=\"2\"/>"},
        {"a reference to U+0001", "<item text=\"&#1;\">&#1;</item>"},
        {"version 1.1", "<?xml version=\"1.1\"?><item/>"},
        {"a bare document type", "<!DOCTYPE item>\n<item/>"},
        {"an external document type", "<!DOCTYPE item SYSTEM \"x>[y\"><item/>"},
        {"a declaration whose encoding holds ?>", "<?xml version=\"1.0\" encoding=\"?>\"?><item/>"},
    };
    // Every control character, raw in a value and in text, as QDom writes it.
    for (ushort u = 0x01; u <= 0x1F; ++u) {
        const QString c(QChar{u});
        cases.append({QString("U+%1").arg(u, 4, 16, QLatin1Char('0')), "<item text=\"a" + c + "b\">" + c + "</item>"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QDomDocument expected;
        ASSERT_TRUE(expected.setContent(c.text)) << "setContent reads it";
        for (const XmlDocumentReaderTestForm form : xmlDocumentReaderTestForms) {
            SCOPED_TRACE(int(form));
            QDomDocument document;
            QString error;
            ASSERT_TRUE(xmlDocumentReaderTestRead(form, c.text, &document, &error)) << qPrintable(error);
            EXPECT_EQ(expected.toString(1), document.toString(1));
        }
    }
}

// The trees the control writes (the layout tree, indented) and the lists
// core writes (an element saved on its own, not indented) come back whole
// whatever names they hold, nested as deep as the control lets them.
TEST(XmlDocumentReader, WhatTheControlAndCoreWriteComesBackWhole)
{
    QStringList names = {"&", "<", ">", "]]>", "-->", "?>", "\"'", "a\tb\nc\r\nd\re", "<!DOCTYPE x [",
                         QString::fromUtf8("caf\u00e9 \u6771\U0001F600"), QString(QChar(0xD800)) + "lone",
                         "lone" + QString(QChar(0xDC00)), QString(QChar(0xFEFF)), QString(QChar(0xFFFD)),
                         QString(QChar(0)), QString("x").repeated(100000)};
    for (ushort u = 0x01; u <= 0x1F; ++u)
        names.append(QString("Door") + QChar{u} + "1");

    // The layout tree: items in items down to the bound, each with a name.
    QDomDocument tree;
    QDomElement parent = tree.createElement("item");
    tree.appendChild(parent);
    for (int level = 2; level <= QXmlDocumentReader::MaxDepth; ++level) {
        QDomElement child = tree.createElement("item");
        child.setAttribute("text", names.at(level % names.size()));
        parent.appendChild(child);
        parent = child;
    }
    for (const QString& name : names) {
        QDomElement layout = tree.createElement("item");
        layout.setAttribute("text", name);
        tree.documentElement().appendChild(layout);
    }
    // A list as core writes it: an element of a document, saved alone.
    QDomDocument owner;
    QDomElement list = owner.createElement("item");
    for (const QString& name : names) {
        QDomElement entry = owner.createElement("item");
        entry.setAttribute("text", name);
        entry.appendChild(owner.createTextNode(name));
        list.appendChild(entry);
    }
    auto saved = [](const QDomElement& element) {
        QString text;
        QTextStream stream(&text, QIODevice::WriteOnly);
        element.save(stream, 0);
        stream.flush();
        return text;
    };

    const struct
    {
        const char* name;
        QString text;
        // The document read, written again the same way.
        std::function<QString(const QDomDocument&)> again;
    } written[] = {
        {"the layout tree", tree.toString(1), [](const QDomDocument& read) { return read.toString(1); }},
        {"a list of core", saved(list), [&](const QDomDocument& read) { return saved(read.documentElement()); }},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(w.name);
        for (const XmlDocumentReaderTestForm form : xmlDocumentReaderTestForms) {
            SCOPED_TRACE(int(form));
            QDomDocument document;
            QString error;
            ASSERT_TRUE(xmlDocumentReaderTestRead(form, w.text, &document, &error)) << qPrintable(error);
            // Bytes are UTF-8, which holds no unpaired surrogate.
            const QByteArray bytes = w.text.toUtf8();
            const QString expected =
                form == XmlDocumentReaderTestForm::Text ? w.text : QString::fromUtf8(bytes.constData(), bytes.size());
            EXPECT_TRUE(w.again(document) == expected);
        }
    }
}

// Every UTF-16 unit as part of a value: readsBack says whether the value
// comes back whole through QDom and the reader, and names the unit it stops
// at.
TEST(XmlDocumentReader, ReadsBackTellsWhichValuesComeBackWhole)
{
    // Every UTF-16 unit, in documents of 256 values each, one attribute a
    // value: a document of its own per value made this cost minutes under the
    // sanitizer on a loaded machine. Where a batch's document does not come
    // back, each of its values is written and read alone, so that a value
    // that spoils its neighbours is still told apart from them.
    const auto valueOf = [](uint u) { return QString("a") + QChar(ushort(u)) + "b"; };
    const auto readBack = [&](uint first, uint count, std::vector<bool>* back) {
        QDomDocument written;
        QDomElement list = written.createElement("list");
        for (uint u = first; u < first + count; ++u) {
            QDomElement item = written.createElement("item");
            item.setAttribute("text", valueOf(u));
            list.appendChild(item);
        }
        written.appendChild(list);
        QDomDocument read;
        if (!QXmlDocumentReader::read(written.toString(1), &read))
            return false;
        QDomElement item = read.documentElement().firstChildElement("item");
        for (uint u = first; u < first + count; ++u, item = item.nextSiblingElement("item"))
            back->push_back(!item.isNull() && item.attribute("text") == valueOf(u));
        return item.isNull();
    };
    int refused = 0;
    const uint batch = 256;
    for (uint first = 0; first <= 0xFFFF; first += batch) {
        std::vector<bool> back;
        if (!readBack(first, batch, &back)) {
            back.clear();
            for (uint u = first; u < first + batch; ++u) {
                std::vector<bool> alone;
                back.push_back(readBack(u, 1, &alone) && alone.front());
            }
        }
        ASSERT_EQ(batch, back.size());
        for (uint u = first; u < first + batch; ++u) {
            QChar found;
            const bool said = QXmlDocumentReader::readsBack(valueOf(u), &found);
            ASSERT_EQ(back[u - first], said) << std::hex << u;
            if (!said) {
                EXPECT_EQ(u, found.unicode());
                ++refused;
            }
        }
    }
    EXPECT_EQ(2, refused) << "U+FFFE and U+FFFF";
    EXPECT_TRUE(QXmlDocumentReader::readsBack(QString::fromUtf8("\U0001FFFE")));
}

// A document brings either character readsBack refuses through a character
// reference, in an attribute or in text; readable mends such a value, each of
// them replaced by U+FFFD, so that it is written and read back whole. Other
// values stay.
TEST(XmlDocumentReader, ReadableMendsWhatCharacterReferencesBring)
{
    const struct
    {
        const char* reference;
        ushort read;
    } rows[] = {{"&#xffff;", 0xFFFF}, {"&#xfffe;", 0xFFFE}, {"&#65535;", 0xFFFF}, {"&#65534;", 0xFFFE},
                {"&#x00ffff;", 0xFFFF}};
    const QString mended = QString("A") + QChar(QChar::ReplacementCharacter) + "B";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        QDomDocument document;
        ASSERT_TRUE(QXmlDocumentReader::read(QString("<item text=\"A%1B\">A%1B</item>").arg(row.reference), &document));
        QDomElement item = document.documentElement();
        const QString value = item.attribute("text");
        EXPECT_TRUE(value == QString("A") + QChar(row.read) + "B");
        EXPECT_TRUE(item.text() == value);
        EXPECT_FALSE(QXmlDocumentReader::readsBack(value));

        EXPECT_TRUE(QXmlDocumentReader::readable(value) == mended);
        item.setAttribute("text", QXmlDocumentReader::readable(value));
        item.firstChild().toText().setData(QXmlDocumentReader::readable(item.text()));
        QDomDocument back;
        ASSERT_TRUE(QXmlDocumentReader::read(document.toString(1), &back));
        EXPECT_TRUE(back.documentElement().attribute("text") == mended);
        EXPECT_TRUE(back.documentElement().text() == mended);
    }
    const QString kept = QString("a") + QChar(0xFFFD) + QChar(0xD800) + QChar(0x1B) + QString::fromUtf8("\U0001FFFE");
    EXPECT_TRUE(QXmlDocumentReader::readable(kept) == kept);
}

// One element with ten times the attributes takes the depth pass about ten
// times as long, never the square: an element that many attributes, with
// levels below it one deeper than the bound, is refused by the pass alone.
// (Once the pass is taken, setContent's own time goes mostly to the memory
// allocator, which is no part of this reader.) The best of several turns of
// each is compared, so that a busy machine's pauses do not count.
TEST(XmlDocumentReader, ManyAttributesOfOneElementCostTimeInProportion)
{
    auto element = [](int count) {
        QString text = "<item";
        for (int i = 0; i < count; ++i)
            text += QString(" a%1=\"%1\"").arg(i);
        return text;
    };
    const int counts[] = {3000, 30000};
    qint64 best[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    for (int k = 0; k < 2; ++k) {
        // Read whole when nothing else is wrong with it.
        QDomDocument document;
        ASSERT_TRUE(QXmlDocumentReader::read(element(counts[k]) + "/>", &document));
        EXPECT_EQ(counts[k], document.documentElement().attributes().count());
    }
    const QString deep[2] = {element(counts[0]) + ">" + xmlDocumentReaderTestNested(QXmlDocumentReader::MaxDepth) +
                                 "</item>",
                             element(counts[1]) + ">" + xmlDocumentReaderTestNested(QXmlDocumentReader::MaxDepth) +
                                 "</item>"};
    for (int turn = 0; turn < 9; ++turn) {
        for (int k = 0; k < 2; ++k) {
            QDomDocument document;
            QString error;
            const qint64 start = xmlDocumentReaderTestThreadNsecs();
            const bool read = QXmlDocumentReader::read(deep[k], &document, &error);
            best[k] = std::min(best[k], xmlDocumentReaderTestThreadNsecs() - start);
            ASSERT_FALSE(read);
            ASSERT_TRUE(error.contains(QString::number(QXmlDocumentReader::MaxDepth))) << qPrintable(error);
        }
    }
    EXPECT_LE(best[1], 30 * best[0]) << best[0] / 1000 << " us against " << best[1] / 1000 << " us";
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

// A character reference beyond U+FFFF, in a value or in text, reads as the
// whole character (a pair of UTF-16 units) in every form the text comes in;
// one past U+10FFFF names no character and reads as U+FFFD, and is counted
// (each twice here, the first named). Where the reader takes no reference
// (a comment, a CDATA section, an instruction), and after "&amp;", the text
// stays as written.
TEST(XmlDocumentReader, AReferenceBeyondUFFFFReadsAsTheWholeCharacter)
{
    const QString replaced(QChar(QChar::ReplacementCharacter));
    const struct
    {
        const char* reference;
        QString read;
    } rows[] = {
        {"&#x1F600;", QString::fromUcs4(U"\U0001F600")},     {"&#128512;", QString::fromUcs4(U"\U0001F600")},
        {"&#x0001f600;", QString::fromUcs4(U"\U0001F600")},  {"&#x10000;", QString::fromUcs4(U"\U00010000")},
        {"&#x10041;", QString::fromUcs4(U"\U00010041")},     {"&#x1FFFE;", QString::fromUcs4(U"\U0001FFFE")},
        {"&#x10FFFF;", QString::fromUcs4(U"\U0010FFFF")},    {"&#1114111;", QString::fromUcs4(U"\U0010FFFF")},
        {"&#x110000;", replaced},                             {"&#1114112;", replaced},
        {"&#xFFFFFFFF;", replaced},                           {"&#x41;", "A"},
        {"&#xFFFD;", replaced},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        const QString reference = QString::fromLatin1(row.reference);
        const QString text = QString("<item text=\"A%1B\" other='%1'>A%1B<!--%1--><![CDATA[%1]]><?p %1?>&amp;#x1F600;"
                                     "<item>%1</item></item>")
                                 .arg(reference);
        const bool past = row.read == replaced && reference != "&#xFFFD;";
        for (const XmlDocumentReaderTestForm form : xmlDocumentReaderTestForms) {
            SCOPED_TRACE(int(form));
            QDomDocument document;
            QString error;
            ASSERT_TRUE(xmlDocumentReaderTestRead(form, text, &document, &error)) << qPrintable(error);
            const QDomElement item = document.documentElement();
            EXPECT_TRUE(item.attribute("text") == "A" + row.read + "B");
            EXPECT_TRUE(item.attribute("other") == row.read);
            const QDomNodeList nodes = item.childNodes();
            ASSERT_EQ(6, nodes.size());
            EXPECT_TRUE(nodes.at(0).toText().data() == "A" + row.read + "B");
            EXPECT_TRUE(nodes.at(1).toComment().data() == reference);
            EXPECT_TRUE(nodes.at(2).toCDATASection().data() == reference);
            EXPECT_TRUE(nodes.at(3).toProcessingInstruction().data() == reference);
            EXPECT_TRUE(nodes.at(4).toText().data() == "&#x1F600;");
            EXPECT_TRUE(nodes.at(5).toElement().text() == row.read);
        }
        QXmlDocumentReader::PastUnicode counted;
        QDomDocument document;
        ASSERT_TRUE(QXmlDocumentReader::read(text, &document, nullptr, nullptr, &counted));
        EXPECT_EQ(past ? 4 : 0, counted.count);
        EXPECT_TRUE(counted.first == (past ? reference : QString()));
    }
    // A text without any keeps nothing of an earlier count.
    QXmlDocumentReader::PastUnicode counted{3, "&#x110000;"};
    QDomDocument document;
    ASSERT_TRUE(QXmlDocumentReader::read(QString("<item/>"), &document, nullptr, nullptr, &counted));
    EXPECT_EQ(0, counted.count);
}
