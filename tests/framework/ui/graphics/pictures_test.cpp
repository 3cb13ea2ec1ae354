/*
 * Turns bitmap files and images into pictures and DIB records, draws them on a small sheet and
 * compares the pixels, written as one letter for each dot. The same two by two sample, red and
 * green above blue and black, runs through most of the drawing tests, so a swapped row or colour
 * shows at once. Damaged data is made by changing one header field or by cutting the sample short.
 * The palette tests at the end need no sheet and compare colours directly.
 */
#include "framework/runtime/app_resources.h"
#include "framework/runtime/files/file_spec.h"
#include "framework/ui/graphics/dib.h"
#include "framework/ui/graphics/pictures.h"
#include "framework/ui/graphics/toolbox.h"
#include "tests/driver/driver.h"
#include "tests/framework/ui/graphics/sheet.h"

namespace {

using testing::ElementsAre;
using Pictures = Sheet;

constexpr std::size_t file_header_size = 14;

// Reads the header of the good sample, lets the function change it and writes it back over the old
// one, just behind the file header. The pixel data stays as it was, so what is refused is refused
// for the changed field alone.
ByteVector changed_bmp(void (*change)(DIBHeader&)) {
    ByteVector file = small_bmp();
    DIBHeader header = GXReadBMPHeader(file).value().header;
    change(header);
    std::ranges::copy(bytes_of(header), file.begin() + file_header_size);
    return file;
}

ByteVector black_picture(Size size) {
    return GXPictureFromBitmap(Image(size, std::vector<Color>(size.width * size.height)));
}

TEST_F(Pictures, AFileBecomesABlockThatIsDrawnUpright) {
    write_file(sandbox_path("logo.bmp"), text_of(small_bmp()));
    ByteVector picture;
    EXPECT_EQ(GXPictureFromBMPFile(spec_from_native_path(sandbox_path("none.bmp").string()), picture), ER_NOT_FOUND);
    // The result is the size of the block. Two pixels of 24 bits take 6 bytes, rounded up to 8 for
    // a row, so two rows add 16 to the 92 before them.
    ASSERT_EQ(GXPictureFromBMPFile(spec_from_native_path(sandbox_path("logo.bmp").string()), picture), 92 + 16);
    for (const auto& [offset, value] : {std::pair{4, 2}, {8, 2}, {12, 8}, {16, 1}, {20, 24}, {24, 16}, {88, 16}})
        EXPECT_EQ(picture[offset], value) << offset;

    EXPECT_OK(GXDrawPicture(picture, {0, 0, 9, 9}));
    EXPECT_OK(GXDrawPicture(GXPictureFromBitmap(bitmap_from_picture(picture).value()), {3, 0, 9, 9}));
    // The rectangle is one dot wide, so only the left column, red over blue, appears: the picture
    // is cut and not squeezed.
    EXPECT_OK(GXDrawPictureByCopy(picture, {6, 0, 7, 9}, Rect{0, 0, 2, 2}, PictureFlags::None));
    EXPECT_THAT(pixels({0, 0, 8, 3}), ElementsAre("rg.rg.r.", "b#.b#.b.", "........"));
}

TEST_F(Pictures, EveryKindOfUncompressedFileIsRead) {
    const ByteVector whole = small_bmp();
    // A 12-byte header for two by two pixels of 4 bits, followed by colours of three bytes, blue
    // first: black, red, green and blue as numbers 0 to 3.
    ByteVector core{12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0};
    core.resize(12 + 16 * 3);
    // Rows are stored from the bottom up and filled to four bytes: 0x30 is blue and black, 0x12 is
    // red and green.
    core.insert(core.end(), {0x30, 0, 0, 0, 0x12, 0, 0, 0});
    const auto sixteen_bits = [](DIBHeader header, std::initializer_list<std::uint16_t> words) {
        ByteVector file(bytes_of(header).begin(), bytes_of(header).end());
        for (const std::uint16_t word : words)
            std::ranges::copy(bytes_of(word), std::back_inserter(file));
        return file;
    };
    const ByteVector files[] = {
        ByteVector(whole.begin() + file_header_size, whole.end()),
        core,
        sixteen_bits({.width = 2, .height = -2, .bit_count = 16}, {0x7C00, 0x03E0, 0x001F, 0}),
        sixteen_bits({.width = 2, .height = 2, .bit_count = 16, .compression = DIBCompression::BitFields},
                     {0xF800, 0, 0x07E0, 0, 0x001F, 0, 0x001F, 0, 0xF800, 0x07E0}),
    };
    for (const ByteVector& file : files) {
        // Wipes out the picture of the pass before, which would otherwise satisfy the comparison.
        GXEraseRect(wide_rect);
        ByteVector picture;
        ASSERT_OK(picture_from_bmp_data(file, picture)) << &file - files;
        EXPECT_OK(GXDrawPicture(picture, {0, 0, 2, 2}));
        EXPECT_THAT(pixels({0, 0, 2, 2}), ElementsAre("rg", "b#")) << &file - files;
    }
}

TEST_F(Pictures, DamagedOrCompressedDataIsRefused) {
    void (*const damages[])(DIBHeader&) = {
        [](DIBHeader& header) { header.header_size = 108; },
        [](DIBHeader& header) { header.width = 0x7FFFFFFF; },
        [](DIBHeader& header) { header.height = 3; },
        [](DIBHeader& header) { header.height = std::numeric_limits<int>::min(); },
        [](DIBHeader& header) { header.bit_count = 7; },
        [](DIBHeader& header) { header.colors_used = 0x40000001; },
        [](DIBHeader& header) { header.colors_used = 2; },
        [](DIBHeader& header) { header.compression = DIBCompression{1}; },
    };
    DIBRecord record;
    for (const auto& damage : damages)
        EXPECT_EQ(GXDIBFromBMPData(record, changed_bmp(damage)), -8388630) << &damage - damages;

    const ByteVector file = small_bmp();
    // Each length short of the whole is tried, so a cut in the headers is refused just as one in
    // the pixels.
    for (std::size_t length = 0; length < file.size(); ++length)
        EXPECT_EQ(GXDIBFromBMPData(record, ByteView(file).first(length)), ER_BAD_IMAGE) << length;
    const ByteVector picture = black_picture({2, 2});
    for (std::size_t length = 0; length < picture.size(); ++length)
        EXPECT_EQ(GXDrawPicture(ByteView(picture).first(length), wide_rect), ER_BAD_IMAGE) << length;
    // One record served all the refused calls, and none of them left pixels in it.
    EXPECT_TRUE(record.pixels.empty());
}

TEST_F(Pictures, KeepTheirTrueSizeUnlessFitted) {
    // Without a design resolution the picture has its own 100 by 40 dots; with 72 it is 100 * 72 /
    // 96 = 75 by 30. A smaller rectangle cuts it, and Fit stretches it to the rectangle, even out
    // of proportion.
    const struct {
        Rect rect;
        int design_resolution;
        PictureFlags flags;
        Rect drawn;
    } cases[] = {
        {{0, 0, 300, 300}, 0, PictureFlags::None, {0, 0, 100, 40}},
        {{0, 0, 300, 300}, 72, PictureFlags::None, {0, 0, 75, 30}},
        {{10, 10, 50, 20}, 72, PictureFlags::None, {10, 10, 50, 20}},
        {{10, 10, 200, 90}, 72, PictureFlags::Fit, {10, 10, 200, 90}},
    };
    for (const auto& test : cases) {
        GXEraseRect(wide_rect);
        EXPECT_OK(GXDrawPicture(black_picture({100, 40}), test.rect, test.design_resolution, test.flags));
        EXPECT_EQ(inked_area(), test.drawn);
    }

    const auto pdf = Surface::on_pdf(sandbox_path("page.pdf"), {595, 842}, 600);
    Rect printed;
    pdf->on_change([&](const Rect& area) { printed = area; });
    Port page(*pdf);
    const PortScope on_page(page);
    EXPECT_OK(GXDrawPicture(black_picture({100, 40}), {0, 0, 10, 10}, 72));
    // On the page its 600 dots per inch count: 100 * 600 / 96 = 625 and 40 * 600 / 96 = 250. The
    // area reported is the true size, although the rectangle is 10 by 10.
    EXPECT_EQ(printed, (Rect{0, 0, 625, 250}));
}

TEST_F(Pictures, ARecordHasItsRowsAndNoMore) {
    DIBRecord record;
    ASSERT_OK(GXDIBFromBMPData(record, small_bmp()));
    EXPECT_EQ(GXDIBRow(record, 1).size(), 8u);
    EXPECT_TRUE(GXDIBRow(record, 2).empty());
    EXPECT_EQ(GXMakeDIBPalette(record), ER_ALREADY_MADE);
    // Turns the rows upside down in the record itself, so both calls below show blue and black on
    // top.
    GXFlipDIB(record);
    GXDrawDIB(nullptr, DIBArea::OfSource, record);
    GXCopyDIB({3, 0, 4, 9}, &record);
    EXPECT_THAT(pixels({0, 0, 5, 2}), ElementsAre("b#.b.", "rg.r."));
}

TEST_F(Pictures, APictureButtonShowsItsPressedFaceAndGreysOut) {
    register_app_resource(40, BitmapResource{small_bmp()});
    // The number after 40 is the pressed face of a changing bitmap: one blue dot, with background
    // beside it. The icon numbered 40 draws nothing, since only bitmaps are registered.
    register_app_resource(41, BitmapResource{Image({1, 1}, std::array{blue}).to_png()});
    GXInitToolbox(ToolboxParts::CustomProcs);
    const CustomDrawProc draw = GXGetCustomProc(picture_button_slot);
    draw({{0, 0, 2, 1}, ButtonPicture::ChangingBitmap, 40, 40});
    draw({{2, 0, 4, 1}, ButtonPicture::ChangingBitmap, 40, 40, true});
    draw({{4, 0, 6, 1}, ButtonPicture::FixedBitmap, 41, 40, true, false});
    draw({{6, 0, 8, 1}, ButtonPicture::Icon, 40, 40});
    EXPECT_THAT(pixels({0, 0, 8, 1}), ElementsAre("rgb.++.."));
    EXPECT_EQ(GXSetCustomProc(32, draw), ER_RANGE);
}

TEST(Palettes, TheStandardOnes) {
    const Palette cube = GXNewStdPalette(StdPalette::Colors256).value();
    ASSERT_EQ(cube.size(), 256u);
    EXPECT_EQ(cube[214], (Color{0, 0, 51}));
    EXPECT_EQ(cube[225], (Color{0, 238, 0}));
    EXPECT_EQ(GXHalftonePalette()[255], (Color{224, 224, 192}));
    EXPECT_FALSE(GXNewStdPalette(StdPalette{35}));

    Palette greys = GXNewStdPalette(StdPalette::Greys4).value();
    // Entries are numbered from 1, so 4 is the last. Of 16-bit components the high byte counts:
    // 0xFF00 gives 255 and 0x00FF gives 0, which makes red.
    EXPECT_EQ(GXSetPaletteEntry(greys, 4, 0xFF00, 0, 0x00FF, ComponentBits::Sixteen), 4);
    EXPECT_EQ(GXSetPaletteEntry(greys, 5, 0, 0, 0, ComponentBits::Eight), ER_RANGE);
    EXPECT_THAT(greys, ElementsAre(white_color, Color{170, 170, 170}, Color{85, 85, 85}, red));
}

TEST(Palettes, TrueColourGivesItsMostFrequentColours) {
    // Colours are counted after dropping low bits, three from red and blue and two from green.
    // {15, 15, 15} and {9, 13, 8} both become {8, 12, 8}, which with two hits comes before red
    // with one.
    const Palette palette = most_frequent_colors(std::array{red, Color{15, 15, 15}, Color{9, 13, 8}});
    EXPECT_EQ(palette[0], (Color{8, 12, 8}));
    EXPECT_EQ(palette[1], (Color{248, 0, 0}));

    std::vector<Color> large(80'000, white_color);
    large.resize(150'000, red);
    EXPECT_EQ(most_frequent_colors(large)[0], (Color{248, 0, 0}));
}

TEST(Palettes, MasksWithGapsGiveTheHalftonePalette) {
    DIBRecord record;
    ASSERT_OK(GXNewDIB(record, {0, 0, 2, 2}, 32));
    // The mask has two separate groups of bits, so it describes no single run for red.
    record.masks[0] = 0xF00F00;
    Driver driver;
    driver.call([&] { EXPECT_OK(GXMakeDIBPalette(record)); });
    // The call puts up a message, so the palette is compared only after it has been answered.
    driver.answer("OK");
    EXPECT_EQ(record.palette, GXHalftonePalette());
}

} // namespace
