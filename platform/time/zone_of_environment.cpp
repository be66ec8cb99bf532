// SPDX-License-Identifier: MIT
// The local zone on a POSIX system: TZ.
#include <cstdlib>

#include "platform/time/time_zone.h"

namespace platform {

TimeZone timeZoneFromEnvironment() {
    TimeZone zone = defaultTimeZone();
    // A leading ':' is the implementation-defined form: we define it as the
    // default zone, which is also what parseTimeZone's refusal gives.
    parseTimeZone(std::getenv("TZ"), zone);
    return zone;
}

}  // namespace platform
