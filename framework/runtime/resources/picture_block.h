// The stored form of a picture in a resource file.
#pragma once

#include "framework/runtime/stored.h"

/// The start of a 'pict' block. The colour table follows, then the rows, bottom row first.
struct PictureHeader {
    UInt32 reserve1;
    Int32 width;
    Int32 height;
    Int32 row_bytes;
    UInt16 planes;
    UInt16 reserve2;
    UInt16 bit_count;
    UInt16 reserve3;
    UInt32 image_size;
    std::array<std::uint8_t, 12> reserve4{};
    Int32 x_pixels_per_metre;
    Int32 y_pixels_per_metre;
    UInt32 color_count;
    UInt32 colors_important;
    std::array<std::uint8_t, 32> reserve5{};
    UInt32 image_size_again;
};

static_assert(sizeof(PictureHeader) == 92);
