// SPDX-License-Identifier: MIT
// probe.h: what a display's probe tells the timer probe.
#pragma once

#include <cstdint>

// The time the first frame was presented (0: now).
void probeNotePresent(int64_t ns);
// Presentations, and the requests and pels they sent.
void probeNoteUploads(int64_t presents, int64_t requests, int64_t pels);
