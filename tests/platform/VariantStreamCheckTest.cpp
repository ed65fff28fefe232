// The forms of stored values that Qt's reader takes on its own terms: dates
// and times with an offset or in a time zone are walked to their end, a zone
// is taken only by a name of the system's, and a picture only as the
// panorama where the program stores it, in the form and size it makes.
#include "IniValueScan.h"
#include "StoredImageCheck.h"
#include "VariantStreamCheck.h"

#include <QDataStream>
#include <QDateTime>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Format = VariantStreamCheck::Format;
using Place = VariantStreamCheck::Place;

QByteArray streamed(const QVariant& value, Format format)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(format == Format::Qt4 ? QDataStream::Qt_4_0 : QDataStream::Qt_5_6);
    out << value;
    return bytes;
}

QByteArray word(quint32 value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

QByteArray text(const QString& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// A date and time in the later format up to its kind byte, as Qt writes it.
QByteArray dateTimeUpToKind(quint8 kind)
{
    return streamed(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC), Format::Qt56).chopped(1) + char(kind);
}

// A panorama as the creator stores it: 32-bit pixels with alpha.
QByteArray panorama(int width = 64, int height = 16)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    return streamed(image, Format::Qt4);
}

// The picture's PNG starts after the type id and the null mark; its header's
// data after the signature, the length and the type.
constexpr int Png = 8;
constexpr int Header = Png + 8 + 8;

QByteArray withWord(QByteArray bytes, int at, quint32 value)
{
    return bytes.replace(at, 4, word(value));
}

QByteArray withByte(QByteArray bytes, int at, char value)
{
    bytes[at] = value;
    return bytes;
}

// A chunk put in before the first image data.
QByteArray withChunk(const QByteArray& bytes, const QByteArray& type, const QByteArray& data)
{
    const int data0 = bytes.indexOf("IDAT") - 4;
    return QByteArray(bytes).insert(data0, word(quint32(data.size())) + type + data + word(0));
}

} // namespace

