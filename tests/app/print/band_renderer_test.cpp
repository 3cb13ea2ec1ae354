// Items drawn on a graphic page: texts clipped and numbers shrunk, characters spaced out, pictures from the tree and
// from the application, and the texts of fields, amount pairs and list entries.
#include "app/print/band_renderer.h"
#include "framework/runtime/resources/small_db.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/font_spec.h"
#include "framework/ui/graphics/pictures.h"
#include "tests/app/print/print_support.h"

#include <cstring>

namespace {

constexpr Color red{255, 0, 0};
// Fourteen characters hold "1.234.567,00", which takes twelve.
constexpr std::uint32_t wide_amount =
    FieldFormat(14, FormatFlag::AlignRight | FormatFlag::Separators).with_decimals(2).word();
// The same format in six characters, too few for that amount.
constexpr std::uint32_t narrow_amount =
    FieldFormat(6, FormatFlag::AlignRight | FormatFlag::Separators).with_decimals(2).word();

/// One band filling a page of 300 x 100 points.
class BandRendering : public PrintTest {
protected:
    // Prints the band alone on one page and ends the job, so tests look at the surface afterwards.
    // At the default 72 dots per inch a point is one dot, and the coordinates of a layout are
    // those of the pixels.
    void print(BandBuilder band, int resolution = 72, std::function<void()> fill = {}) {
        LayoutBuilder builder("PAGE"_cc, 1, "Pagina");
        builder.add(std::move(band));
        layout = layout_from(builder);
        driver = std::make_unique<SurfaceDriver>(resolution);
        PMInitJob(job);
        PMSetPageRects(job, Rect{0, 0, 300, 100}, Rect{0, 0, 300, 100});
        ASSERT_OK(PMStartNewJob(job, *driver));
        ASSERT_OK(PMAttachLayout(job, *layout));
        // The values are filled in after the layout is attached, since set_amount reaches the band
        // through the job, and before the band is printed.
        if (fill)
            fill();
        ASSERT_OK(PMNewPage(job));
        ASSERT_OK(PMPrintBand(job, FourCharCode{1}));
        ASSERT_OK(PMEndPage(job));
        ASSERT_OK(PMEndJob(job));
    }

    std::vector<DrawnText> texts() const { return driver->surface->texts_in(driver->surface->bounds()); }

