// SPDX-License-Identifier: MIT
// The identity a program hands the core: its names, and the window icon that the
// build rendered from its scalable icon, in the layout of _NET_WM_ICON.
#include "platform/display/app_identity.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct IconImage {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint32_t* pels = nullptr;  // 0xAARRGGBB, top row first
    uint32_t at(uint32_t x, uint32_t row) const { return pels[row * width + x]; }
};

// The images of the icon, in order; fails the test when the words do not
// split exactly into width, height and width x height pels.
std::vector<IconImage> iconImages(const platform::AppIdentity& identity) {
    std::vector<IconImage> images;
    size_t pos = 0;
    while (pos < identity.iconLength) {
        if (identity.iconLength - pos < 2) {
            ADD_FAILURE() << "a size without its pels at word " << pos;
            return {};
        }
        IconImage image{identity.icon[pos], identity.icon[pos + 1], identity.icon + pos + 2};
        size_t count = static_cast<size_t>(image.width) * image.height;
        if (image.width == 0 || image.height == 0 || identity.iconLength - pos - 2 < count) {
            ADD_FAILURE() << "a " << image.width << " x " << image.height << " image at word "
                          << pos << " does not fit";
            return {};
        }
        images.push_back(image);
        pos += 2 + count;
    }
    return images;
}

// The picture as 0xAARRGGBB words, top row first, through libpng.
bool readArgbPng(const char* path, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    width = image.width;
    height = image.height;
    pels.assign(static_cast<size_t>(width) * height, 0);
    bool ok = png_image_finish_read(&image, nullptr, pels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

TEST(AppIdentity, NamesTheProgramAndItsApplicationId) {
    EXPECT_STREQ(platform::programIdentity().programName, EXPECTED_PROGRAM);
    EXPECT_STREQ(platform::programIdentity().appId, EXPECTED_APP_ID);
}

TEST(AppIdentity, WindowIconHoldsEachSizeWithTransparentCornersAndOpaqueMiddle) {
    std::vector<IconImage> images = iconImages(platform::programIdentity());
    ASSERT_EQ(images.size(), 3u);
    const uint32_t sizes[] = {16, 32, 48};
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        SCOPED_TRACE("size " + std::to_string(sizes[i]));
        EXPECT_EQ(image.width, sizes[i]);
        EXPECT_EQ(image.height, sizes[i]);
        // A rounded black square: clear in the corners, opaque inside.
        for (uint32_t x : {0u, image.width - 1})
            for (uint32_t row : {0u, image.height - 1}) EXPECT_LT(image.at(x, row) >> 24, 0x40u);
        EXPECT_EQ(image.at(image.width / 2, image.height / 2) >> 24, 0xFFu);
    }
}

// The 48-pel window icon is the same rendering as the installed 48 x 48
// icon: same pels, same order of rows and of channels.
TEST(AppIdentity, WindowIconIsTheInstalledIconPelForPel) {
    std::vector<IconImage> images = iconImages(platform::programIdentity());
    ASSERT_EQ(images.size(), 3u);
    const IconImage& icon = images[2];
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pels;
    ASSERT_TRUE(readArgbPng(INSTALLED_ICON_48, width, height, pels)) << INSTALLED_ICON_48;
    ASSERT_EQ(width, icon.width);
    ASSERT_EQ(height, icon.height);
    size_t differing = 0;
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t x = 0; x < width; ++x)
            if (icon.at(x, row) != pels[row * width + x]) ++differing;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
