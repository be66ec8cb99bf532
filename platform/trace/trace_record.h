// SPDX-License-Identifier: MIT
// trace_record.h: how the core writes the trace lines of trace.h.
//
// The core tests sink before it formats anything, so recording costs one
// test of a pointer per call while it is off. Interface calls are recorded
// only while a window procedure runs (procedureDepth > 0); entries into and
// returns from window procedures, and WinTerminate, are always recorded.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/pm.h"

namespace platform::tracing {

extern std::FILE* sink;
extern int32_t procedureDepth;

// Is a call made now to be recorded?
inline bool recordingCalls() {
    return sink != nullptr && procedureDepth > 0;
}

// Writes one line: the formatted text and a newline.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "<what> NAME MP1 MP2", for msg, WinSendMsg, WinPostMsg and WinDefWindowProc.
void recordMessage(const char* what, ULONG msg, MPARAM mp1, MPARAM mp2);
// "<what> X Y", or "<what>" alone when the point is missing.
void recordPoint(const char* what, const POINTL* point);
// "GpiCharStringAt X Y N TEXT", the N characters as passed.
void recordCharString(const POINTL* point, LONG count, PCSZ text);

}  // namespace platform::tracing
