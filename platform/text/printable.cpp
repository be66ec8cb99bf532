// SPDX-License-Identifier: MIT
// Escaping control characters in messages.
#include "platform/text/printable.h"

namespace platform {

// Walks the text byte by byte as unsigned values, so UTF-8 bytes from 0x80 up compare above 0x20
// and pass through unescaped.
std::string printable(std::string_view text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            // High half first, always two digits: byte 0x1b comes out as \x1b.
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xf];
        }
    }
    return out;
}

}  // namespace platform
