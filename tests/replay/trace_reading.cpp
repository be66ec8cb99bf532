// SPDX-License-Identifier: MIT
// Reading quorvel-replay traces for the tests.
#include "tests/replay/trace_reading.h"

#include <cstdlib>

#include "platform/graphics/raster.h"
#include "platform/pm.h"

namespace replay_test {

// Finds ranges in a trace by the prefixes of its lines and draws them again. The handler search
// pairs each msg line with its ret by nesting depth, and the pair of indices can serve as the
// range for the prefix search or for drawing. Drawing starts with a fresh colour and position, but
// takes the marker from the caller, who can get it from the lines before the range.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t space = line.find(' ', start);
        // At the last field space is npos, and substr cuts the huge count down to the rest of the
        // line. An empty line gives one empty field, so the first field is there for every line.
        fields.push_back(line.substr(start, space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return fields;
}

size_t matchingRet(const std::vector<std::string>& lines, size_t entry) {
    int depth = 0;
    for (size_t i = entry; i < lines.size(); ++i) {
        if (lines[i].starts_with("msg ")) ++depth;
        // Nested handlers raise the depth: for msg, msg, ret, ret it goes 1, 2, 1, 0, and the
        // fourth line is the match.
        if (lines[i].starts_with("ret ") && --depth == 0) return i;
    }
    return lines.size();
}

std::vector<Handler> handlersOf(const std::vector<std::string>& lines, const std::string& msgLine) {
    std::vector<Handler> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == msgLine) found.push_back(Handler{i, matchingRet(lines, i)});
    }
    return found;
}

std::vector<std::string> linesStarting(const std::vector<std::string>& lines, size_t begin,
                                       size_t end, const std::string& prefix) {
    std::vector<std::string> found;
    for (size_t i = begin; i < end && i < lines.size(); ++i) {
        if (lines[i].starts_with(prefix)) found.push_back(lines[i]);
    }
    return found;
}

size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return linesStarting(lines, 0, lines.size(), prefix).size();
}

int32_t markerBefore(const std::vector<std::string>& lines, size_t end) {
    int32_t marker = MARKSYM_SMALLCIRCLE;
    for (size_t i = 0; i < end && i < lines.size(); ++i) {
        // 13 is the length of "GpiSetMarker " with its space, so the number starts there.
        if (lines[i].starts_with("GpiSetMarker ")) marker = std::atoi(lines[i].c_str() + 13);
    }
    return marker;
}

void drawAgain(const std::vector<std::string>& lines, size_t begin, size_t end,
               platform::Framebuffer& fb, int32_t& marker) {
    using namespace platform::raster;
    platform::Colour colour;
    POINTL position{0, 0};
    auto number = [](const std::string& s) { return static_cast<LONG>(std::atol(s.c_str())); };
    for (size_t i = begin; i < end && i < lines.size(); ++i) {
        std::vector<std::string> f = fieldsOf(lines[i]);
        const std::string& call = f[0];
        // Lines of other calls, and msg and ret lines, fall through the chain and draw nothing.
        if (call == "GpiSetColor") {
            colourOf(number(f[1]), colour);
        } else if (call == "GpiMove") {
            position = {number(f[1]), number(f[2])};
        } else if (call == "GpiLine") {
            POINTL to{number(f[1]), number(f[2])};
            drawLine(fb, position, to, colour);
            // The end of a line is the start of the next, so a run of GpiLine calls joins up
            // without a GpiMove.
            position = to;
        } else if (call == "GpiSetMarker") {
            marker = number(f[1]);
        } else if (call == "GpiMarker") {
            drawMarker(fb, POINTL{number(f[1]), number(f[2])}, marker, colour);
        } else if (call == "GpiCharStringAt") {
            LONG count = number(f[3]);
            // The text may hold spaces, which fieldsOf splits at, so it is taken as the last count
            // characters of the line: for "a b" the count is 3. The count must not exceed the
            // line's length.
            std::string text = lines[i].substr(lines[i].size() - static_cast<size_t>(count));
            drawString(fb, POINTL{number(f[1]), number(f[2])}, text.c_str(), count, colour);
        } else if (call == "GpiSetPel") {
            setPel(fb, POINTL{number(f[1]), number(f[2])}, colour);
        } else if (call == "WinFillRect") {
            // A colour of its own, so that the fill leaves the current colour as it was for the
            // figures after it.
            platform::Colour fill;
            colourOf(number(f[5]), fill);
            fillRect(fb, RECTL{number(f[1]), number(f[2]), number(f[3]), number(f[4])}, fill);
        }
    }
}

}  // namespace replay_test
