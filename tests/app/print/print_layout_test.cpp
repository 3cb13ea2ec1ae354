// Reading stored layouts: from a resource file, from the bytes a spool or a modules file keeps, and damaged ones.
#include "framework/runtime/files/file_spec.h"
#include "framework/runtime/resources/resource_file.h"
#include "tests/app/print/print_support.h"

#include <cstddef>
#include <cstring>

namespace {

LayoutBuilder sample_layout() {
    BandBuilder row("ROWS"_cc, BandFlag::DataLine, {0, 0, 0, 12});
    row.field("CODE"_cc, FieldType::Text, 4);
    row.field("IMPO"_cc, FieldType::Decimal, 8);
    row.text({0, 0, 100, 12}, "Codice");
    row.field_item({100, 0, 140, 12}, "CODE"_cc, FieldFormat(4).word(), ItemFlag::HotSpot,
                   {.extras = FieldExtra::Link | FieldExtra::TextList, .link = {"DBCF"_cc, 1}, .text_list = "lsta"_cc});
    row.field_item({140, 0, 240, 12}, 2, amount_format, ItemFlag::None, {.extras = FieldExtra::AmountPair});
    row.expression("somma", compiled("__G0 = __G0 + IMPO"));
    row.picture({300, 0, 340, 12}, 7, ItemFlag::StretchPicture);
    row.spacing_marker(12);
    row.image(joined({image_text("Codice "), image_field(1, FieldFormat(4).word())}));
    BandBuilder total("TOTS"_cc, BandFlag::Bold, {0, 0, 0, 14});
    total.shape(ItemKind::Box, {0, 0, 0, 0});

    LayoutBuilder layout("LIST"_cc, 3, "Elenco");
    layout.flags(LayoutFlag::BandsTakeRect).rect({0, 20, 0, -20}).detail("ROWS"_cc).page_footer("TOTS"_cc);
    layout.add(std::move(row)).add(std::move(total));
    return layout;
}

ByteVector stored_form(const LayoutBuilder& builder) {
    ByteVector stored = builder.layout_resource(1);
    for (const auto& [id, band] : builder.band_resources(1))
        stored.insert(stored.end(), band.begin(), band.end());
    return stored;
}

void expect_sample(const PrintLayout& layout) {
    EXPECT_EQ(layout.code(), "LIST"_cc);
    EXPECT_EQ(PMGetLayoutVersion(layout), 3u);
    EXPECT_EQ(PMGetLayoutFlags(layout), LayoutFlag::BandsTakeRect);
    EXPECT_EQ(std::string(layout.head.name.data()), "Elenco");
    EXPECT_EQ(layout.head.rect.top.get(), 20);
    ASSERT_EQ(layout.bands.size(), 2u);
    const PrintBand& row = layout.bands[0];
    ASSERT_EQ(row.items.size(), 6u);
    EXPECT_EQ(row.record.size(), 12u);
    EXPECT_EQ(row.items[0].text, "Codice");
    EXPECT_EQ(row.items[1].path, (FieldPath{"CODE"_cc}));
    EXPECT_EQ(row.items[1].link->archive.get(), "DBCF"_cc);
    EXPECT_EQ(row.items[1].text_list, "lsta"_cc);
    EXPECT_EQ(row.items[2].path, (FieldPath{2}));
    EXPECT_EQ(row.items[2].extras, FieldExtra::AmountPair);
    EXPECT_EQ(row.items[3].expression_name, "somma");
    EXPECT_FALSE(row.items[3].program.empty());
    EXPECT_EQ(row.items[4].picture, 7u);
    EXPECT_EQ(row.items[5].marker_value, 12);
    EXPECT_EQ(row.image.back(), 0);
    EXPECT_TRUE(layout.bands[1].has(BandFlag::Bold));
}

TEST(PrintLayout, IsReadFromAResourceFileWithItsBandsInOrder) {
    const FileSpec spec = spec_from_native_path("modules");
    ASSERT_OK(RFCreate(spec));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, spec, ResOpen::ReadWrite));
    const LayoutBuilder builder = sample_layout();
    ASSERT_OK(RFAddResource(file, layout_resource_type, "LIST"_cc, builder.layout_resource(500)));
    const auto bands = builder.band_resources(500);
    for (const auto& [id, band] : bands)
        ASSERT_OK(RFAddResource(file, band_resource_type, id, band));

    const LayoutHandle layout = PMLoadLayout(file, "LIST"_cc);
    ASSERT_TRUE(layout);
    expect_sample(*layout);
    EXPECT_FALSE(PMLoadLayout(file, "NONE"_cc));

    // A band that is missing, or damaged, discards the whole layout.
    ASSERT_OK(RFRemoveResource(file, band_resource_type, bands[1].first));
    EXPECT_FALSE(PMLoadLayout(file, "LIST"_cc));
    ASSERT_OK(RFAddResource(file, band_resource_type, bands[1].first, ByteView(bands[1].second).first(90)));
    EXPECT_FALSE(PMLoadLayout(file, "LIST"_cc));
}

