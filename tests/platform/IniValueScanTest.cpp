// Stored values of INI settings files checked before Qt's reader takes
// them: everything the control and core store passes and reads back, values
// nested past the bound or with counts their bytes cannot hold are refused,
// and the lines refused are those Qt would decode, however the file writes
// them.
#include "IniValueScan.h"
#include "NestedSettingsValue.h"
#include "VariantStreamCheck.h"

#include <QBitArray>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPolygon>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Each case has a file of its own: Qt keeps what it read of a file and
// reads it again only when its size or time changed.
class IniValueScanTest : public ::testing::Test
{
protected:
    static constexpr int Bound = VariantStreamCheck::MaxDepth;

    // A list nested `depth` lists deep, the innermost one empty.
    static QVariant nestedList(int depth)
    {
        QVariant value = QVariantList();
        for (int level = 1; level < depth; ++level)
            value = QVariantList{value};
        return value;
    }

    static QByteArray streamed(const QVariant& value, QDataStream::Version version)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        out << value;
        return bytes;
    }

    static QByteArray word(quint32 value)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
        return bytes;
    }

    static QString refusal(const QByteArray& bytes, VariantStreamCheck::Format format = VariantStreamCheck::Format::Qt4)
    {
        return VariantStreamCheck::refusal(bytes, format);
    }

    QString nextFile() { return m_dir.filePath(QString("values%1.ini").arg(++m_files)); }

    QByteArray written(const QString& file, const QString& key, const QVariant& value)
    {
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(key, value);
        }
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    static void putText(const QString& file, const QByteArray& text)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

} // namespace

