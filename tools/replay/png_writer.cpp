// SPDX-License-Identifier: MIT
// Writing a PNG through libpng.
#include "tools/replay/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace replay {

namespace {

// libpng reports errors by longjmp; the message goes nowhere else but the
// one the caller is given. The only ones a valid picture can meet are a
// failed write and memory that ran out.
void onPngError(png_structp png, png_const_charp message) {
    auto* outOfMemory = static_cast<volatile bool*>(png_get_error_ptr(png));
    if (message != nullptr && std::strstr(message, "memory") != nullptr) *outOfMemory = true;
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(std::FILE* out, const platform::Framebuffer& fb, std::string& error) {
    if (fb.width <= 0 || fb.height <= 0) {
        error = "the client has no pels to show";
        return false;
    }
    // Built before setjmp so that a longjmp leaves nothing half-made.
    std::vector<png_byte> row(static_cast<size_t>(fb.width) * 3);

    // Set by the error handler, after the setjmp below.
    volatile bool outOfMemory = false;
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, const_cast<bool*>(&outOfMemory), onPngError, onPngWarning);
    if (png == nullptr) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = outOfMemory ? "out of memory" : "cannot write the PNG";
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Row y of the framebuffer is client row y, upward; a PNG starts at the top.
    for (LONG y = fb.height - 1; y >= 0; --y) {
        for (LONG x = 0; x < fb.width; ++x) {
            const uint32_t rgb = fb.rgbAt(x, y);
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(rgb >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(out) != 0 || std::ferror(out)) {
        error = "cannot write the PNG";
        return false;
    }
    return true;
}

}  // namespace replay
