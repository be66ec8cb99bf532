// SPDX-License-Identifier: MIT
// The programs' default display in a browser: the page's frame.
#include "platform/display/display.h"
#include "platform/display/web/web_display.h"

namespace platform {

std::unique_ptr<Display> createDefaultDisplay() {
    return std::make_unique<web::WebDisplay>();
}

}  // namespace platform
