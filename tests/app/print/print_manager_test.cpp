// Pages, page breaks, columns, footers and the Z line, page ranges, variables and the job's first error, seen from a
// driver that records what it is told.
#include "tests/app/print/print_support.h"

namespace {

/// Notes each page and each band it is given, with the band's place.
class RecordingDriver : public OutputDriver {
public:
    struct Band {
        int page;
        FourCharCode code;
        Rect place;
    };

    ErrorCode start_page(PrintContext& job) override {
        pages.push_back(job.page_number);
        return ok;
    }
    ErrorCode end_page(PrintContext&) override { return end_page_result; }
    ErrorCode begin_band(PrintContext& job, PrintBand& band, Placement) override {
        bands.push_back({job.page_number, band.code(), band.resolved});
        return ok;
    }

    std::vector<int> pages;
    std::vector<Band> bands;
    ErrorCode end_page_result = ok;
};

constexpr Rect small_page{0, 0, 100, 100};

/// Rows 25 points tall, one below the other, a footer 10 tall that floats, and a header; the whole page is the body.
LayoutHandle rows_layout(BandFlag footer_flags = BandFlag::Floating) {
    BandBuilder rows("ROWS"_cc, BandFlag::Floating, {0, 0, 50, 25});
    rows.field("IMPO"_cc, FieldType::Decimal, 8);
    rows.expression("conta", compiled("__RC = __RC + 1; __P0 = __P0 + IMPO; __G0 = __G0 + IMPO"));
    BandBuilder footer("FOOT"_cc, footer_flags, {0, -10, 0, 0});
    BandBuilder flat("FLAT"_cc, BandFlag::None, {0, 0, 0, 0});
    flat.field("MARK"_cc, FieldType::Integer, 4);
    LayoutBuilder layout("ROWS"_cc, 1, "Righe");
    layout.detail("ROWS"_cc).page_footer("FOOT"_cc);
    layout.add(std::move(rows)).add(std::move(footer)).add(std::move(flat));
    return layout_from(layout);
}

class PrintManager : public PrintTest {
protected:
    void start(PrintLayout& layout, int first_page = 0, int last_page = 0) {
        PMInitJob(job, "Prova");
        PMSetPageRects(job, small_page, small_page);
        job.first_page = first_page;
        job.last_page = last_page;
        ASSERT_OK(PMStartNewJob(job, driver));
        ASSERT_OK(PMAttachLayout(job, layout));
        ASSERT_OK(PMNewPage(job));
    }

    std::vector<Rect> places_of(FourCharCode code) const {
        std::vector<Rect> places;
        for (const RecordingDriver::Band& band : driver.bands)
            if (band.code == code)
                places.push_back(band.place);
        return places;
    }

    PrintContext job;
    RecordingDriver driver;
};

TEST_F(PrintManager, ABandAsTallAsTheRestOfThePageFitsAndTheNextGoesToANewPage) {
    const LayoutHandle layout = rows_layout(BandFlag::None);
    PMSetLayoutBands(*layout, keep_band, FourCharCode::None, keep_band, -1);
    start(*layout);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(PMPrintBand(job, detail_band), ok) << row;
    EXPECT_EQ(PMPrintBand(job, detail_band), to_underlying(PrintedBits::PageFooter | PrintedBits::NewPage));
    EXPECT_EQ(driver.pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(places_of("ROWS"_cc).at(3), (Rect{0, 75, 50, 100}));
    EXPECT_EQ(places_of("ROWS"_cc).at(4), (Rect{0, 0, 50, 25}));
}

TEST_F(PrintManager, WithTwoColumnsTheFirstOverflowGoesToTheSecondColumnAndTheNextToANewPage) {
    const LayoutHandle layout = rows_layout();
    PMSetLayoutBands(*layout, keep_band, FourCharCode::None, keep_band, -1);
    start(*layout);
    PMSetColumns(job, 2, 50);
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(PMPrintBand(job, detail_band), ok) << row;
    EXPECT_EQ(PMPrintBand(job, detail_band), to_underlying(PrintedBits::PageFooter | PrintedBits::NewPage));
    const std::vector<Rect> places = places_of("ROWS"_cc);
    EXPECT_EQ(places.at(3), (Rect{0, 75, 50, 100}));
    EXPECT_EQ(places.at(4), (Rect{50, 0, 100, 25}));
    EXPECT_EQ(places.at(7), (Rect{50, 75, 100, 100}));
    EXPECT_EQ(places.at(8), (Rect{0, 0, 50, 25}));
    EXPECT_EQ(job.current_column, 1);
}

TEST_F(PrintManager, TheFooterGoesBelowTheLastBandAndTheZLineBelowIt) {
    const LayoutHandle layout = rows_layout(BandFlag::None);
    start(*layout);
    ASSERT_EQ(PMPrintBand(job, detail_band), ok);
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::BelowLastBand | FooterFlag::ZLine));
    EXPECT_EQ(places_of("FOOT"_cc).back(), (Rect{0, 25, 100, 35}));
    EXPECT_EQ(places_of(keep_band).back(), (Rect{0, 35, 100, 100}));

