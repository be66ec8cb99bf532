// SPDX-License-Identifier: MIT
// png_writer.h: one picture of the client area as a PNG file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/graphics/framebuffer.h"

namespace replay {

// Writes the framebuffer as an 8-bit RGB PNG, its top row first, to the
// stream (which stays owned by the caller). False with a reason when the
// framebuffer has no pels or writing fails.
bool writePng(std::FILE* out, const platform::Framebuffer& fb, std::string& error);

}  // namespace replay