// Qt reads a fixed offset's four bytes and a time zone's names after the
// kind byte: a value nested past the bound that follows each form is found
// only when the walk ends where Qt's does.
TEST(VariantStreamCheck, DatesAndTimesAreWalkedToTheirEndAndZonesTakenByTheSystemsNames)
{
    const auto zoned = [](const QString& name) { return dateTimeUpToKind(Qt::TimeZone) + text(name); };
    const auto offsetZone = [](const QString& name) {
        return dateTimeUpToKind(Qt::TimeZone) + text("OffsetFromUtc") + text(name) + word(3600) + text("n")
               + text("a") + word(0) + text("c");
    };
    const struct
    {
        const char* name;
        QByteArray dateTime;
        const char* refusal;
    } cases[] = {
        {"local time", dateTimeUpToKind(Qt::LocalTime), nullptr},
        {"UTC", dateTimeUpToKind(Qt::UTC), nullptr},
        {"a fixed offset", dateTimeUpToKind(Qt::OffsetFromUTC) + word(3600), nullptr},
        {"an offset of 12 s, a byte array's type",
         streamed(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 12), Format::Qt56), nullptr},
        {"a zone of the system", streamed(QDateTime(QDate(2024, 5, 6), QTime(7, 8), QTimeZone("Europe/Berlin")),
                                          Format::Qt56),
         nullptr},
        {"a fixed offset as a zone",
         streamed(QDateTime(QDate(2024, 5, 6), QTime(7, 8), QTimeZone(3600)), Format::Qt56), nullptr},
        {"a fixed offset in seconds as a zone",
         streamed(QDateTime(QDate(2024, 5, 6), QTime(7, 8), QTimeZone(-3661)), Format::Qt56), nullptr},
        {"a zone of the system's fixed offsets", zoned("UTC+05:45"), nullptr},
        {"a fixed offset as a zone with a path", offsetZone("UTC+01/../../../../../dev/ptmx"),
         "time zone the system does not know"},
        {"UTC as a zone", streamed(QDateTime(QDate(2024, 5, 6), QTime(7, 8), QTimeZone("UTC")), Format::Qt56),
         nullptr},
        {"a zone that is a terminal", zoned("../../../../../../dev/ptmx"), "time zone the system does not know"},
        {"a zone that is another file", zoned("../../../../../../etc/passwd"), "time zone the system does not know"},
        {"a zone nobody knows", zoned("Europe/Atlantis"), "time zone the system does not know"},
        {"the system's zone, unnamed", zoned(""), "time zone the system does not know"},
        {"a null zone name", dateTimeUpToKind(Qt::TimeZone) + word(0xffffffff), "time zone the system does not know"},
        {"a fixed offset as a zone named as a file", offsetZone("../../../../../../dev/ptmx"),
         "time zone the system does not know"},
        {"a zone name of odd length", dateTimeUpToKind(Qt::TimeZone) + word(3) + "abc", "runs past its end"},
        {"a kind Qt never writes", dateTimeUpToKind(4), "kind Qt never writes"},
        {"a kind of -1", dateTimeUpToKind(0xff), "kind Qt never writes"},
    };
    const QByteArray listOfTwo = streamed(QVariantList{1, 2}, Format::Qt56).left(9);
    // Lists nested to the bound, as the second entry of a list, and one more.
    QVariant within = QVariantList();
    for (int level = 2; level < VariantStreamCheck::MaxDepth; ++level)
        within = QVariantList{within};
    const QByteArray followedWithin = streamed(within, Format::Qt56);
    const QByteArray followedPast = streamed(QVariantList{within}, Format::Qt56);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString alone = VariantStreamCheck::refusal(c.dateTime, Format::Qt56);
        const QString before = VariantStreamCheck::refusal(listOfTwo + c.dateTime + followedWithin, Format::Qt56);
        const QString beforeDeep = VariantStreamCheck::refusal(listOfTwo + c.dateTime + followedPast, Format::Qt56);
        if (c.refusal) {
            EXPECT_TRUE(alone.contains(c.refusal)) << qPrintable(alone);
            EXPECT_TRUE(before.contains(c.refusal)) << qPrintable(before);
        } else {
            EXPECT_TRUE(alone.isEmpty()) << qPrintable(alone);
            EXPECT_TRUE(before.isEmpty()) << qPrintable(before);
            EXPECT_TRUE(beforeDeep.contains("deeper than")) << qPrintable(beforeDeep);
        }
    }

    // After an offset of 12 s Qt reads a list 40000 deep (and overruns its
    // stack), where a walk that skips the offset reads a byte array of
    // 256 KiB: the value is refused.
    QByteArray hidden = listOfTwo + dateTimeUpToKind(Qt::OffsetFromUTC) + word(12) + word(1024) + char(0)
                        + word(13) + QByteArray("QVariantList", 13) + word(1);
    const QByteArray level = listOfTwo.left(5) + word(1);
    hidden += level.repeated(40000) + listOfTwo.left(5) + word(0);
    EXPECT_FALSE(VariantStreamCheck::refusal(hidden, Format::Qt56).isEmpty());
}

