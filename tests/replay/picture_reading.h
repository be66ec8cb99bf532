// SPDX-License-Identifier: MIT
// picture_reading.h: reading back the GIF and PNG files that the replay
// writes, with giflib and libpng, for the tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pictures {

// An RGB picture, top row first, one 0x00RRGGBB word per pel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pels;
    uint32_t at(int x, int row) const { return pels[static_cast<size_t>(row) * width + x]; }
};

struct GifImage {
    int left, top, width, height;
    int delayCs;
    Picture canvas;  // the whole picture once this image is shown
};

struct Gif {
    int width = 0;
    int height = 0;
    bool loops = false;  // carries the loop-for-ever extension
    std::vector<GifImage> images;
};

// False with why when the stream does not hold a valid GIF.
bool readGif(std::FILE* in, Gif& gif, std::string& error);
bool readGifFile(const std::string& path, Gif& gif, std::string& error);
bool readPng(std::FILE* in, Picture& picture, std::string& error);
bool readPngFile(const std::string& path, Picture& picture, std::string& error);

}  // namespace pictures
