#pragma once

#include <QByteArray>
#include <QtGlobal>

// The text QSettings writes into an INI file for a list nested `depth` lists
// deep (the innermost one empty), built by hand: QDataStream's writer
// recurses as deep as its reader, so Qt cannot make the deep ones itself.
inline QByteArray nestedSettingsValue(int depth)
{
    QByteArray bytes;
    auto word = [&bytes](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xff));
    };
    const quint32 listType = 9;
    for (int level = 1; level < depth; ++level) {
        word(listType);
        word(1);
    }
    word(listType);
    word(0);

    // QSettings' escapes: a NUL as \0, other control characters in hex,
    // and after either a hex digit in hex too, so it cannot join them.
    QByteArray text("@Variant(");
    bool escapeDigit = false;
    for (const char c : qAsConst(bytes)) {
        const uchar byte = uchar(c);
        const bool hexDigit = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        if (escapeDigit && hexDigit) {
            text += "\\x" + QByteArray::number(byte, 16);
            continue;
        }
        escapeDigit = false;
        if (byte == 0) {
            text += "\\0";
            escapeDigit = true;
        } else if (byte == '\t') {
            text += "\\t";
        } else if (byte < 0x20 || byte >= 0x7f) {
            text += "\\x" + QByteArray::number(byte, 16);
            escapeDigit = true;
        } else {
            text += char(byte);
        }
    }
    return text + ')';
}