    // The layout and the driver are used by the job and are read after print returns, so the
    // fixture keeps them rather than print.
    LayoutHandle layout;
    PrintContext job;
    std::unique_ptr<SurfaceDriver> driver;
};

TEST_F(BandRendering, ATextIsClippedToItsRectangleAndANumberShrunkToFitIt) {
    BandBuilder band("BAND"_cc, BandFlag::None, {0, 0, 0, 40});
    band.style({static_cast<std::int16_t>(FontNumber::Times), TextStyleFlag::None, 12, 0});
    band.field("IMPO"_cc, FieldType::Decimal, 8);
    band.text({0, 0, 30, 16}, "Descrizione lunga");
    // The same value goes into two items: here the text fits the format but not the 40 points,
    // while in the next one it does not fit the format itself.
    band.field_item({100, 0, 140, 16}, "IMPO"_cc, wide_amount);
    band.field_item({200, 0, 260, 16}, "IMPO"_cc, narrow_amount);
    print(std::move(band), 72, [&] { set_amount(job, "BAND"_cc, "IMPO"_cc, 1'234'567); });

    const std::vector<DrawnText> drawn = texts();
    ASSERT_EQ(drawn.size(), 3u);
    // The surface records the whole text even when it is clipped; only the bounds tell what is
    // visible.
    EXPECT_EQ(drawn[0].text, "Descrizione lunga");
    EXPECT_LE(drawn[0].bounds.right, 30) << "clipped";
    EXPECT_EQ(drawn[1].text, "1.234.567,00");
    EXPECT_GE(drawn[1].bounds.left, 100) << "shrunk, not clipped";
    EXPECT_LE(drawn[1].bounds.right, 140);
    EXPECT_EQ(drawn[2].text, "******") << "too long for its display width";
}

TEST_F(BandRendering, SpacedCharactersLieTheCharacterSpacingApartOnTheDevice) {
    BandBuilder band("BAND"_cc, BandFlag::None, {0, 0, 0, 40});
    // A spacing of 12 points: at 600 dots per inch that is 12 * 600 / 72 = 100 dots from one
    // character to the next.
    band.spacing_marker(12);
    band.text({0, 0, 100, 16}, "ABC", 0, ItemFlag::Spaced);
    print(std::move(band), 600);
    const std::vector<DrawnText> drawn = texts();
    // Each character is drawn as a text of its own, at its own position.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].bounds.left - drawn[0].bounds.left, 100);
    EXPECT_EQ(drawn[2].bounds.left - drawn[1].bounds.left, 100);
    EXPECT_EQ(job.variables.character_spacing, 12);
}

TEST_F(BandRendering, PicturesComeFromTheTreeOnceAJobAndFromTheApplicationWhenItDrawsThem) {
    SDTree tree;
    ASSERT_OK(SDOpenRoot(tree));
    const std::vector<Color> pixels(4, red);
    // Only picture 7 is in the tree. Of the others, 9 is left to the application and 8 is found
    // nowhere.
    ASSERT_OK(SDNewDataNode(tree, "pict"_cc, 7, root_node, "Logo", GXPictureFromBitmap(Image({2, 2}, pixels))));
    std::vector<std::pair<Rect, std::uint32_t>> drawn_by_application;
    PMInit(&tree, [&](PrintContext&, PrintBand&, const PrintItem&, const Rect& rect, std::uint32_t picture) {
        drawn_by_application.emplace_back(rect, picture);
        return ok;
    });

    BandBuilder band("BAND"_cc, BandFlag::None, {0, 0, 0, 40});
    band.picture({10, 10, 30, 30}, 7, ItemFlag::StretchPicture);
    // The application gets the rectangle in dots: at 144 dots per inch each edge doubles, so 50,
    // 10, 90, 30 becomes 100, 20, 180, 60. The picture number is passed on unchanged.
    band.picture({50, 10, 90, 30}, 9, ItemFlag::UserDrawn);
    band.picture({100, 10, 120, 30}, 8, ItemFlag::StretchPicture);
    print(std::move(band), 144);
    EXPECT_EQ(driver->surface->pixel({40, 40}), red);
    // This point lies inside the rectangle of picture 8, which runs from 200 to 240 across and
    // from 20 to 60 down.
    EXPECT_EQ(driver->surface->pixel({210, 40}), white_color) << "a picture that is not found is left out";
    EXPECT_EQ(drawn_by_application, (std::vector<std::pair<Rect, std::uint32_t>>{{{100, 20, 180, 60}, 9}}));

    EXPECT_EQ(job.pictures.size(), 0u) << "the cache goes with the job";
    PMInitJob(job);
    const ByteVector* first = PMFindPicture(job, 7);
    ASSERT_NE(first, nullptr);
    // With the tree taken away, picture 7 can only come from the cache of the job, and the same
    // pointer shows that it was not loaded again. This also drops the callback, which refers to a
    // local of this test.
    PMInit(nullptr, {});
    EXPECT_EQ(PMFindPicture(job, 7), first) << "loaded once a job";
    EXPECT_EQ(PMFindPicture(job, 9), nullptr);
}

TEST_F(BandRendering, FieldsShowTheirValueTheHalfOfAnAmountPairOrTheEntryOfAList) {
    // These services are shared by the whole program, so they are put back to empty at the end.
    // Here currency 2 has two decimals and any other none, and only entry 2 of the list has a
    // text.
    PMSetItemTextServices({.amount_decimals = [](int currency) { return currency == 2 ? 2 : 0; },
                           .list_entry =
                               [](FourCharCode list, std::int32_t entry) {
                                   return list == "lsta"_cc && entry == 2 ? std::string("Bonifico") : std::string();
                               }});
    BandBuilder band("BAND"_cc, BandFlag::None, {0, 0, 0, 40});
    band.field("PAIR"_cc, FieldType::CodedNumber, 16);
    band.field("TYPE"_cc, FieldType::Integer, 2);
    band.field_item({0, 0, 50, 12}, "PAIR"_cc, wide_amount, ItemFlag::None, {.extras = FieldExtra::AmountPair});
    band.field_item({0, 0, 50, 12}, "TYPE"_cc, FieldFormat(10).word(), ItemFlag::None,
                    {.extras = FieldExtra::TextList, .text_list = "lsta"_cc});
    band.field_item({0, 0, 50, 12}, "NONE"_cc, FieldFormat(10).word());
    band.special(ItemKind::PageNumber, {0, 0, 50, 12}, FieldFormat(3, FormatFlag::AlignRight).word());
    LayoutBuilder builder("PAGE"_cc, 1, "Pagina");
    builder.add(std::move(band));
    layout = layout_from(builder);
    PrintBand& printed = layout->bands[0];
    AmountPair pair{};
    ASSERT_OK(DNFromLong(2, 1500, DecimalRef(writable_bytes_of(pair.first))));
    ASSERT_OK(DNFromLong(2, 774, DecimalRef(writable_bytes_of(pair.second))));
    // The record is written directly: the pair fills its first 16 bytes, and TYPE follows at byte
    // 16. Writing 2 there sets the low byte of a two-byte integer.
    std::memcpy(printed.record.data(), &pair, sizeof pair);
    printed.record[16] = 2;
    job.page_number = 4;

    // The index variable chooses the half of the pair and outlives this test, so its value is kept
    // and put back.
    const std::int32_t previous = FVGetIndexVariable(IndexVariable::E);
    // With 1 the first half shows as 1.500 without decimals, with 2 the second as 774,00. Amounts
    // are padded on the left to 14 characters and the list entry on the right to 10; a field that
    // the band does not have gives an empty text, without padding.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {1, {"         1.500", "Bonifico  ", "", "  4"}},
        {2, {"        774,00", "Bonifico  ", "", "  4"}},
    };
    for (const auto& [currency, expected] : cases) {
        FVSetIndexVariable(IndexVariable::E, currency);
        std::vector<std::string> shown;
        for (const PrintItem& item : printed.items)
            shown.push_back(PMFormatItem(job, printed, item));
        EXPECT_EQ(shown, expected) << currency;
    }
    FVSetIndexVariable(IndexVariable::E, previous);
    PMSetItemTextServices({});
}

} // namespace

