// SPDX-License-Identifier: MIT
// Escaping what a terminal would act on, and the escape character itself.
#include "platform/text/printable.h"

#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

// The length of the well-formed UTF-8 character at text[i] (2 to 4 bytes:
// no overlong form, no surrogate, nothing past U+10FFFF), with its code
// point; 0 when the bytes there are not one.
size_t utf8Length(std::string_view text, size_t i, uint32_t& code) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    uint32_t min;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, min = 0x80, code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, min = 0x800, code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3f);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

void escapeByte(std::string& out, unsigned char c) {
    static const char HEX[] = "0123456789abcdef";
    out += "\\x";
    out += HEX[c >> 4];
    out += HEX[c & 0xf];
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
            ++i;
            continue;
        }
        uint32_t code = 0;
        size_t length = c >= 0x80 ? utf8Length(text, i, code) : 0;
        if (length == 0) {
            escapeByte(out, c);  // a control character, or no UTF-8
            ++i;
            continue;
        }
        // The C1 controls (U+0080 to U+009F) a terminal acts on as it does
        // on the C0 ones: written byte by byte.
        for (size_t k = 0; k < length; ++k) {
            if (code <= 0x9f) {
                escapeByte(out, static_cast<unsigned char>(text[i + k]));
            } else {
                out += text[i + k];
            }
        }
        i += length;
    }
    return out;
}

}  // namespace platform
