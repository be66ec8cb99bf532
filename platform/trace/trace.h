// SPDX-License-Identifier: MIT
// trace.h: a text record of what a window procedure receives and calls.
//
// One line per event: "msg NAME MP1 MP2" when the client's window procedure
// is entered, "ret R" when it returns, and one line for each interface call
// made while a window procedure runs (WinSendMsg, WinPostMsg,
// WinDefWindowProc, WinStartTimer, WinBeginPaint, WinEndPaint, WinFillRect
// and the Gpi calls), with the arguments as passed; "WinTerminate R" last.
// A call is recorded when it is made, before what it causes. Recording is
// off until a sink is set, and then costs one test of a flag per call.
#pragma once

#include <cstdio>

#include "platform/pm.h"

namespace platform {

// Records to the stream from now on; nullptr stops. The stream is not owned.
void setTraceSink(std::FILE* sink);
bool traceEnabled();
// "WM_TIMER", "WM_USER+1", "0x0123" ...: the trace name of a message identifier.
void formatMessageName(ULONG msg, char* out, size_t size);

}  // namespace platform