TEST(PrintLayout, ItsStoredFormReadsBackAsItWas) {
    LayoutHandle layout;
    ASSERT_OK(PrintLayout::from_stored(stored_form(sample_layout()), layout));
    expect_sample(*layout);
    LayoutHandle again;
    ASSERT_OK(PrintLayout::from_stored(layout->to_stored(), again));
    expect_sample(*again);
    EXPECT_EQ(again->to_stored(), layout->to_stored());
}

TEST(PrintLayout, ATruncatedOrAlteredLayoutIsRefusedAndNeverReadOutside) {
    const ByteVector stored = stored_form(sample_layout());
    for (std::size_t length = 0; length < stored.size(); ++length) {
        LayoutHandle layout;
        EXPECT_EQ(PrintLayout::from_stored(ByteView(stored).first(length), layout), ER_LAYOUT_DAMAGED) << length;
        EXPECT_FALSE(layout);
    }
    // Every byte changed in turn: the result is a layout or the refusal, never a read outside the bytes.
    int refused = 0;
    for (std::size_t at = 0; at < stored.size(); ++at)
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            ByteVector altered = stored;
            altered[at] = value;
            LayoutHandle layout;
            const ErrorCode result = PrintLayout::from_stored(altered, layout);
            EXPECT_TRUE(result == ok || result == ER_LAYOUT_DAMAGED) << at;
            refused += result.failed();
            if (layout)
                (void)layout->to_stored();
        }
    EXPECT_GT(refused, 0);

    // Coordinates that no page has would overflow when placed or scaled.
    ByteVector far = stored;
    const std::size_t first_band = sizeof(LayoutHead) + 2 * sizeof(UInt32);
    const Int32 beyond = 0x7FFF'FFFF;
    std::memcpy(far.data() + first_band + offsetof(BandHead, rect), &beyond, sizeof beyond);
    LayoutHandle layout;
    EXPECT_EQ(PrintLayout::from_stored(far, layout), ER_LAYOUT_DAMAGED);
}

TEST(PrintLayout, BandsAreFoundByCodeByPositionAndAsPageBands) {
    const LayoutHandle layout = layout_from(sample_layout());
    const struct {
        FourCharCode code;
        const char* found;
    } cases[] = {
        {"ROWS"_cc, "ROWS"},         {"TOTS"_cc, "TOTS"},        {FourCharCode{1}, "ROWS"}, {FourCharCode{2}, "TOTS"},
        {FourCharCode{3}, nullptr},  {FourCharCode{0}, nullptr}, {detail_band, "ROWS"},     {page_footer_band, "TOTS"},
        {page_header_band, nullptr}, {"NONE"_cc, nullptr},
    };
    for (const auto& [code, found] : cases) {
        const PrintBand* band = layout->find_band(code);
        EXPECT_EQ(band != nullptr, found != nullptr) << code_value(code);
        if (band != nullptr && found != nullptr) {
            EXPECT_EQ(band->code(), code_from_text(found));
        }
    }
}

