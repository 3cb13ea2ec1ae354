#include "tools/rescomp/data_blocks.h"

#include "framework/runtime/resources/picture_block.h"
#include "framework/runtime/windows_1252.h"
#include "tools/rescomp/dictionary.h"

#include <algorithm>

namespace rescomp {

namespace {

/// The file header of a BMP file and the part of its bitmap header that all versions have.
struct BmpStart {
    std::array<char, 2> signature{};
    UInt32 file_size;
    UInt32 reserved;
    UInt32 pixels_at;
    UInt32 header_size;
    Int32 width;
    Int32 height;
    UInt16 planes;
    UInt16 bit_count;
    UInt32 compression;
    UInt32 image_size;
    Int32 x_pixels_per_metre;
    Int32 y_pixels_per_metre;
    UInt32 color_count;
    UInt32 colors_important;
};

constexpr std::size_t color_size = 4;

} // namespace

ByteVector bmp_picture_block(std::string_view file, const source::Location& where) {
    BmpStart bmp;
    std::ranges::copy(file.substr(0, sizeof bmp), writable_bytes_of(bmp).begin());
    if (!file.starts_with("BM") || bmp.compression != 0 || bmp.width <= 0 || bmp.height <= 0 || bmp.bit_count == 0 ||
        bmp.bit_count > 32)
        source::fail(where, "the picture must be an uncompressed BMP file with its bottom row first");

    const std::size_t row_bytes = (std::size_t{bmp.bit_count} * bmp.width + 31) / 32 * 4;
    const std::size_t image_size = row_bytes * bmp.height;
    const std::uint32_t colors =
        bmp.color_count == 0 && bmp.bit_count <= 8 ? 1u << bmp.bit_count : bmp.color_count.get();
    const std::size_t colors_at = offsetof(BmpStart, header_size) + bmp.header_size;
    if (colors_at + colors * color_size > file.size() || image_size > file.size() ||
        bmp.pixels_at + image_size > file.size())
        source::fail(where, "the picture is cut short");

    ByteVector block;
    append(block, PictureHeader{.width = bmp.width,
                                .height = bmp.height,
                                .row_bytes = static_cast<std::int32_t>(row_bytes),
                                .planes = bmp.planes,
                                .bit_count = bmp.bit_count,
                                .image_size = static_cast<std::uint32_t>(image_size),
                                .x_pixels_per_metre = bmp.x_pixels_per_metre,
                                .y_pixels_per_metre = bmp.y_pixels_per_metre,
                                .color_count = colors,
                                .colors_important = bmp.colors_important,
                                .image_size_again = static_cast<std::uint32_t>(image_size)});
    append_text(block, file.substr(colors_at, colors * color_size));
    append_text(block, file.substr(bmp.pixels_at, image_size));
    return block;
}

namespace {

ResourceId read_id(source::LineReader& line) {
    const std::optional<int> number = line.optional_number({.min = 0});
    return number ? ResourceId(*number) : ResourceId(line.code("a number or a code"));
}

std::string read_named_file(source::LineReader& line, const Compilation& compilation) {
    const std::string name = line.text("the file's name");
    line.finish();
    return compilation.read_data_file(to_utf8(name), line.where());
}

void read_explanation(source::LineReader& line, Dictionary& dictionary) {
    const FourCharCode tag = line.code("the error's tag, or none");
    const int number = line.optional_number().value_or(0);
    const std::string text = line.text("the explanation");
    line.finish();

    ByteVector bytes;
    append(bytes, UInt32(static_cast<std::uint32_t>(text.size())));
    append_text(bytes, text + '\0');
    dictionary.add(tag, number, std::move(bytes), line.where());
}

} // namespace

void DataBlocks::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    if (line.accept("explanation")) {
        read_explanation(line, compilation.dictionary());
    } else if (line.accept("pict")) {
        const ResourceId id = read_id(line);
        const std::string file = read_named_file(line, compilation);
        compilation.dictionary().add_node("pict"_cc, id, bmp_picture_block(file, node.where), node.where);
    } else {
        line.accept("data");
        const FourCharCode type = line.code("the resource's type");
        const ResourceId id = read_id(line);
        const std::string file = read_named_file(line, compilation);
        compilation.dictionary().add(type, id, {file.begin(), file.end()}, node.where);
    }
}

} // namespace rescomp
