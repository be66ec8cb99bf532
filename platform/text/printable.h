// SPDX-License-Identifier: MIT
// printable.h: text from outside (the user, the environment, a library),
// made fit for a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with each control character written as an escape (\n, \t, \r or
// \xNN), so that a message that quotes it stays on one line. Other bytes,
// UTF-8 among them, are kept.
std::string printable(std::string_view text);

}  // namespace platform