TEST(PrintLayout, PageBandsAndFlagsAreSetKeptOrRemoved) {
    LayoutHandle layout = PMNewLayout("NEWL"_cc, 1, std::string(80, 'x'));
    EXPECT_EQ(std::string(layout->head.name.data()).size(), 63u);
    const StoredRect given{1, 2, 3, 4};
    layout->head.rect = given;

    PMSetLayoutBands(*layout, "HEAD"_cc, "FOOT"_cc, "ROWS"_cc, -1);
    EXPECT_EQ(layout->head.page_header.get(), "HEAD"_cc);
    EXPECT_EQ(layout->head.rect.right.get(), 3) << "a negative flag word keeps flags and rectangle";

    PMSetLayoutBands(*layout, keep_band, FourCharCode::None, keep_band, 0x8, StoredRect{9, 9, 9, 9});
    EXPECT_EQ(layout->head.page_header.get(), "HEAD"_cc);
    EXPECT_EQ(layout->head.page_footer.get(), FourCharCode::None);
    EXPECT_EQ(layout->head.detail.get(), "ROWS"_cc);
    EXPECT_EQ(layout->flags(), LayoutFlag::BodyBetweenPageBands);
    EXPECT_EQ(layout->head.rect.right.get(), 3) << "without flag 2 the rectangle stays";

    PMSetLayoutBands(*layout, keep_band, keep_band, keep_band, 0x2, StoredRect{9, 9, 9, 9});
    EXPECT_EQ(layout->head.rect.right.get(), 9);
    PMSetLayoutBands(*layout, keep_band, keep_band, keep_band, 0x4, StoredRect{5, 5, 5, 5});
    EXPECT_EQ(layout->head.rect.right.get(), 0);
}

} // namespace

namespace {

TEST(PrintLayout, TheStoredMarginsOfTheBodyHoldUnlessTheFlagsResetThem) {
    const struct {
        LayoutFlag flags;
        std::int32_t top;
    } cases[] = {
        {LayoutFlag::None, 20},
        {LayoutFlag::BandsTakeRect, 20},
        {LayoutFlag::BandsResetRect, 0},
        {LayoutFlag::WholePrintable, 0},
    };
    const FileSpec spec = spec_from_native_path("modules");
    ASSERT_OK(RFCreate(spec));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, spec, ResOpen::ReadWrite));
    for (const auto& [flags, top] : cases) {
        BandBuilder rows("ROWS"_cc, BandFlag::None, {0, 0, 0, 10});
        LayoutBuilder builder("BODY"_cc, 1, "Corpo");
        builder.flags(flags).rect({0, 20, 0, -20}).detail("ROWS"_cc).add(std::move(rows));
        (void)RFRemoveResource(file, layout_resource_type, ResourceId("BODY"_cc));
        (void)RFRemoveResource(file, band_resource_type, ResourceId(900));
        ASSERT_OK(RFAddResource(file, layout_resource_type, ResourceId("BODY"_cc), builder.layout_resource(900)));
        for (const auto& [id, band] : builder.band_resources(900))
            ASSERT_OK(RFAddResource(file, band_resource_type, id, band));

        const LayoutHandle layout = PMLoadLayout(file, "BODY"_cc);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->head.rect.top.get(), top) << to_underlying(flags);
        PrintContext job;
        PMInitJob(job);
        PMSetPageRects(job, Rect{0, 0, 100, 200}, Rect{0, 0, 100, 200});
        OutputDriver driver;
        ASSERT_OK(PMStartNewJob(job, driver));
        ASSERT_OK(PMAttachLayout(job, *layout));
        EXPECT_EQ(layout->body, (top == 0 ? Rect{0, 0, 100, 200} : Rect{0, 20, 100, 180})) << to_underlying(flags);
    }
}

} // namespace
