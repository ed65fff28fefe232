#pragma once

#include <QByteArray>
#include <QString>

// Walks the bytes of one value that QSettings keeps as "@Variant(...)" or
// "@DateTime(...)" the way QDataStream reads them back into a QVariant, byte
// for byte, but with a loop instead of recursion and with every count and
// length checked against the bytes left. It finds what Qt's own reader
// cannot survive before Qt reads it:
// - nesting deeper than MaxDepth: Qt's reader recurses once per level and
//   overruns the stack some ten thousand levels down;
// - a count that the bytes left cannot hold: Qt reserves room for a list's
//   entries before it reads them, and a count of 2^28 ends the program;
// - a date and time in a time zone whose name is none of the system's zones:
//   Qt opens the file of that name below the zone folder, "../" and all, and
//   reads it (a terminal device blocks the reader for good);
// - a picture anywhere but where the program stores one, or larger than the
//   program makes it (StoredImageCheck): the reader allocates it whole;
// - a kind of value the program never stores, whose reader is not walked
//   here (brushes and palettes with a count that is too large crash Qt's
//   reader too).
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

    // Where a value is stored. The program stores one picture: the panorama
    // of a PTZ camera, as the whole value of PanoramaKey in the group
    // "PtzPanorama_<device>_<camera>", which is also the name of its file.
    enum class Place
    {
        Other,
        Panorama
    };
    static constexpr const char* PanoramaKey = "panorama";

    // The deepest nesting taken, counting the stored value itself as the
    // first level. The control and core store no deeper than three levels (a
    // hash of hashes of plain values, a list of hashes).
    static constexpr int MaxDepth = 32;

    // Empty when Qt's reader may take the bytes; else why not, for the log.
    static QString refusal(const QByteArray& bytes, Format format, Place place = Place::Other);

    // True for the section of the file at `filePath` (as QSettings names
    // it) that holds a panorama.
    static bool isPanoramaSection(const QString& filePath, const QString& section);
};
