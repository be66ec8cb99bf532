// SPDX-License-Identifier: MIT
// The desktop identity of test programs that link a real display.
#include "platform/display/app_identity.h"

namespace platform {

const AppIdentity& appIdentity() {
    static const AppIdentity identity{"quorvel-test", "io.github.quorvel.Test", nullptr, 0};
    return identity;
}

}  // namespace platform
