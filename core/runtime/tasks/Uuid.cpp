/*
 * Converts a Uuid to and from the braced upper-case hex text {8-4-4-4-12}. Parsing accepts
 * optional braces, surrounding whitespace and either case of hex digit. It also checks each
 * group's width before reading any value.
 */
#include "Uuid.h"

#include <QString>
#include <QStringList>

#include <cctype>

QString Uuid::toString() const
{
    // The first two bytes of data4 make the fourth group, and the remaining six make the
    // twelve-digit last group.
    QString text = QString::asprintf("{%08X-%04X-%04X-%02X%02X-", data1, data2, data3, data4[0], data4[1]);
    for (int i = 2; i < 8; ++i)
        text += QString::asprintf("%02X", data4[i]);
    return text + "}";
}

bool Uuid::fromString(const QString& text, Uuid* out)
{
    QString body = text.trimmed();
    // Only a matching pair of braces is stripped. A lone brace stays in a group, whose width or
    // digit check then fails.
    if (body.startsWith('{') && body.endsWith('}'))
        body = body.mid(1, body.size() - 2);
    const QStringList groups = body.split('-');
    static const int kWidths[5] = {8, 4, 4, 4, 12};
    if (groups.size() != 5)
        return false;
    QString digits;
    for (int i = 0; i < 5; ++i) {
        if (groups.at(i).size() != kWidths[i])
            return false;
        digits += groups.at(i);
    }
    // After this check, all 32 characters are ASCII hex digits.
    for (QChar c : digits) {
        if (!isxdigit(c.unicode()) || c.unicode() > 0x7f)
            return false;
    }
    // `out` is written only after every field has parsed, so a failed parse leaves it unchanged.
    bool ok = true;
    Uuid value;
    value.data1 = digits.mid(0, 8).toUInt(&ok, 16);
    if (!ok)
        return false;
    value.data2 = static_cast<uint16_t>(digits.mid(8, 4).toUInt(&ok, 16));
    if (!ok)
        return false;
    value.data3 = static_cast<uint16_t>(digits.mid(12, 4).toUInt(&ok, 16));
    if (!ok)
        return false;
    for (int i = 0; i < 8; ++i) {
        // Byte i comes from digits 16+2i and 17+2i; byte 0, for example, comes from positions 16
        // and 17.
        value.data4[i] = static_cast<uint8_t>(digits.mid(16 + 2 * i, 2).toUInt(&ok, 16));
        if (!ok)
            return false;
    }
    *out = value;
    return true;
}