    // A footer at its own place comes after the Z line, which starts below the last band.
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMNewPage(job));
    ASSERT_EQ(PMPrintBand(job, detail_band), ok);
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::ZLine));
    ASSERT_GE(driver.bands.size(), 2u);
    EXPECT_EQ(driver.bands[driver.bands.size() - 2].code, keep_band);
    EXPECT_EQ(driver.bands[driver.bands.size() - 2].place, (Rect{0, 25, 100, 100}));
    EXPECT_EQ(driver.bands.back().place, (Rect{0, 90, 100, 100}));

    // An empty page gets no footer; the Z line strikes out all of it.
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMNewPage(job));
    driver.bands.clear();
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::None));
    EXPECT_TRUE(driver.bands.empty());
    ASSERT_OK(PMPrintPageFooter(job, FooterFlag::ZLine));
    ASSERT_EQ(driver.bands.size(), 1u);
    EXPECT_EQ(driver.bands[0].place, small_page);
}

TEST_F(PrintManager, PagesOutsideTheRangeReachNoDriverButRunTheirExpressionsAndTotals) {
    const LayoutHandle layout = rows_layout(BandFlag::None);
    PMSetLayoutBands(*layout, keep_band, FourCharCode::None, keep_band, -1);
    start(*layout, 2, 2);
    EXPECT_TRUE(job.has(JobFlag::PageSkipped));
    for (int row = 1; row <= 10; ++row) {
        set_amount(job, "ROWS"_cc, "IMPO"_cc, row);
        ASSERT_OK(PMPrintBand(job, detail_band));
    }
    EXPECT_EQ(job.variables.record_counter, 10);
    EXPECT_EQ(job.variables.grand_totals[0], 55_dec);
    EXPECT_EQ(job.variables.page_totals[0], 19_dec) << "the third page holds rows 9 and 10";
    EXPECT_EQ(driver.pages, (std::vector<int>{2}));
    ASSERT_EQ(places_of("ROWS"_cc).size(), 4u);
    EXPECT_EQ(places_of("ROWS"_cc).front(), (Rect{0, 0, 50, 25}));
    EXPECT_EQ(PMEndPage(job), ok) << "the third page was skipped";
    EXPECT_EQ(PMEndPage(job), ok);
    ASSERT_OK(PMEndJob(job));

    // Totals of the pages start again on every page, those of the job at the next job.
    start(*layout);
    EXPECT_EQ(job.variables.grand_totals[0], 0_dec);
    EXPECT_EQ(job.variables.record_counter, 0);
}

TEST_F(PrintManager, AReplayRunsNoExpression) {
    const LayoutHandle layout = rows_layout();
    start(*layout);
    job.flags |= JobFlag::ReplayCopy;
    ASSERT_OK(PMPrintBand(job, detail_band));
    EXPECT_EQ(job.variables.record_counter, 0);
    job.flags &= ~JobFlag::ReplayCopy;
    ASSERT_OK(PMComputeBand(job, "ROWS"_cc));
    EXPECT_EQ(job.variables.record_counter, 1);
    EXPECT_EQ(driver.bands.size(), 1u) << "computing a band prints nothing";
}

TEST_F(PrintManager, FailuresBecomeTheJobsFirstError) {
    const LayoutHandle layout = rows_layout();
    start(*layout);
    EXPECT_EQ(PMPrintBand(job, "NONE"_cc), ok);
    EXPECT_EQ(PMGetLastError(job, false), ER_NO_SUCH_BAND);
    EXPECT_EQ(PMAttachLayout(job, *layout), ER_PAGE_OPEN);
    EXPECT_EQ(PMGetLastError(job, true), ER_NO_SUCH_BAND) << "the first error stays first";
    EXPECT_EQ(PMGetLastError(job, false), ok);

    // A page that did not reach its device fails the page and the job.
    driver.end_page_result = ER_FULL;
    EXPECT_EQ(PMEndPage(job), ER_FULL);
    EXPECT_EQ(PMEndPage(job), ER_PAGE_NOT_OPEN);
    EXPECT_EQ(PMEndJob(job), ER_FULL);
}

