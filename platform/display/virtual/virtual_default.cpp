// SPDX-License-Identifier: MIT
// The default display of headless builds: the virtual display.
#include "platform/display/virtual/virtual_display.h"

namespace platform {

std::unique_ptr<Display> createDefaultDisplay() {
    return std::make_unique<VirtualDisplay>();
}

}  // namespace platform
