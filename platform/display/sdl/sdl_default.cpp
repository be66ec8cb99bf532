// The programs' default display: a real window through SDL2.
#include "platform/display/display.h"
#include "platform/display/sdl/sdl_display.h"

namespace platform {

std::unique_ptr<Display> createDefaultDisplay() {
    return std::make_unique<sdl::SdlDisplay>();
}

}  // namespace platform