TEST_F(PrintManager, CountsHowManyTimesBandsStillFit) {
    const LayoutHandle layout = rows_layout();
    start(*layout);
    ASSERT_OK(PMPrintBand(job, detail_band));
    const std::pair<std::vector<FourCharCode>, ErrorCode> cases[] = {
        {{"ROWS"_cc}, 3}, {{"ROWS"_cc, "ROWS"_cc}, 1},    {{"ROWS"_cc, "FOOT"_cc, FourCharCode::None, "NONE"_cc}, 2},
        {{"FOOT"_cc}, 1}, {{"NONE"_cc}, ER_NO_SUCH_BAND}, {{}, ER_ZERO_HEIGHT},
    };
    for (const auto& [bands, expected] : cases)
        EXPECT_EQ(PMCountBandsFitting(job, bands), expected) << bands.size();
}

TEST_F(PrintManager, TheBodyLiesBetweenThePageBands) {
    BandBuilder header("HEAD"_cc, BandFlag::None, {0, 0, 0, 20});
    BandBuilder footer("FOOT"_cc, BandFlag::None, {0, -15, 0, 0});
    BandBuilder rows("ROWS"_cc, BandFlag::None, {0, 0, 0, 10});
    LayoutBuilder builder("BODY"_cc, 1, "Corpo");
    builder.flags(LayoutFlag::BodyBetweenPageBands).rect({10, 10, -10, -10});
    builder.page_header("HEAD"_cc).page_footer("FOOT"_cc).detail("ROWS"_cc);
    builder.add(std::move(header)).add(std::move(footer)).add(std::move(rows));
    const LayoutHandle layout = layout_from(builder);
    start(*layout);
    EXPECT_EQ(layout->body, (Rect{0, 20, 100, 84}));
    EXPECT_EQ(PMPrintBand(job, detail_band), to_underlying(PrintedBits::PageHeader));
    EXPECT_EQ(places_of("ROWS"_cc).back(), (Rect{0, 20, 100, 30})) << "moved down to the body's top";
}

} // namespace

namespace {

TEST_F(PrintManager, ExpressionsReadAndWriteTheJobsVariablesAndTheBandsFields) {
    BandBuilder rows("ROWS"_cc, BandFlag::None, {0, 0, 0, 10});
    rows.field("IMPO"_cc, FieldType::Decimal, 8);
    rows.field("NOTE"_cc, FieldType::Text, 20);
    rows.expression("prova", compiled("__S1 = NOTE + \" di marzo\"; __P3 = IMPO * 2; __RC = ___E + 10; "
                                      "TOTS:TOTA = __P3 + 1; TOTS:COPY = NOTE; NONE:XXXX = 5; __CS = NONE:XXXX + 3"));
    BandBuilder totals("TOTS"_cc, BandFlag::None, {0, 0, 0, 10});
    totals.field("TOTA"_cc, FieldType::Decimal, 8);
    totals.field("COPY"_cc, FieldType::Text, 4);
    LayoutBuilder builder("VARS"_cc, 1, "Variabili");
    builder.add(std::move(rows)).add(std::move(totals));
    const LayoutHandle layout = layout_from(builder);
    start(*layout);
    set_amount(job, "ROWS"_cc, "IMPO"_cc, 21);
    set_text(job, "ROWS"_cc, "NOTE"_cc, "fine mese");
    const std::int32_t previous = FVSetIndexVariable(IndexVariable::E, 2);
    ASSERT_OK(PMComputeBand(job, "ROWS"_cc));
    FVSetIndexVariable(IndexVariable::E, previous);

    EXPECT_EQ(job.variables.texts[1], "fine mese di marzo");
    EXPECT_EQ(job.variables.page_totals[3], 42_dec);
    EXPECT_EQ(job.variables.record_counter, 12);
    EXPECT_EQ(job.variables.character_spacing, 3) << "a band that is not in the layout reads as 0";
    const PrintBand& written = *layout->find_band("TOTS"_cc);
    ConstFieldRef total, copy;
    ASSERT_OK(FVFieldRef(total, written.descriptor(), "TOTA"_cc));
    ASSERT_OK(FVFieldRef(copy, written.descriptor(), "COPY"_cc));
    EXPECT_EQ(FVValueToPlainText(total, FieldFormat(10).with_decimals(2)).substr(0, 5), "43,00");
    EXPECT_EQ(text_of(copy.bytes), "fine");

    // A new page starts the page totals and the spacing again.
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMNewPage(job));
    EXPECT_EQ(job.variables.page_totals[3], 0_dec);
    EXPECT_EQ(job.variables.character_spacing, 0);
    EXPECT_EQ(job.variables.texts[1], "fine mese di marzo");
}

