#pragma once

#include <QByteArray>
#include <QString>

// Walks the PNG picture that Qt's image reader decodes from a stored value,
// without decoding it, and admits only the form Qt's own writer gives the
// pictures the program stores: a header of 8-bit RGB or RGBA, not
// interlaced, no larger than the bound, then physical pixel size, image data
// and the end. Every other chunk is refused: compressed texts and colour
// profiles are inflated by the reader before the picture, each up to
// megabytes, and the program never writes them.
class StoredImageCheck
{
public:
    // The largest picture taken: twice each side of the default panorama
    // (2048 x 512), 16 MiB as 32-bit pixels once decoded. The reader
    // allocates the whole picture from the header before it reads a row.
    static constexpr quint32 MaxWidth = 4096;
    static constexpr quint32 MaxHeight = 1024;

    // Empty when Qt's reader may take the PNG that starts at `from` in
    // `bytes`; else why not, for the log. Bytes after its end chunk are
    // never read.
    static QString refusal(const QByteArray& bytes, qint64 from);
};
