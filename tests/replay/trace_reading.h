// SPDX-License-Identifier: MIT
// trace_reading.h: finding the handlers and the drawing passes in a
// quorvel-replay call trace, and drawing a pass again, for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"

namespace replay_test {

// The fields of one trace line, split at single spaces.
std::vector<std::string> fieldsOf(const std::string& line);

// The index of the "ret" that ends the handler entered at lines[entry] (a
// "msg" line); lines.size() when there is none.
size_t matchingRet(const std::vector<std::string>& lines, size_t entry);

// The handlers of one message, by the text of their "msg" line: for each,
// the index of the msg line and of its ret.
struct Handler {
    size_t entry;
    size_t ret;
};
std::vector<Handler> handlersOf(const std::vector<std::string>& lines, const std::string& msgLine);

// Lines of [begin, end) that start with the prefix.
std::vector<std::string> linesStarting(const std::vector<std::string>& lines, size_t begin,
                                       size_t end, const std::string& prefix);
size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix);

// Draws the figures of the trace lines [begin, end) again onto fb, with the
// platform's rasterizer: GpiSetColor, GpiMove, GpiLine, GpiSetMarker,
// GpiMarker, GpiCharStringAt, GpiSetPel and WinFillRect. marker is the
// marker symbol in effect at begin; it is updated.
void drawAgain(const std::vector<std::string>& lines, size_t begin, size_t end,
               platform::Framebuffer& fb, int32_t& marker);

// The marker symbol last set before line index end (10, the small circle,
// when none was).
int32_t markerBefore(const std::vector<std::string>& lines, size_t end);

}  // namespace replay_test