/// A decimal of a band's record, or of one of its elements, as text with two decimals.
std::string amount_text(PrintContext& job, FourCharCode band, const FieldPath& path) {
    BandReference reference;
    ConstFieldRef value;
    if (PMGetBandRecord(job, band, reference).failed() || FVFieldRefPath(value, reference.record, path).failed())
        return "?";
    const std::string text = FVValueToPlainText(value, FieldFormat(10).with_decimals(2));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void set_element(PrintContext& job, FourCharCode band, const FieldPath& path, std::int64_t units) {
    BandReference reference;
    ASSERT_OK(PMGetBandRecord(job, band, reference));
    FieldRef value;
    ASSERT_OK(FVFieldRefPath(value, reference.record, path));
    ASSERT_OK(DNFromLong(2, units, DecimalRef(value.bytes)));
}

// A program keeps what it found its fields to be from one run to the next; an element that an index variable chooses
// is chosen again at each run, and a pair's halves are reached by their number as by the array over them.
TEST_F(PrintManager, ProgramsReachPairHalvesByNumberAndFollowTheirRecordsFromRunToRun) {
    BandBuilder rows("ROWS"_cc, BandFlag::None, {0, 0, 0, 10});
    rows.field("QUAN"_cc, FieldType::Decimal, 6);
    const std::uint16_t price = rows.record_size();
    rows.field("PREZ"_cc, FieldType::CodedNumber, 16);
    rows.field_at("~PRE"_cc, FieldType::Decimal, 8, price, 2);
    const std::uint16_t value = rows.record_size();
    rows.field("VALO"_cc, FieldType::CodedNumber, 16);
    rows.field_at("~VAL"_cc, FieldType::Decimal, 8, value, 2);
    rows.expression("valore", compiled("VALO[1] = QUAN * PREZ[1]; VALO[2] = QUAN * `~PRE`[2]; __G1 = __G1 + VALO[E]; "
                                       "TOTS:SOMM = TOTS:SOMM + VALO[2]; TOTS:RIGA = TOTS:RIGA + 1"));
    BandBuilder totals("TOTS"_cc, BandFlag::None, {0, 0, 0, 10});
    totals.field("SOMM"_cc, FieldType::Decimal, 8);
    totals.field("RIGA"_cc, FieldType::Integer, 4);
    LayoutBuilder builder("PAIR"_cc, 1, "Coppie");
    builder.add(std::move(rows)).add(std::move(totals));
    const LayoutHandle layout = layout_from(builder);
    start(*layout);

    const std::int32_t previous = FVSetIndexVariable(IndexVariable::E, 1);
    set_amount(job, "ROWS"_cc, "QUAN"_cc, 3);
    set_element(job, "ROWS"_cc, {"~PRE"_cc, 1}, 2);
    set_element(job, "ROWS"_cc, {"~PRE"_cc, 2}, 10);
    ASSERT_OK(PMComputeBand(job, "ROWS"_cc));
    EXPECT_EQ(amount_text(job, "ROWS"_cc, {"~VAL"_cc, 1}), "6,00");
    EXPECT_EQ(amount_text(job, "ROWS"_cc, {"~VAL"_cc, 2}), "30,00");
    EXPECT_EQ(job.variables.grand_totals[1], 6_dec);

    // The next row, in the other currency: the same program over new values.
    set_amount(job, "ROWS"_cc, "QUAN"_cc, 2);
    FVSetIndexVariable(IndexVariable::E, 2);
    ASSERT_OK(PMComputeBand(job, "ROWS"_cc));
    FVSetIndexVariable(IndexVariable::E, previous);
    EXPECT_EQ(amount_text(job, "ROWS"_cc, {"~VAL"_cc, 1}), "4,00");
    EXPECT_EQ(amount_text(job, "ROWS"_cc, {"~VAL"_cc, 2}), "20,00");
    EXPECT_EQ(job.variables.grand_totals[1], 26_dec) << "6 of the first row's first half, 20 of the second's second";
    EXPECT_EQ(amount_text(job, "TOTS"_cc, {"SOMM"_cc}), "50,00");
    EXPECT_EQ(PMGetLastError(job, false), ok);

    // The layout's next job starts its totals again, and the program adds into them.
    ASSERT_OK(PMEndPage(job));
    ASSERT_OK(PMEndJob(job));
    start(*layout);
    set_amount(job, "ROWS"_cc, "QUAN"_cc, 1);
    set_element(job, "ROWS"_cc, {"~PRE"_cc, 1}, 7);
    FVSetIndexVariable(IndexVariable::E, 1);
    ASSERT_OK(PMComputeBand(job, "ROWS"_cc));
    FVSetIndexVariable(IndexVariable::E, previous);
    EXPECT_EQ(job.variables.grand_totals[1], 7_dec);
}

} // namespace
