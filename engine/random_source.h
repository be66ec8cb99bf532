// SPDX-License-Identifier: MIT
// random_source.h: the one random generator of the program.
//
// A linear congruential generator with a 32-bit state and 15-bit results,
// seeded once from the calendar clock when the window is created. Every
// random choice (star speeds and signs, palette colours) is a draw from it,
// so a seed and a sequence of window messages fix the whole animation.
#pragma once

#include "platform/pm.h"
#include "platform/time/time_zone.h"

namespace VARIANT_NS {

// state = seed
void seedRandom(ULONG seed);
// One step of the generator; bits 16 to 30 of the new state, 0 ... 32767.
LONG nextRandom();
// The current calendar time in whole seconds since 1970-01-01 00:00:00 UTC,
// from the local clock and the zone of TZ, which it reads once for itself;
// -1 before 1970. Wraps at 32 bits.
LONG calendarSeconds();
// The conversion that calendarSeconds applies to one clock reading: rounded
// half up to a whole second, then from local time in the zone to seconds
// since 1970 by the zone rules (localToUtc); -1 for a moment before 1970.
LONG secondsFromLocalTime(const DATETIME& local, const platform::TimeZone& zone);

}  // namespace VARIANT_NS
