/*
 * Converts text between UTF-16 and UTF-8 by hand, one code point per step: each function decodes a
 * code point from its input, checks it, and appends its encoding in the other form to a local
 * string. The output argument is written only once the whole input has passed, so a refused input
 * leaves *out as it was. Both refuse surrogates that are unpaired; toUtf16 also refuses overlong
 * forms, code points above 0x10FFFF and encoded surrogates.
 */
#include "MgmtText.h"

#include <cstdint>

namespace mgmtsim {

bool MgmtText::toUtf8(const std::u16string& text, std::string* out)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            // A high surrogate must be followed by a low one; the pair gives 0x10000 + (high -
            // 0xD800) * 0x400 + (low - 0xDC00), so D83D DE00 gives 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        // The byte count follows the code point: U+00E4 is below 0x800, so it takes two bytes,
        // 0xC0 | 3 = C3 and 0x80 | 0x24 = A4.
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            result += static_cast<char>(0xC0 | code >> 6);
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            result += static_cast<char>(0xE0 | code >> 12);
            result += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | code >> 18);
            result += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            result += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    *out = std::move(result);
    return true;
}

bool MgmtText::toUtf16(const std::string& text, std::u16string* out)
{
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = 0;
        uint32_t code = 0;
        // minimum is the smallest code point that needs this many bytes; C0 AF decodes to 0x2F,
        // below 0x80, so the overlong form is refused.
        uint32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // The bytes left, lead included, must exceed extra, so a lone C3 at the end is refused
        // before any read past the string.
        if (text.size() - i <= size_t(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose top
        // ten bits give D83D and low ten bits DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (code >> 10));
            result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            result += static_cast<char16_t>(code);
        }
        i += size_t(extra) + 1;
    }
    *out = std::move(result);
    return true;
}

} // namespace mgmtsim
