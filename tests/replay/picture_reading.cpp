// SPDX-License-Identifier: MIT
// Reading GIF and PNG files back for the tests.
#include "tests/replay/picture_reading.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>

namespace pictures {

namespace {

// Turns GIF and PNG streams into plain RGB pictures that tests can compare. The readers that take
// a path open the file, hand it to the matching stream reader and close it whatever the outcome;
// the stream readers leave closing to their caller. giflib gets its bytes through the callback
// here, which finds the stream in UserData, while libpng reads the stream itself. The images of a
// GIF are painted one after another onto a single canvas, which is copied after each.
int readFromStream(GifFileType* gif, GifByteType* bytes, int length) {
    auto* in = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(length), in));
}

}  // namespace

bool readGif(std::FILE* in, Gif& gif, std::string& error) {
    int status = 0;
    GifFileType* file = DGifOpen(in, readFromStream, &status);
    if (file == nullptr) {
        error = std::string("not a GIF: ") + GifErrorString(status);
        return false;
    }
    // Reads the whole file into memory, so the images and their extension blocks can be walked by
    // index below.
    if (DGifSlurp(file) != GIF_OK) {
        error = std::string("bad GIF: ") + GifErrorString(file->Error);
        DGifCloseFile(file, &status);
        return false;
    }
    // The caller's value is reset only once the file has been decoded; until then a failure leaves
    // it as it was.
    gif = Gif{};
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    Picture canvas{gif.width, gif.height,
                   std::vector<uint32_t>(static_cast<size_t>(gif.width) * gif.height, 0)};
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The identifier has no terminator, so the length is checked first and exactly 11
            // bytes are compared.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                gif.loops = true;
            }
        }
        // An image need not have a control block. The result of the call is therefore not checked,
        // and the delay is then 0.
        GraphicsControlBlock control{};
        control.DelayTime = 0;
        DGifSavedExtensionToGCB(file, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        // An image's own colours go before those shared by the file.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : file->SColorMap;
        // The copy below indexes the canvas without a check of its own, so an image reaching past
        // the right or lower edge must be refused first.
        if (map == nullptr || d.Left + d.Width > gif.width || d.Top + d.Height > gif.height) {
            error = "image " + std::to_string(i) + " has no colours or lies outside the picture";
            DGifCloseFile(file, &status);
            return false;
        }
        for (int r = 0; r < d.Height; ++r) {
            for (int x = 0; x < d.Width; ++x) {
                GifByteType index = image.RasterBits[static_cast<size_t>(r) * d.Width + x];
                const GifColorType& c = map->Colors[index];
                canvas.pels[static_cast<size_t>(d.Top + r) * gif.width + d.Left + x] =
                    (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
            }
        }
        // The canvas is stored by value, so later images do not change this one. Pels outside an
        // image's box keep what earlier images left there.
        gif.images.push_back(GifImage{d.Left, d.Top, d.Width, d.Height, control.DelayTime, canvas});
    }
    DGifCloseFile(file, &status);
    return true;
}

bool readGifFile(const std::string& path, Gif& gif, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    bool ok = readGif(in, gif, error);
    std::fclose(in);
    return ok;
}

bool readPng(std::FILE* in, Picture& picture, std::string& error) {
    png_image image;
    // libpng wants the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, in)) {
        error = std::string("not a PNG: ") + image.message;
        return false;
    }
    // Set before the size is worked out, because PNG_IMAGE_SIZE depends on the format: three bytes
    // per pel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which the indexing by 3 * i below relies
    // on.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = std::string("bad PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.pels.size(); ++i) {
        // The bytes 0x12, 0x34, 0x56 become 0x00123456.
        picture.pels[i] =
            (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    return true;
}

bool readPngFile(const std::string& path, Picture& picture, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    bool ok = readPng(in, picture, error);
    std::fclose(in);
    return ok;
}

}  // namespace pictures
