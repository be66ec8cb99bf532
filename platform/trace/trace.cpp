// SPDX-License-Identifier: MIT
// The text trace of window procedure entries, returns and interface calls.
#include "platform/trace/trace.h"

#include <cstdarg>

#include "platform/trace/trace_record.h"

namespace platform {

namespace tracing {

// Writes the trace as lines of text to one stream that the whole core shares. The record functions
// use sink without testing it, so a caller must first have found it set; setTraceSink switches it
// and traceEnabled reports it. Messages get their names from formatMessageName, so an identifier
// reads the same on each line that carries one.
std::FILE* sink = nullptr;
int32_t procedureDepth = 0;

void record(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(sink, format, arguments);
    va_end(arguments);
    std::fputc('\n', sink);
}

void recordMessage(const char* what, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Sixteen bytes hold the longest name: WM_BUTTON1DOWN takes 14 characters and WM_USER+61439
    // takes 13, plus the NUL.
    char name[16];
    formatMessageName(msg, name, sizeof name);
    record("%s %s %u %u", what, name, static_cast<unsigned>(mp1), static_cast<unsigned>(mp2));
}

void recordPoint(const char* what, const POINTL* point) {
    if (point == nullptr) {
        record("%s", what);
    } else {
        record("%s %d %d", what, static_cast<int>(point->x), static_cast<int>(point->y));
    }
}

void recordCharString(const POINTL* point, LONG count, PCSZ text) {
    if (point == nullptr) {
        std::fprintf(sink, "GpiCharStringAt");
    } else {
        std::fprintf(sink, "GpiCharStringAt %d %d", static_cast<int>(point->x),
                     static_cast<int>(point->y));
    }
    std::fprintf(sink, " %d ", static_cast<int>(count));
    // Writes exactly count characters without looking for a NUL; the count printed before them
    // tells a reader where text with spaces ends.
    if (text != nullptr && count > 0) std::fwrite(text, 1, static_cast<size_t>(count), sink);
    std::fputc('\n', sink);
}

}  // namespace tracing

void setTraceSink(std::FILE* sink) {
    // The parameter hides the namespace's variable, hence the qualified name.
    tracing::sink = sink;
}

bool traceEnabled() {
    return tracing::sink != nullptr;
}

void formatMessageName(ULONG msg, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const char* name = nullptr;
    switch (msg) {
        case WM_CREATE:
            name = "WM_CREATE";
            break;
        case WM_SIZE:
            name = "WM_SIZE";
            break;
        case WM_PAINT:
            name = "WM_PAINT";
            break;
        case WM_TIMER:
            name = "WM_TIMER";
            break;
        case WM_CLOSE:
            name = "WM_CLOSE";
            break;
        case WM_QUIT:
            name = "WM_QUIT";
            break;
        case WM_BUTTON1DOWN:
            name = "WM_BUTTON1DOWN";
            break;
        case WM_BUTTON2DOWN:
            name = "WM_BUTTON2DOWN";
            break;
        default:
            break;
    }
    if (name != nullptr) {
        std::snprintf(out, size, "%s", name);
    } else if (msg >= WM_USER && msg <= 0xFFFF) {
        // 0x1001 gives WM_USER+1; identifiers above 0xFFFF take the hexadecimal form below.
        std::snprintf(out, size, "WM_USER+%u", static_cast<unsigned>(msg - WM_USER));
    } else {
        // The identifier as passed, high bits included, so a message that only
        // matches on its low 16 bits stays recognisable as such.
        std::snprintf(out, size, "0x%04X", static_cast<unsigned>(msg));
    }
}

}  // namespace platform