// The deepest value of each kind the control and core store, as each writer
// shapes it, through Qt's writer, the scan and Qt's reader again.
TEST_F(IniValueScanTest, EverythingTheProgramStoresPassesAndReadsBack)
{
    const QVariantHash context{{"window", "window1"}, {"archmode", 1}, {"archnum", -1}, {"winnum", 2}};
    const QVariantHash profile{{"id", "p1"},       {"local", true},        {"address", "10.0.0.1"},
                               {"port", 4000},     {"login", "admin"},     {"password", QByteArray("\x01\x02sealed", 8)},
                               {"description", ""}, {"imagePath", "/x.png"}};
    QImage panorama(64, 16, QImage::Format_RGB32);
    panorama.fill(Qt::darkCyan);
    QBitArray week(7 * 24);
    week.setBit(5);
    week.setBit(100);
    const struct
    {
        const char* writer;
        QVariant value;
    } cases[] = {
        {"layout tree view: expanded items", QVariantHash{{"layoutGroup.g", true}, {"layoutGroup.h", false}}},
        {"shortcuts: the key table", QVariantHash{{"16777264", "action.fullScreen"}, {"70", "action.x"}}},
        {"main view: tab contexts", QVariantHash{{"n1", context}, {"n2", QVariantHash()}, {"n3", QVariant()}}},
        {"main view: tab types", QVariantHash{{"n1", "LiveView"}}},
        {"panel item: contexts, one", QVariantList{context}},
        {"panel item: contexts, two", QVariantList{context, QVariant()}},
        {"emap and tool area: rectangles, one", QVariantList{QRect(1, 2, 3, 4)}},
        {"grid data, one cell", QVariantList{QRect(0, 0, 1, 1)}},
        {"layout: parameters, values and context", QVariantHash{{"p", "v"}, {"k", 5}, {"window", "w1"}}},
        {"address book, one profile", QVariantList{profile}},
        {"address book, two profiles", QVariantList{profile, profile}},
        {"browser favourites", QVariantMap{{"Home", "http://10.0.0.1/"}}},
        {"icon map", QVariantHash{{"video.live.0.ovra.001.0", "camera"}}},
        {"camera presets", QVariantMap{{"1", "Door"}, {"2", "Yard"}}},
        {"time table week", week},
        {"scheduler task ids", QStringList{"t1", "t2"}},
        {"window geometry", QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6)},
        {"message position", QPoint(-3, 7)},
        {"a time stamp", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        {"nested to the bound", nestedList(Bound)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        const QString file = nextFile();
        const QByteArray text = written(file, "key", c.value);
        EXPECT_TRUE(IniValueScan::refusals(text).isEmpty()) << text.left(400).constData();
        EXPECT_EQ(c.value, QSettings(file, QSettings::IniFormat).value("key"));
    }
    // The one picture the program stores, where the panorama creator stores it.
    const QString panoramaFile = m_dir.filePath("PtzPanorama_ovra_001_3.ini");
    const QString panoramaKey = "PtzPanorama_ovra_001_3/panorama";
    const QByteArray panoramaText = written(panoramaFile, panoramaKey, panorama);
    EXPECT_TRUE(IniValueScan::refusals(panoramaText, panoramaFile).isEmpty()) << panoramaText.left(400).constData();
    EXPECT_EQ(panorama, QSettings(panoramaFile, QSettings::IniFormat).value(panoramaKey));
    // The deep values the other tests build by hand are those Qt writes.
    EXPECT_TRUE(written(nextFile(), "key", nestedList(Bound)).contains("key=" + nestedSettingsValue(Bound) + "\n"));
}

TEST_F(IniValueScanTest, AValueNestedPastTheBoundIsRefused)
{
    const QVariant inner = QVariantList{1};
    const struct
    {
        const char* name;
        QByteArray bytes;
        VariantStreamCheck::Format format;
        bool refused;
    } cases[] = {
        {"lists to the bound", streamed(nestedList(Bound), QDataStream::Qt_4_0), VariantStreamCheck::Format::Qt4, false},
        {"lists one deeper", streamed(nestedList(Bound + 1), QDataStream::Qt_4_0), VariantStreamCheck::Format::Qt4, true},
        {"lists in the later format", streamed(nestedList(Bound + 1), QDataStream::Qt_5_6),
         VariantStreamCheck::Format::Qt56, true},
        {"maps one deeper", [] {
             QVariant value = QVariantMap();
             for (int level = 1; level <= Bound; ++level)
                 value = QVariantMap{{"k", value}};
             return streamed(value, QDataStream::Qt_4_0);
         }(), VariantStreamCheck::Format::Qt4, true},
        {"hashes to the bound", [] {
             QVariant value = QVariantHash();
             for (int level = 1; level < Bound; ++level)
                 value = QVariantHash{{"k", value}};
             return streamed(value, QDataStream::Qt_4_0);
         }(), VariantStreamCheck::Format::Qt4, false},
        // A value holding a value holding a value: four bytes a level, under
        // either of the ids the older format has for it.
        {"variants in variants", word(41).repeated(Bound) + word(2) + word(7), VariantStreamCheck::Format::Qt4, true},
        {"variants, older id", word(138).repeated(Bound) + word(2) + word(7), VariantStreamCheck::Format::Qt4, true},
        {"variants within the bound", word(138).repeated(Bound - 1) + word(2) + word(7),
         VariantStreamCheck::Format::Qt4, false},
        {"30000 lists", (word(9) + word(1)).repeated(30000) + word(9) + word(0), VariantStreamCheck::Format::Qt4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = refusal(c.bytes, c.format);
        EXPECT_EQ(c.refused, !reason.isEmpty()) << qPrintable(reason);
        if (c.refused) {
            EXPECT_TRUE(reason.contains(QString("deeper than %1 levels").arg(Bound))) << qPrintable(reason);
        }
    }
}

// Qt reserves a list's room before it reads the entries: a count its bytes
// cannot hold ends the program, in lists and in Qt's own types alike. So do
// brushes and palettes; the kinds the program never stores are refused.
TEST_F(IniValueScanTest, CountsPastTheEndAndKindsNeverStoredAreRefused)
{
    const quint32 huge = 0x10000000;
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"list", word(9) + word(huge) + word(2) + word(5), "runs past its end"},
        {"string list", word(11) + word(huge), "runs past its end"},
        {"byte array list", word(146) + word(huge), "runs past its end"},
        {"polygon", word(71) + word(huge) + word(1) + word(2), "runs past its end"},
        {"map", word(8) + word(huge), "runs past its end"},
        {"string longer than the value", word(10) + word(1000) + "ab", "runs past its end"},
        {"string of odd length", word(10) + word(3) + "abc", "runs past its end"},
        {"bits past the end", word(13) + word(huge), "runs past its end"},
        {"cut short", word(9) + word(2) + word(2), "runs past its end"},
        {"brush", word(66) + word(huge).repeated(6), "never stores (66)"},
        {"palette", word(68) + word(huge).repeated(6), "never stores (68)"},
        {"text format", word(79) + word(1) + word(1), "never stores (78)"},
        {"a type of its own", word(127) + word(13) + QByteArray("QVariantList", 13) + word(0), "of its own"},
        {"an image where none is stored", word(9) + word(2) + word(70) + word(0) + word(2) + word(1),
         "where the program stores none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusal(c.bytes).contains(c.reason)) << qPrintable(refusal(c.bytes));
    }
}

// Each kind of value the check reads through, followed in a list by a value
// nested to the bound, and by one nested past it: the check must land on the
// value after it in both stream formats to tell them apart.
TEST_F(IniValueScanTest, EachKindReadThroughIsFollowedToTheValueAfterIt)
{
    const QVariant values[] = {
        QVariant(),
        true,
        -7,
        7u,
        -(qlonglong(1) << 40),
        qulonglong(1) << 40,
        2.5,
        QChar(0x263a),
        QString(),
        QString("text"),
        QStringList{"a", QString(), "c"},
        QByteArray(),
        QByteArray("\x00\xff", 2),
        QBitArray(13, true),
        QDate(2020, 2, 29),
        QTime(23, 59, 58, 7),
        QDateTime(QDate(2020, 2, 29), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(2020, 2, 29), QTime(1, 2, 3), Qt::LocalTime),
        QUrl("http://host/a?b"),
        QLocale(QLocale::German, QLocale::Austria),
        QRect(1, 2, 3, 4),
        QRectF(0.5, 1, 2, 3),
        QSize(3, 4),
        QSizeF(3.5, 4),
        QLine(1, 2, 3, 4),
        QLineF(1, 2, 3, 4.5),
        QPoint(-1, 2),
        QPointF(0.25, 2),
        QUuid::createUuidV5(QUuid(), QString("kov")),
        QVariant::fromValue(long(-5)),
        QVariant::fromValue(short(-5)),
        QVariant::fromValue(char('c')),
        QVariant::fromValue(ulong(5)),
        QVariant::fromValue(ushort(5)),
        QVariant::fromValue(uchar(5)),
        QVariant::fromValue(float(1.5f)),
        QVariant::fromValue(static_cast<signed char>(-3)),
        QColor(10, 20, 30, 40),
        QPolygon(QVector<QPoint>{{1, 2}, {3, 4}}),
        QPolygonF(QVector<QPointF>{{1, 2}, {3, 4.5}}),
        QVariant::fromValue(QByteArrayList{"a", "bc"}),
        QVariantHash{{"k", 1}},
        QVariantMap{{"k", QVariantList{1, "x"}}},
    };
    const struct
    {
        QDataStream::Version version;
        VariantStreamCheck::Format format;
    } formats[] = {{QDataStream::Qt_4_0, VariantStreamCheck::Format::Qt4},
                   {QDataStream::Qt_5_6, VariantStreamCheck::Format::Qt56}};
    for (const auto& format : formats) {
        for (const QVariant& value : values) {
            SCOPED_TRACE(QString("%1 in format %2").arg(value.typeName()).arg(format.version).toStdString());
            const QByteArray within = streamed(QVariantList{value, nestedList(Bound - 1)}, format.version);
            const QByteArray past = streamed(QVariantList{value, nestedList(Bound)}, format.version);
            EXPECT_TRUE(refusal(within, format.format).isEmpty()) << qPrintable(refusal(within, format.format));
            EXPECT_TRUE(refusal(past, format.format).contains("deeper than")) << qPrintable(refusal(past, format.format));
        }
    }
}

// A value one level past the bound, which Qt's reader still takes, written
// every way an INI file may write it: the scan refuses exactly the lines Qt
// decodes from a data stream (read here as a list), whatever their quotes,
// escapes, comments, sections and byte order mark.
TEST_F(IniValueScanTest, TheLinesRefusedAreThoseQtDecodes)
{
    const QByteArray deep = nestedSettingsValue(Bound + 1);
    const QByteArray escapedAt = "\\x40" + deep.mid(1);
    const struct
    {
        const char* name;
        QByteArray text;
        // As QSettings names it, and as the scan names section and key.
        const char* qtKey;
        const char* section;
        const char* key;
        bool decoded;
    } cases[] = {
        {"plain", "[s]\nk=" + deep + "\n", "s/k", "s", "k", true},
        {"general section", "k=" + deep + "\n", "k", "General", "k", true},
        {"named General", "[%General]\nk=" + deep + "\n", "General/k", "General", "k", true},
        {"quoted", "[s]\nk = \"" + deep + "\"\n", "s/k", "s", "k", true},
        {"spaces around", "[s]\n  k  =   " + deep + "   \n", "s/k", "s", "k", true},
        {"an escaped @", "[s]\nk=" + escapedAt + "\n", "s/k", "s", "k", true},
        {"a comment after it", "[s]\nk=" + deep + " ; note\nj=1\n", "s/k", "s", "k", true},
        {"a line break escaped in it", "[s]\nk=" + deep.left(21) + "\\\n" + deep.mid(21) + "\n", "s/k", "s", "k", true},
        {"second in a list", "[s]\nk=a, " + deep + "\n", "s/k", "s", "k", true},
        {"escaped names", "[s%20t]\nk%41=" + deep + "\n", "s t/kA", "s t", "kA", true},
        {"byte order mark", "\xef\xbb\xbf[s]\nk=" + deep + "\n", "s/k", "s", "k", true},
        {"byte order mark before the key", "\xef\xbb\xbfk=" + deep + "\n", "\xef\xbb\xbfk", "General", "\xef\xbb\xbfk", true},
        {"a comment line before it", "; note\n\t k=" + deep + "\n", "k", "General", "k", true},
        {"carriage returns", "[s]\r\nk=" + deep + "\r\nj=1\r\n", "s/k", "s", "k", true},
        {"doubled @", "[s]\nk=@" + deep + "\n", "s/k", "", "", false},
        {"no closing parenthesis", "[s]\nk=" + deep.chopped(1) + "\n", "s/k", "", "", false},
        {"quoted with a space after", "[s]\nk=\"" + deep + " \"\n", "s/k", "", "", false},
        {"commented out", "[s]\n;k=" + deep + "\nk=1\n", "s/k", "", "", false},
        {"inside the quotes of the line before", "[s]\nj=\"a\nk=" + deep + "\nb\"\n", "s/k", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = nextFile();
        putText(file, c.text);
        const QVariant read = QSettings(file, QSettings::IniFormat).value(QString::fromLatin1(c.qtKey));
        EXPECT_EQ(c.decoded, read.type() == QVariant::List) << read.typeName();
        const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(c.text);
        ASSERT_EQ(c.decoded ? 1 : 0, refusals.size());
        if (c.decoded) {
            EXPECT_EQ(QString::fromLatin1(c.section).toStdString(), refusals.first().section.toStdString());
            EXPECT_EQ(QString::fromLatin1(c.key).toStdString(), refusals.first().key.toStdString());
        }
    }
}

// Raw bytes above 127 read one per character by one QSettings and as UTF-8
// by another (one that met a byte order mark before): the check takes both.
TEST_F(IniValueScanTest, RawBytesAreCheckedAsEitherReaderTakesThem)
{
    // As UTF-8 the two bytes C2 89 are one character, 0x89: the list count
    // becomes 0x89, which the bytes left cannot hold.
    const QByteArray value = "@Variant(\\0\\0\\0\\t\\0\\0\\0\xc2\x89)";
    const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals("[s]\nk=" + value + "\n");
    ASSERT_EQ(1, refusals.size());
    EXPECT_TRUE(refusals.first().reason.contains("runs past its end")) << qPrintable(refusals.first().reason);
}

TEST_F(IniValueScanTest, TakingLinesOutKeepsEveryOtherByte)
{
    const QByteArray deep = nestedSettingsValue(Bound + 1);
    const QByteArray text = "; head\r\n[a]\r\nx=1\r\nk=" + deep + "\r\ny=\"2;3\"\r\n[b]\nk=" + deep + " ; why\nz=3";
    const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(text);
    ASSERT_EQ(2, refusals.size());
    EXPECT_EQ("a", refusals.at(0).section.toStdString());
    EXPECT_EQ("k", refusals.at(0).key.toStdString());
    EXPECT_EQ("b", refusals.at(1).section.toStdString());
    EXPECT_EQ(QByteArray("; head\r\n[a]\r\nx=1\r\ny=\"2;3\"\r\n[b]\n; why\nz=3"), IniValueScan::without(text, refusals));
}

// Every other key reads after a mend as it read with a harmless value in the
// refused one's place, wherever the refused line stands: the first line
// after a byte order mark too, whose key Qt reads with the mark in its name,
// so that the line after it must not take its place.
TEST_F(IniValueScanTest, TakingLinesOutChangesWhatNoOtherKeyReadsAs)
{
    const QByteArray deep = nestedSettingsValue(Bound + 1);
    const QByteArray bom = "\xef\xbb\xbf";
    const struct
    {
        const char* name;
        // "V" stands for the refused value.
        QByteArray text;
    } cases[] = {
        {"first after the mark", bom + "k=V\nj=1\n[s]\nx=2\n"},
        {"first after the mark, carriage returns", bom + "k=V\r\nj=1\r\n"},
        {"first after the mark, space before it", bom + "  k=V\nj=1\n"},
        {"first after the mark, a comment after it", bom + "k=V ; why\nj=1\n"},
        {"first and second after the mark", bom + "k=V\nm=V\nj=1\n"},
        {"first after the mark, nothing after it", bom + "k=V"},
        {"after a section after the mark", bom + "[s]\nk=V\nj=1\n"},
        {"second after the mark", bom + "a=0\nk=V\nj=1\n"},
        {"first without a mark", "k=V\nj=1\n"},
        {"last without a line break", "[s]\nj=1\nk=V"},
    };
    const QVariant harmless("in the refused one's place");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = QByteArray(c.text).replace("=V", "=" + deep);
        const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(damaged);
        ASSERT_EQ(c.text.count("=V"), refusals.size());
        const QString mended = nextFile();
        putText(mended, IniValueScan::without(damaged, refusals));
        const QString expected = nextFile();
        putText(expected, QByteArray(c.text).replace("=V", "=\"" + harmless.toByteArray() + "\""));

        const auto read = [&harmless](const QString& file) {
            QSettings settings(file, QSettings::IniFormat);
            QMap<QString, QVariant> values;
            for (const QString& key : settings.allKeys()) {
                if (settings.value(key) != harmless)
                    values.insert(key, settings.value(key));
            }
            return values;
        };
        EXPECT_EQ(read(expected), read(mended));
        if (c.text.contains("j=1"))
            EXPECT_TRUE(read(mended).values().contains(QVariant("1")));
    }
}