// The one picture the program stores is the panorama, a whole value of 32-bit
// pixels at most twice each side of the default (2048 x 512); Qt's writer
// gives it a header, its pixel size, its data and an end. Anything else that
// claims to be a picture is refused before Qt's reader allocates it.
TEST(VariantStreamCheck, PicturesAreTakenOnlyAsThePanoramaInTheFormTheProgramWrites)
{
    QImage rgb(64, 16, QImage::Format_RGB32);
    rgb.fill(Qt::darkCyan);
    const QByteArray program = panorama();
    const quint32 maxWidth = StoredImageCheck::MaxWidth;
    const quint32 maxHeight = StoredImageCheck::MaxHeight;
    const struct
    {
        const char* name;
        QByteArray bytes;
        Place place;
        Format format;
        const char* refusal;
    } cases[] = {
        {"the panorama", program, Place::Panorama, Format::Qt4, nullptr},
        {"without alpha", streamed(rgb, Format::Qt4), Place::Panorama, Format::Qt4, nullptr},
        {"a null picture", streamed(QImage(), Format::Qt4), Place::Panorama, Format::Qt4, nullptr},
        {"at the bound", withWord(withWord(program, Header, maxWidth), Header + 4, maxHeight), Place::Panorama,
         Format::Qt4, nullptr},
        {"anywhere else", program, Place::Other, Format::Qt4, "where the program stores none"},
        {"a null one anywhere else", streamed(QImage(), Format::Qt4), Place::Other, Format::Qt4,
         "where the program stores none"},
        {"in a list", streamed(QVariantList{QImage(8, 8, QImage::Format_ARGB32)}, Format::Qt4), Place::Panorama,
         Format::Qt4, "where the program stores none"},
        {"in the later format", streamed(QImage(8, 8, QImage::Format_ARGB32), Format::Qt56), Place::Panorama,
         Format::Qt56, "where the program stores none"},
        {"a pixel wider", withWord(program, Header, maxWidth + 1), Place::Panorama, Format::Qt4, "more than"},
        {"a pixel higher", withWord(program, Header + 4, maxHeight + 1), Place::Panorama, Format::Qt4, "more than"},
        {"11000 x 11000", withWord(withWord(program, Header, 11000), Header + 4, 11000), Place::Panorama, Format::Qt4,
         "more than"},
        {"no pixels", withWord(program, Header, 0), Place::Panorama, Format::Qt4, "more than"},
        {"16-bit", withByte(program, Header + 8, 16), Place::Panorama, Format::Qt4, "form the program never"},
        {"with a palette", withByte(program, Header + 9, 3), Place::Panorama, Format::Qt4, "form the program never"},
        {"interlaced", withByte(program, Header + 12, 1), Place::Panorama, Format::Qt4, "form the program never"},
        {"a compressed text", withChunk(program, "zTXt", QByteArray("Comment\0\0", 9) + qCompress("x").mid(4)),
         Place::Panorama, Format::Qt4, "never writes (zTXt)"},
        {"a colour profile", withChunk(program, "iCCP", QByteArray("p\0\0", 3)), Place::Panorama, Format::Qt4,
         "never writes (iCCP)"},
        {"a text", withChunk(program, "tEXt", "a\0b"), Place::Panorama, Format::Qt4, "never writes (tEXt)"},
        {"no end", program.left(program.indexOf("IEND") - 4), Place::Panorama, Format::Qt4, "cut short"},
        {"a chunk longer than the value", withWord(program, program.indexOf("IDAT") - 4, 0x7fffffff),
         Place::Panorama, Format::Qt4, "cut short"},
        {"no PNG", withByte(program, Png + 1, 'Q'), Place::Panorama, Format::Qt4, "no PNG"},
        {"a pixmap", word(65) + program.mid(4), Place::Panorama, Format::Qt4, "never stores (65)"},
        {"a bitmap", word(73) + program.mid(4), Place::Panorama, Format::Qt4, "never stores (73)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = VariantStreamCheck::refusal(c.bytes, c.format, c.place);
        if (c.refusal)
            EXPECT_TRUE(reason.contains(c.refusal)) << qPrintable(reason);
        else
            EXPECT_TRUE(reason.isEmpty()) << qPrintable(reason);
    }
}

// The panorama's place in the text: the key "panorama" of the group named as
// its file, once, as one value. Qt decodes every line of a file, each copy
// of a key and each value of a list.
TEST(VariantStreamCheck, APictureIsTakenOnlyOnThePanoramasLineOfItsFile)
{
    QByteArray picture = "@Variant(";
    for (const char c : panorama())
        picture += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    picture += ')';
    const QString file = "/settings/core/global/site/PtzPanorama_ovra_001_3.ini";
    const struct
    {
        const char* name;
        QString file;
        QByteArray text;
        // The lines refused, by their keys.
        QStringList refused;
    } cases[] = {
        {"its place", file, "[PtzPanorama_ovra_001_3]\npanorama=" + picture + "\n", {}},
        {"with escapes in the group's name", "/s/PtzPanorama_cam 1_0.ini",
         "[PtzPanorama_cam%201_0]\npanorama=" + picture + "\n", {}},
        {"written twice", file,
         "[PtzPanorama_ovra_001_3]\npanorama=" + picture + "\n[PtzPanorama_ovra_001_3]\npanorama=" + picture + "\n",
         {"panorama"}},
        {"a list of two", file, "[PtzPanorama_ovra_001_3]\npanorama=" + picture + ", " + picture + "\n", {"panorama"}},
        {"another key", file, "[PtzPanorama_ovra_001_3]\nother=" + picture + "\n", {"other"}},
        {"another group", file, "[PtzPanorama_ovra_001_4]\npanorama=" + picture + "\n", {"panorama"}},
        {"another file", "/settings/core/global/site/Other.ini", "[Other]\npanorama=" + picture + "\n", {"panorama"}},
        {"no file named", QString(), "[PtzPanorama_ovra_001_3]\npanorama=" + picture + "\n", {"panorama"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList refused;
        for (const IniValueScan::Refusal& refusal : IniValueScan::refusals(c.text, c.file))
            refused << refusal.key;
        EXPECT_EQ(c.refused.join(',').toStdString(), refused.join(',').toStdString());
    }
}
