// SPDX-License-Identifier: MIT
// printable.h: text from outside (the user, the environment, a library),
// made fit for a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with each control character written as an escape (\n, \t, \r or
// \xNN): those below 0x20, 0x7f, and the C1 controls U+0080 to U+009F,
// whose two UTF-8 bytes become \xc2\xNN. A byte that is no part of
// well-formed UTF-8 is written as \xNN too, and a backslash as \\, so that
// every escape reads back as the one text it came from: a real newline
// gives \n, the two characters \ and n give \\n. Other UTF-8 is kept.
std::string printable(std::string_view text);

}  // namespace platform
