#pragma once

#include <cstdint>
#include <cstring>

class QString;

// A 128-bit interface identifier in the layout of a GUID: data1 to data3 in the
// machine's byte order, data4 as written in the text form. Equal when all 16
// bytes are equal; there is no ordering.
struct Uuid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    bool operator==(const Uuid& other) const { return std::memcmp(this, &other, sizeof(Uuid)) == 0; }
    bool operator!=(const Uuid& other) const { return !(*this == other); }

    // Text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case digits).
    QString toString() const;
    // Parses the text form, braces optional; false (and *out untouched) when malformed.
    static bool fromString(const QString& text, Uuid* out);
};

static_assert(sizeof(Uuid) == 16, "Uuid must keep the 16-byte GUID layout");
