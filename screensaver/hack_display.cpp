// SPDX-License-Identifier: MIT
// The hacks' display for a window they were given: the X11 display.
#include "screensaver/hack_display.h"

#include "platform/display/x11/x11_display.h"

namespace VARIANT_NS {

std::unique_ptr<platform::Display> givenWindowDisplay(HackWindow target, uint32_t window) {
    using platform::x11::ShownWindow;
    const ShownWindow shown{
        target == HackWindow::Root ? ShownWindow::Kind::Root : ShownWindow::Kind::ById, window};
    return std::make_unique<platform::x11::X11Display>(platform::x11::PresentPath::Automatic,
                                                       shown);
}

}  // namespace VARIANT_NS