namespace {

TEST_F(BandRendering, LinesBoxesAndBordersLieOnTheirRectangles) {
    BandBuilder band("BAND"_cc, BandFlag::None, {0, 0, 0, 40});
    band.shape(ItemKind::Box, {10, 10, 30, 30});
    // The rectangle has no height, yet the line is one dot thick. It ends before its right edge:
    // the dot at 70 stays white.
    band.shape(ItemKind::Line, {50, 10, 70, 10}, {.pen_colour = static_cast<std::uint16_t>(ColorNumber::Red)});
    // An empty text still draws its borders, and just the two asked for: the points tried on its
    // top and right edges stay white.
    band.text({100, 10, 140, 30}, "", 0, ItemFlag::BottomBorder | ItemFlag::LeftBorder);
    print(std::move(band));
    const Surface& page = *driver->surface;
    // Right and bottom edges are exclusive: the box from 10 to 30 has its last black dot at 29,
    // and 30 is already outside.
    const std::pair<Point, Color> pixels[] = {
        {{10, 10}, black_color},  {{29, 29}, black_color},  {{20, 20}, white_color},  {{30, 30}, white_color},
        {{55, 10}, red},          {{70, 10}, white_color},  {{120, 29}, black_color}, {{100, 15}, black_color},
        {{120, 10}, white_color}, {{139, 15}, white_color},
    };
    for (const auto& [point, colour] : pixels)
        EXPECT_EQ(page.pixel(point), colour) << point.x << ',' << point.y;
}

} // namespace

namespace {

TEST_F(BandRendering, AnAmountLongerThanItsWidthShowsAsterisksInsteadOfLosingDigits) {
    // 1234 with two decimals takes 7 characters as "1234,00" and 8 as "1.234,00". One place fewer
    // gives a row of asterisks as wide as the field, because a number cut short would read as
    // another amount.
    const struct {
        std::size_t width;
        FormatFlag flags;
        std::string shown;
    } cases[] = {
        {7, FormatFlag::None, "1234,00"},
        {6, FormatFlag::None, "******"},
        {8, FormatFlag::Separators, "1.234,00"},
        {7, FormatFlag::Separators, "*******"},
    };
    for (const auto& [width, flags, shown] : cases) {
        const std::uint32_t format = FieldFormat(width, FormatFlag::AlignRight | flags).with_decimals(2).word();
        BandBuilder band("BAND"_cc, BandFlag::None, {0, 0, 0, 40});
        band.field("IMPO"_cc, FieldType::Decimal, 8);
        band.field_item({0, 0, 50, 12}, "IMPO"_cc, format);
        LayoutBuilder builder("PAGE"_cc, 1, "Pagina");
        builder.add(std::move(band));
        layout = layout_from(builder);
        PMInitJob(job);
        // Nothing is printed here, so the layout is put straight into the job, where set_amount
        // looks for the band.
        job.layout = layout.get();
        set_amount(job, "BAND"_cc, "IMPO"_cc, 1234);
        const PrintBand& printed = layout->bands[0];
        EXPECT_EQ(PMFormatItem(job, printed, printed.items[0]), shown) << width;
        // The value is also formatted from the first field of the band without its print item;
        // both ways must give the same text.
        EXPECT_EQ(format_band_value(job, printed, FieldKey(1), {}, format), shown) << "in a character image";
    }
}

} // namespace
