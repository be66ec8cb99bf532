// SPDX-License-Identifier: MIT
// Any bytes given as a replay script are either read or refused with the
// number of a line the text has and a one-line printable reason; never a
// crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/replay/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<replay::Action> actions;
    replay::ScriptError error;
    int lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;

    if (replay::parseScript(text, actions, error)) {
        for (const replay::Action& action : actions) {
            if (action.line < 1 || action.line > lines) std::abort();
            if (action.kind == replay::Action::Kind::Tick && action.args[0] > replay::MAX_TICKS) {
                std::abort();
            }
        }
    } else {
        if (error.line < 1 || error.line > lines || error.message.empty()) std::abort();
        for (char c : error.message) {
            if (c < 0x20 || c > 0x7e) std::abort();
        }
    }
    return 0;
}
