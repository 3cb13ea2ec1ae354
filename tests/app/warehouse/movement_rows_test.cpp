// The rows of a stock movement as its window works on them: the entries that a load fills and a save collects back,
// what a duplicate clears, the units, prices and totals that typing gives, repeated articles, kits, and the stock
// that a row shows while the movement is edited.
#include "app/archives/row_pages.h"
#include "app/archives/sub_dialogs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_row_work.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "framework/ui/forms/form_def.h"
#include "records/tables/tbcm.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/messages.h"
#include "resources/warehouse/movement_rows.h"
#include "resources/warehouse/movements.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <cstring>

namespace {

// The text is read at two decimals, and Rounding::Cut drops any further digit instead of rounding
// it. An expected amount therefore has to be exact to the cent.
Amount euro(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}
// The amount goes into the second half of the pair and the first half stays at zero. A test that
// needs something in the first half must build the pair itself, as part() does for its price of
// -1.
AmountPair euros(std::string_view text) { return {{}, euro(text)}; }
Quantity units(int count) { return Quantity::from_units(count, 0); }

// The article has neither prices nor a second unit, and its lots are turned off. A test that
// depends on one of these sets it on the returned record before it calls add(). The description is
// derived from the code, so a row that shows "Articolo VITE" proves that the article's record was
// read.
DBMGRecord article(std::string_view code, ArticleType type = ArticleType::Standard) {
    DBMGRecord made{};
    made.code = Text<16>(code);
    made.description = Text<40>(std::string("Articolo ") + std::string(code));
    made.unit = Text<4>("PZ");
    made.type = type;
    made.has_lots = YesNo::No;
    return made;
}

// The fiscal quantity and value equal the shown ones, as they do for a row in the article's own
// unit. No description is set, so one seen after a load comes from the article's record.
DBRMRow stored_row(std::string_view code, int quantity, std::string_view value) {
    DBRMRow row{};
    row.article = Text<16>(code);
    row.unit = Text<4>("PZ");
    row.quantity = row.fiscal_quantity = units(quantity);
    row.unit_value = row.fiscal_unit_value = euros(value);
    return row;
}

std::string text_of(const auto& text) { return std::string(text.trimmed()); }

/// A movement window's descriptor and state, without the window: its store of rows in pages of 100, and a form of
/// rows that the field procedure is handed as the window would hand it.
class MovementRows : public EmptyArchiveProgram {
protected:
    // The descriptor gets by hand what the row code needs: the sizes of a shown row and of an
    // entry, the paged flag, and a handler that answers ok to whatever event it is sent. The first
    // page of entries must exist before a test calls entry(), because that call only looks an
    // entry up.
    MovementRows() {
        driver.call([this] {
            archive.code = DBMVRecord::archive_code;
            archive.page_row_width = sizeof(MovementRowsRow);
            archive.page_row_stride = sizeof(MovementRowEntry);
            archive.flags = ArchiveFlags::PagedRows;
            archive.handler = [](ArchiveDesc&, ArchiveEvent, Arg, Arg) -> ErrorCode { return ok; };
            (void)archive.record_of<DBMVRecord>();
            must_grow(1);
            rows_view = FMNewFormView(WindowId::None, *FMLoadForm(forms::movement_rows), {});
        });
    }
    // The view is released inside the program, as it was made. This destructor's body runs before
    // the base class is destroyed, so the driver can still take the call.
    ~MovementRows() override {
        driver.call([this] { FMDisposeFormView(rows_view); });
    }

    MovementWindowState& state() { return movement_state(archive); }
    MovementRowEntry& entry(int row) { return row_entry(archive, row); }
    DBMVRecord& head() { return archive.record_of<DBMVRecord>(); }

    // The argument is the number of pages wanted in all, not the number to add: must_grow(2) asks
    // for 200 entries, however many there were. A failed ASSERT returns from this helper alone,
    // and the test goes on with the failure recorded.
    void must_grow(int pages) { ASSERT_TRUE(ensure_store_rows(state(), pages * rows_per_page)); }

    // This enters the program by itself, so the tests call it from outside driver.call, as they do
    // set_status and add_kit. The helpers that touch the window's state, such as set_type,
    // put_rows and type_into, are called from inside it.
    void add(const DBMGRecord& made) {
        driver.call([&] { ASSERT_OK(db::append(made)); });
    }

    // The type is held both by the descriptor and by the head of the movement. Setting one without
    // the other would leave the two disagreeing about the movement being edited.
    void set_type(MovementType type) {
        archive.record_type = static_cast<int>(type);
        head().type = type;
    }

    // The causal is placed straight in the window's state and no record of it is stored. A test
    // that inserts the movement in the database appends a causal record of its own instead.
    void set_causal(StockCausalType type, CausalGoods goods = CausalGoods::Own) {
        TBCMRecord causal{};
        causal.code = Text<4>("C1");
        causal.type = type;
        causal.goods = goods;
        state().causal = causal;
    }

    /// The stored rows of the window, as a read gives them.
    void put_rows(const std::vector<DBRMRow>& rows) {
        // The buffer is made exactly as long as the rows. For no rows the copy is skipped, because
        // an empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        archive.window.rows.assign(rows.size() * sizeof(DBRMRow), 0);
        if (!rows.empty())
            std::memcpy(archive.window.rows.data(), rows.data(), rows.size() * sizeof(DBRMRow));
        // Both counts are in rows, not in bytes, and replace those of an earlier call, so
        // put_rows({}) also empties the window.
        archive.window.rows_allocated = archive.window.rows_in_use = static_cast<int>(rows.size());
    }
    // The number of rows is the one that the last put or collect left in rows_in_use, not the
    // length of the buffer. Each row is copied out because the buffer holds plain bytes, not row
    // objects.
    std::vector<DBRMRow> collected_rows() {
        std::vector<DBRMRow> rows(static_cast<std::size_t>(archive.window.rows_in_use));
        for (std::size_t n = 0; n < rows.size(); ++n)
            std::memcpy(&rows[n], archive.window.rows.data() + n * sizeof(DBRMRow), sizeof(DBRMRow));
        return rows;
    }

    void set_status(const std::function<void(SystemStatus&)>& change) {
        // The change is made on the session's own status, between the call that brings it up to
        // date and the one that writes it. The running program and the stored record therefore
        // agree afterwards. If the first call fails, the ASSERT leaves before anything is changed.
        driver.call([&] {
            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            change(status);
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }

    /// Types into a field of a row of the page shown, as the rows page reports it: the answer of the procedure. Called
    /// from inside the program.
    ErrorCode type_into(int row, FourCharCode field, const auto& value) {
        // The row counts within the page shown, while the entries are numbered through all the
        // pages. With current_page at 1, row 5 is entry 1 * 100 + 5 = 105. Tests that type beyond
        // the first hundred rows must change the page first.
        MovementRowsForm* form = rows_view->form<MovementRowsForm>();
        if (!form)
            return ER_PARAM;
        // The form's row is filled from its entry before the new text is set, so the procedure
        // finds the row's other fields as the entry has them, not as an earlier call left the
        // form.
        form->rows[row] = entry(archive.window.current_page * rows_per_page + row).shown;
        // The fields of the form are numbered row after row, so a field's number is the row times
        // the fields of one row, plus the field's place within a row.
        const int number = row * movement_row_fields + FMFieldIndex(*rows_view, field);
        TRY(FMSetFieldText(*rows_view, number, ByteView(bytes_of(value))));
        // The procedure is called directly, without a key or an alert. Its error code comes back
        // to the test, which can then compare a refusal with the message expected.
        FieldCall call{*rows_view, rows_view->record(), field, number, {}};
        return movement_rows_field_proc(state())(call);
    }
    ErrorCode type_article(int row, std::string_view code) { return type_into(row, "RMCA"_cc, Text<16>(code)); }

    // The helpers for state, entries, head and rows all go through this one descriptor. GoogleTest
    // builds a new fixture for each test, but cases looped over inside one test share it, so each
    // of them sets the type and loads the entries again.
    ArchiveDesc archive;
    std::shared_ptr<FormView> rows_view;
};

TEST_F(MovementRows, ALongMovementFillsAnEntryForEachRowAndASaveGivesBackTheRowsWithWhatNoFormShows) {
    add(article("VITE"));
    driver.call([&] {
        set_type(MovementType::Load);
        std::vector<DBRMRow> rows;
        // The quantity n + 1 makes each row recognisable after it has moved. Even rows name an
        // article that exists and odd ones name ALTRO, which no one adds, so both outcomes of the
        // article's lookup occur on each page.
        for (int n = 0; n < 250; ++n) {
            DBRMRow row = stored_row(n % 2 == 0 ? "VITE" : "ALTRO", n + 1, "1.50");
            // The bit 0x40000000 on top of 57 marks a supplier's order. The entry is expected to
            // show the plain 57, and the collect to put the bit back because the movement is a
            // load.
            row.order = 0x40000000 + 57;
            row.order_row = static_cast<std::int16_t>(n + 1);
            row.order_document_number = 0x11;
            row.order_document_quantity = units(9);
            row.flags = MovementRowFlags::ThirdPartyGoods;
            rows.push_back(row);
        }
        put_rows(rows);
        must_grow(1);
        // The flag tells a plain load (false) from a duplicate (true). One page was asked for
        // above, so the load itself has to extend the store: 250 rows take three pages, hence 300
        // entries.
        load_movement_entries(state(), false);

        // Every row has its entry, in the pages that the store holds; the rows page shows the first hundred.
        EXPECT_EQ(row_entry_count(archive), 300);
        // These are the first and last entries of the first page, the first of the second page and
        // the last one filled, where a mistake in the page arithmetic would show.
        for (const int n : {0, 99, 100, 249}) {
            EXPECT_EQ(entry(n).shown.rmqt, units(n + 1)) << n;
            EXPECT_EQ(entry(n).shown.rmno.get(), 57) << "the order shown without the supplier's bit";
        }
        // The third page is filled up to entry 249. What follows in it must be blank, or a save
        // would collect rows that no one entered.
        EXPECT_TRUE(entry(250).shown.rmca.is_blank());
        EXPECT_EQ(text_of(entry(0).shown.rmde), "Articolo VITE");
        EXPECT_NE(entry(0).article_id.get(), 0);
        EXPECT_EQ(entry(1).lot_flag.get(), article_not_found) << "a row whose article is missing is still shown";
        EXPECT_TRUE(entry(0).shown.rmvt == euros("1.50"));

        // A row emptied in the middle is not stored, and those after it close up.
        entry(10).shown.rmca = Text<16>();
        ASSERT_OK(collect_movement_rows(state()));
        const std::vector<DBRMRow> collected = collected_rows();
        ASSERT_EQ(collected.size(), 249u);
        // Entry 10, with quantity 11, was blanked. The row now at 10 is therefore the former entry
        // 11, whose quantity is 12.
        EXPECT_EQ(collected[10].quantity, units(12));
        EXPECT_EQ(collected[248].order.get(), 0x40000000 + 57) << "a load's orders are suppliers'";
        // The last collected row, at 248, was entry 249. Its order row of 250 shows that the link
        // travelled with its own row and was not numbered afresh when the rows closed up.
        EXPECT_EQ(collected[248].order_row.get(), 250);
        EXPECT_EQ(collected[248].order_document_number.get(), 0x11);
        EXPECT_EQ(collected[248].order_document_quantity, units(9));
        EXPECT_EQ(collected[248].flags.get(), MovementRowFlags::ThirdPartyGoods);
        EXPECT_EQ(head().type.get(), MovementType::Load);
    });
}

TEST_F(MovementRows, TheLotsOfARowGoWithItsNumberAmongTheRowsStoredAndOnlyLoadsAndUnloadsMoveLots) {
    DBMGRecord lots = article("LOTTO");
    lots.has_lots = YesNo::Yes;
    add(lots);
    add(article("VITE"));
    set_status([](SystemStatus& status) {
        // Lots are managed for loads and unloads, each from a day of its own. The days differ so
        // that one between them, 15 January, is active for a load and not yet for an unload.
        status.lot_managed_in = LotMovementFlags::Load | LotMovementFlags::Unload;
        status.lot_loads_since = *day_from_calendar({2025, 1, 1});
        status.lot_unloads_since = *day_from_calendar({2025, 2, 1});
    });
    driver.call([&] {
        set_type(MovementType::Load);
        head().date = *day_from_calendar({2025, 1, 15});
        put_rows({stored_row("VITE", 1, "1.00"), stored_row("LOTTO", 6, "1.00"), stored_row("LOTTO", 4, "1.00")});
        load_movement_entries(state(), false);
        for (const int n : {1, 2})
            row_lots(state(), n) = {LotListEntry{.identifier = Text<30>("L" + std::to_string(n))}};
        // The second row's lots now give its whole 6. The third row's single lot keeps a quantity
        // of zero against the row's 4, so the two rows must get different marks.
        row_lots(state(), 1).front().quantity = units(6);
        EXPECT_EQ(compute_lot_mark(state(), 0, true), lot_mark_none) << "an article without lots";
        EXPECT_EQ(compute_lot_mark(state(), 1, true), lot_mark_complete) << "lots of 6 for a row of 6";
        EXPECT_EQ(compute_lot_mark(state(), 2, true), lot_mark_due) << "lots that do not give the row's 4";
        EXPECT_EQ(compute_lot_mark(state(), 2, false), lot_mark_none) << "before lots are due";

        // Blanking the first row makes the others the first and second stored.
        entry(0).shown.rmca = Text<16>();
        // The keys are the rows' numbers as stored, counted from 1 and without the blank ones.
        // Entries 1 and 2 become rows 1 and 2. Had the blank row been counted, they would be 2 and
        // 3, and the lots would be tied to the wrong rows.
        db::MovementLots collected = movement_lots_of(state());
        EXPECT_EQ(collected.rows.size(), 2u);
        EXPECT_TRUE(collected.rows.contains(1) && collected.rows.contains(2));

        // The starting day itself counts as active, and the day before it does not.
        EXPECT_TRUE(lots_active(state(), *day_from_calendar({2025, 1, 1})));
        EXPECT_FALSE(lots_active(state(), *day_from_calendar({2024, 12, 31})));
        set_type(MovementType::Unload);
        EXPECT_FALSE(lots_active(state(), *day_from_calendar({2025, 1, 15}))) << "unloads have a start of their own";
        // 1 March lies after both starting days, so the type of the movement is the one thing left
        // that can make the answer false.
        for (const MovementType type : {MovementType::DepositTransfer, MovementType::WarehouseTransfer}) {
            set_type(type);
            EXPECT_FALSE(lots_active(state(), *day_from_calendar({2025, 3, 1}))) << "a transfer moves no lot";
        }
    });
}

TEST_F(MovementRows, ALoadMarksAMovementThatCannotBeChangedAndADuplicateClearsItsLinks) {
    add(article("VITE"));
    driver.call([&] {
        set_type(MovementType::Unload);
        // The flag and the document number make this a movement that a document generated. The
        // load must then leave in read_only the message that explains why it cannot be edited.
        head().flags = MovementFlags::Generated;
        head().document = 12;
        DBRMRow row = stored_row("VITE", 3, "2.00");
        row.order = 44;
        row.order_row = 2;
        row.order_document_number = 0x33;
        row.order_document_row = 0x44;
        put_rows({row});
        load_movement_entries(state(), false);
        EXPECT_EQ(state().read_only, msg::movement_of_document);
        EXPECT_EQ(state().document, 12);
        EXPECT_EQ(entry(0).order_row.get(), 2);

        // The same stored rows are loaded again, now as a duplicate. The copy must become
        // editable, and neither its head nor its row may still point to the document or order of
        // the original.
        load_movement_entries(state(), true);
        EXPECT_EQ(state().read_only, ok);
        EXPECT_EQ(head().document.get(), 0);
        EXPECT_EQ(head().flags.get(), MovementFlags::None);
        EXPECT_EQ(entry(0).shown.rmno.get(), 0);
        EXPECT_EQ(entry(0).order_row.get(), 0);
        EXPECT_EQ(entry(0).kept[0], 0) << "the link at 126 goes";
        // The kept bytes carry the parts of a stored row that the form has no field for. The
        // duplicate clears the link at their start and leaves the others, so the 0x44 stored as
        // order_document_row is still found.
        EXPECT_EQ(entry(0).kept[4], 0x44) << "the rest stays";
        EXPECT_EQ(entry(0).lot_flag.get(), static_cast<int>(YesNo::No));
        EXPECT_EQ(entry(0).loaded_article_id.get(), 0) << "the article's stock holds none of a copy's rows";
    });
}

TEST_F(MovementRows, ASecondUnitCountsInTheArticlesUnitAndIsStoredSo) {
    DBMGRecord carton = article("BOX");
    carton.second_unit = Text<4>("CT");
    // One CT is worth 12 of the article's own PZ. Quantities typed in CT are multiplied by this
    // factor to give the fiscal quantity, and unit values are divided by it.
    carton.unit_factor = units(12);
    add(carton);
    struct Case {
        const char* unit;
        int factor;
        int fiscal;
        const char* fiscal_value;
    };
    // Two cartons at 24.00 count as 2 * 12 = 24 pieces at 24.00 / 12 = 2.00. In the article's own
    // unit the factor is ignored, which gives 2 at 24.00. A factor of 0 acts as 1, so the quantity
    // is not wiped out and the value is not divided by zero.
    for (const Case& c : {Case{"CT", 12, 24, "2.00"}, Case{"PZ", 12, 2, "24.00"}, Case{"CT", 0, 2, "24.00"}}) {
        driver.call([&] {
            set_type(MovementType::Load);
            // The previous case must leave no row behind: with no stored rows, the load gives
            // blank entries again.
            put_rows({});
            load_movement_entries(state(), false);
            ASSERT_OK(type_article(0, "BOX"));
            // The factor is put on the entry after the article is typed. The case with 0 thus
            // tests the entry's own factor, while the article's record still says 12.
            entry(0).conversion_factor = units(c.factor);
            ASSERT_OK(type_into(0, "RMUM"_cc, Text<4>(c.unit)));
            ASSERT_OK(type_into(0, "RMVA"_cc, euros("24.00")));
            ASSERT_OK(type_into(0, "RMQT"_cc, units(2)));
            EXPECT_EQ(entry(0).fiscal_quantity, units(c.fiscal)) << c.unit << " " << c.factor;
            // The fiscal quantity is ready on the entry as soon as the quantity is typed. The
            // fiscal unit value is looked at in the stored row, so the rows are collected first.
            ASSERT_OK(collect_movement_rows(state()));
            EXPECT_TRUE(collected_rows().at(0).fiscal_unit_value == euros(c.fiscal_value)) << c.unit << c.factor;
        });
    }
    // The first row still holds BOX from the last case. KG is neither its unit nor its second
    // unit, so no factor could convert it.
    driver.call([&] { EXPECT_EQ(type_into(0, "RMUM"_cc, Text<4>("KG")), msg::unit_not_of_article); });
}

TEST_F(MovementRows, ATotalTypedGivesTheUnitValueAndIsRefusedWithoutAQuantity) {
    DBMGRecord carton = article("BOX");
    carton.second_unit = Text<4>("CT");
    carton.unit_factor = units(12);
    add(carton);
    driver.call([&] {
        set_type(MovementType::Load);
        load_movement_entries(state(), false);
        ASSERT_OK(type_article(0, "BOX"));
        // The unit value is the total divided by the quantity. With a quantity of zero there is
        // nothing to divide by, so the total is refused and not merely kept without a unit value.
        EXPECT_EQ(type_into(0, "RMVT"_cc, euros("100.00")), msg::total_without_quantity);
        EXPECT_TRUE(entry(0).shown.rmvt == AmountPair{}) << "the row keeps the total it had";

        ASSERT_OK(type_into(0, "RMQT"_cc, units(8)));
        ASSERT_OK(type_into(0, "RMVT"_cc, euros("100.00")));
        // 100.00 divided by the 8 typed just before gives 12.50.
        EXPECT_TRUE(entry(0).shown.rmva == euros("12.50")) << entry(0).shown.rmva;

        // With VAT, the total is the row's quantity times the value with VAT, whatever the fiscal quantity.
        ASSERT_OK(type_into(0, "RMUM"_cc, Text<4>("CT")));
        ASSERT_OK(type_into(0, "RMQT"_cc, units(2)));
        // The number 2200 with two decimals is a rate of 22.00 percent. It is set on the entry
        // before the total is typed, because the values with VAT are worked out at that moment.
        entry(0).vat_rate = Percent::from_units(2200, 2);
        // 48.00 for 2 cartons is 24.00 each, and 24.00 * 1.22 = 29.28 with VAT. The total is 29.28
        // * 2 = 58.56. Multiplying by the fiscal quantity of 24 would give twelve times as much.
        ASSERT_OK(type_into(0, "RMVT"_cc, euros("48.00")));
        EXPECT_EQ(entry(0).fiscal_quantity, units(24));
        EXPECT_TRUE(entry(0).value_with_vat == euros("29.28")) << entry(0).value_with_vat;
        EXPECT_TRUE(entry(0).total_with_vat == euros("58.56")) << entry(0).total_with_vat;
    });
}

TEST_F(MovementRows, AnArticleTypedTakesThePriceOfTheCausalAndCodesThatLeadNowhereAreRefused) {
    DBMGRecord screw = article("VITE");
    screw.sale_price = euros("10.00");
    screw.promotional_discount = "10";
    // The active supplier is counted from 1 while the array starts at 0, so supplier 2 is
    // suppliers[1]. Its 6.00 is the purchase price expected below.
    screw.active_supplier = 2;
    screw.suppliers[1].price = euros("6.00");
    add(screw);
    // ASS1 names ASS2 as its primary and ASS2 names ASS1. Following the links from either never
    // reaches an ordinary article, so the search must stop by itself.
    DBMGRecord first = article("ASS1", ArticleType::Associated);
    first.primary_article = Text<16>("ASS2");
    add(first);
    DBMGRecord second = article("ASS2", ArticleType::Associated);
    second.primary_article = Text<16>("ASS1");
    add(second);
    DBMGRecord link = article("ASS3", ArticleType::Associated);
    link.primary_article = Text<16>("VITE");
    add(link);
    struct Case {
        MovementType type;
        int causal; ///< 0 for none
        const char* price;
    };
    // A customer return is priced at the purchase price, as a purchase is; a sale at the sale price.
    for (const Case& c : {Case{MovementType::Load, 3, "6.00"}, Case{MovementType::Load, 2, "6.00"},
                          Case{MovementType::Unload, 6, "10.00"}, Case{MovementType::Unload, 0, "6.00"}}) {
        driver.call([&] {
            set_type(c.type);
            load_movement_entries(state(), false);
            // The causal of the previous case would otherwise remain in the state, and the case
            // with 0, meant to have none, would be priced by it.
            state().causal.reset();
            if (c.causal != 0)
                set_causal(static_cast<StockCausalType>(c.causal));
            ASSERT_OK(type_article(0, "ASS3"));
            // The row takes the code of the primary article and also its price. ASS3 itself has no
            // price, so one taken from it would be zero.
            EXPECT_EQ(text_of(entry(0).shown.rmca), "VITE") << "an associated article stands for its primary";
            EXPECT_TRUE(entry(0).shown.rmva == euros(c.price)) << c.causal << " " << entry(0).shown.rmva;
        });
    }
    driver.call([&] {
        // Causal type 5 gives 10.00 less the 10 percent promotion, that is 9.00. Type 6 gave the
        // full 10.00 above, so the discount depends on the causal and not on the article alone.
        EXPECT_TRUE(price_for_causal(screw, 5, MovementType::Unload) == euros("9.00")) << "less its promotion";
        EXPECT_EQ(type_article(1, "ASS1"), msg::linked_article_unreadable) << "articles that name each other";
        EXPECT_EQ(type_article(1, "#VITE"), msg::article_code_reserved);
        EXPECT_EQ(type_article(1, "NESSUNO"), msg::code_not_found);
    });
}

TEST_F(MovementRows, WithTheScannerOnARepeatedArticleAddsToItsRowAndANewOneStartsAtOne) {
    add(article("VITE"));
    add(article("DADO"));
    set_status([](SystemStatus& status) { status.scanner = ScannerFlags::Enabled; });
    driver.call([&] {
        set_type(MovementType::Load);
        load_movement_entries(state(), false);
        ASSERT_OK(type_article(0, "VITE"));
        ASSERT_OK(type_article(1, "DADO"));
        EXPECT_EQ(entry(0).shown.rmqt, units(1));
        // The article typed in the third row is already in the first. The quantity there goes from
        // 1 to 2 and the third row is blanked, so the article stays on a single row.
        ASSERT_OK(type_article(2, "VITE"));
        EXPECT_TRUE(entry(2).shown.rmca.is_blank());
        EXPECT_EQ(entry(0).shown.rmqt, units(2));
        EXPECT_EQ(entry(0).fiscal_quantity, units(2));
        // The repeated article is found on an earlier page too.
        archive.window.current_page = 0;
        must_grow(2);
        archive.window.current_page = 1;
        // Row 5 of the second page is entry 105. The first DADO is entry 1, on a page not shown,
        // so the search must cover the entries and not just the form.
        ASSERT_OK(type_article(5, "DADO"));
        EXPECT_TRUE(entry(105).shown.rmca.is_blank());
        EXPECT_EQ(entry(1).shown.rmqt, units(2));
    });
    // A stored row given a repeated article loses only its code: its stored quantity still goes back to its article.
    driver.call([&] {
        archive.window.current_page = 0;
        put_rows({stored_row("VITE", 4, "2.00"), stored_row("DADO", 3, "1.00")});
        load_movement_entries(state(), false);
        // The id of the article that the row had when loaded is noted, to compare after the code
        // is blanked. Without it and the loaded quantity of 3, the stock shown for the article
        // would no longer take the stored row into account.
        const auto nut = entry(1).loaded_article_id.get();
        ASSERT_NE(nut, 0);
        ASSERT_OK(type_article(1, "VITE"));
        EXPECT_TRUE(entry(1).shown.rmca.is_blank());
        EXPECT_EQ(entry(1).loaded_article_id.get(), nut);
        EXPECT_EQ(entry(1).loaded_fiscal_quantity, units(3));
        // The stored 4 plus the one just read.
        EXPECT_EQ(entry(0).shown.rmqt, units(5));
    });
    set_status([](SystemStatus& status) { status.scanner = ScannerFlags::None; });
    driver.call([&] {
        // No other rows were put in between, so this load starts again from the rows of VITE and
        // DADO. Typing VITE over the second one clears its quantity of 3, and the repeated article
        // is not merged into the first row.
        load_movement_entries(state(), false);
        ASSERT_OK(type_article(0, "VITE"));
        ASSERT_OK(type_article(1, "VITE"));
        EXPECT_EQ(entry(1).shown.rmqt, Quantity{}) << "without the scanner a row starts empty";
    });
}

TEST_F(MovementRows, TwoCartonsOfTwelvePostTwentyFourPiecesAndALongMovementSurvivesItsSaveAndReload) {
    DBMGRecord carton = article("BOX");
    carton.second_unit = Text<4>("CT");
    carton.unit_factor = units(12);
    add(carton);
    driver.call([&] {
        // The causal is stored as a record because the movement goes through the database, which
        // has only the code in the movement's head to find it by. Its type, Purchase, decides
        // which total of the article receives the goods.
        TBCMRecord purchase{};
        purchase.code = Text<4>("ACQ");
        purchase.description = Text<40>("Acquisto");
        purchase.goods = CausalGoods::Own;
        purchase.type = StockCausalType::Purchase;
        ASSERT_OK(db::append(purchase));
        set_type(MovementType::Load);
        load_movement_entries(state(), false);
        for (int row = 0; row < 250; ++row) {
            // Rows are typed by their place on the page shown, so the page changes at 100 and 200.
            // The store must also grow before the first entry of the new page is touched.
            if (row == 100)
                archive.window.current_page = 1;
            if (row == 200)
                archive.window.current_page = 2;
            if (row % 100 == 0)
                must_grow(row / 100 + 1);
            const int on_page = row % 100;
            ASSERT_OK(type_article(on_page, "BOX"));
            ASSERT_OK(type_into(on_page, "RMUM"_cc, Text<4>("CT")));
            ASSERT_OK(type_into(on_page, "RMVA"_cc, euros("24.00")));
            ASSERT_OK(type_into(on_page, "RMQT"_cc, units(2)));
        }
        head().causal = Text<4>("ACQ");
        head().date = *day_from_calendar({2025, 3, 10});
        ASSERT_OK(collect_movement_rows(state()));
        db::Request<DBMVRecord> movement;
        movement.record = head();
        // The request receives the rows as the collect left them in the window's buffer. The
        // insert then works on what a save would really hand over.
        movement.rows = collected_rows();
        ASSERT_EQ(movement.rows.size(), 250u);
        const RecordId id = movement.insert().value();
        ASSERT_GT(id, 0);

        DBMGRecord read;
        ASSERT_GT(db::value_or_reported(db::find(read, ArticleKey::by_code, Text<16>("BOX"))), 0);
        const StockTotal& purchases = read.stock[0].latest.purchases;
        // Each of the 250 rows posts 2 * 12 = 24 pieces, 6000 in all. Posting the quantity as
        // typed would give just 500.
        EXPECT_EQ(purchases.quantity, units(250 * 24));
        // Each row is worth 2 * 24.00 = 48.00, and 250 of them make 12000.00. The total holds only
        // if quantity and unit value are converted together.
        EXPECT_TRUE(purchases.value.second == euro("12000.00")) << purchases.value;
        EXPECT_TRUE(movement.rows[0].fiscal_unit_value == euros("2.00")) << "48,00 for the 24 pieces";

        db::Request<DBMVRecord> reloaded;
        ASSERT_OK(reloaded.load(id));
        head() = reloaded.record;
        put_rows(reloaded.rows);
        // The typing ended on the third page. Loading starts again from the first, as when a
        // record is newly shown.
        archive.window.current_page = 0;
        load_movement_entries(state(), false);
        for (const int n : {0, 99, 100, 249}) {
            EXPECT_EQ(text_of(entry(n).shown.rmca), "BOX") << n;
            EXPECT_EQ(text_of(entry(n).shown.rmum), "CT") << n;
            EXPECT_EQ(entry(n).fiscal_quantity, units(24)) << n;
            // The total is shown in the unit typed, 2 * 24.00 = 48.00, although 24 pieces at 2.00
            // were posted. Both views of the row must survive the reload.
            EXPECT_TRUE(entry(n).shown.rmvt == euros("48.00")) << n;
        }
        EXPECT_TRUE(entry(250).shown.rmca.is_blank());
    });
}

class MovementKits : public MovementRows {
protected:
    // These are the components that a kit can find, and the plain rows that surround it. Among the
    // components BULLONE alone has a sale price, so a 3.00 in a row can have come from nowhere
    // else.
    MovementKits() {
        DBMGRecord bolt = article("BULLONE");
        bolt.sale_price = euros("3.00");
        add(bolt);
        add(article("DADO"));
        add(article("ROND"));
        for (const char* code : {"R1", "R2", "R3", "R4", "R5"})
            add(article(code));
    }

    void add_kit(std::string_view code, const std::vector<DBMXRow>& parts) {
        driver.call([&] {
            // A kit is stored through a request, not with add(), because its components are rows
            // of the article's record and must be written together with it.
            db::Request<DBMGRecord> kit;
            kit.record = article(code, ArticleType::Kit);
            kit.rows = parts;
            ASSERT_OK(kit.insert());
        });
    }
    static DBMXRow part(std::string_view code, int quantity, std::string_view price) {
        DBMXRow made{};
        made.article = Text<16>(code);
        made.quantity = units(quantity);
        // A price of -1 stands for "take the component's own sale price" and is set in both halves
        // of the pair. Any other text goes through euros(), so "0" is a real price of zero.
        made.price = price == "-1" ? AmountPair{Amount::from_units(-1, 0), Amount::from_units(-1, 0)} : euros(price);
        return made;
    }

    /// The rows R1 to R5, each with a lot list of its own, and the kit typed over the second.
    void five_rows_with_kit_on_second(std::string_view kit, int kits) {
        set_type(MovementType::Load);
        load_movement_entries(state(), false);
        for (int n = 0; n < 5; ++n) {
            ASSERT_OK(type_article(n, "R" + std::to_string(n + 1)));
            // Each row gets a lot named after its number. When the rows move, the name tells whose
            // list it was.
            row_lots(state(), n) = {LotListEntry{.identifier = Text<30>("L" + std::to_string(n + 1))}};
        }
        ASSERT_OK(type_article(1, kit));
        // The number of kits is put where the dialog that asks for it would leave it. It must be
        // set before the explosion, which multiplies the components by it.
        sub_dialogs(archive).result_quantity = units(kits);
        explode_kit_into_rows(state());
    }
};

TEST_F(MovementKits, AKitBecomesItsComponentsTimesTheKitsAndTheRowsAfterItMoveDownWithTheirLots) {
    add_kit("KIT", {part("BULLONE", 2, "-1"), part("DADO", 3, "0"), part("ROND", 1, "0.50")});
    driver.call([&] {
        five_rows_with_kit_on_second("KIT", 2);
        // Three components take the place of one row, so R3 moves from entry 2 to entry 4 and
        // seven rows are in use. R2 is gone because the kit was typed over it.
        const std::vector<std::string> codes{"R1", "BULLONE", "DADO", "ROND", "R3", "R4", "R5"};
        for (std::size_t n = 0; n < codes.size(); ++n)
            EXPECT_EQ(text_of(entry(static_cast<int>(n)).shown.rmca), codes[n]) << n;
        EXPECT_TRUE(entry(7).shown.rmca.is_blank());
        // Each component's quantity is multiplied by the 2 kits: 2 * 2 = 4 of BULLONE and 3 * 2 =
        // 6 of DADO.
        EXPECT_EQ(entry(1).shown.rmqt, units(4));
        EXPECT_EQ(entry(2).shown.rmqt, units(6));
        EXPECT_TRUE(entry(1).shown.rmva == euros("3.00")) << "-1 takes the component's sale price";
        EXPECT_TRUE(entry(2).shown.rmva == AmountPair{}) << "a price of 0 stays";
        // One ROND for each of the 2 kits at 0.50 makes 1.00, so the total is worked out as well
        // as the unit value.
        EXPECT_TRUE(entry(3).shown.rmvt == euros("1.00"));
        EXPECT_EQ(text_of(state().lots[4].at(0).identifier), "L3") << "a moved row keeps its lots";
        // Entry 2 held R3 and its lot before the move and now holds DADO. A list left behind here
        // would give R3's lot to another article.
        EXPECT_TRUE(state().lots[2].empty());
    });
}

TEST_F(MovementKits, AMissingFirstComponentLeavesNoKitRowAndTheMissingOnesAreNamed) {
    add_kit("KIT", {part("NOTHERE", 1, "0"), part("DADO", 1, "0"), part("GONE", 1, "0")});
    // The kit raises an alert while it is exploded. The alert is read and answered after the call
    // has returned, outside the program.
    driver.call([&] { five_rows_with_kit_on_second("KIT", 1); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("NOTHERE, GONE"));
    driver.answer("Correggi");
    driver.call([&] {
        EXPECT_TRUE(entry(1).shown.rmca.is_blank()) << "the kit is no row of a movement";
        // Each component keeps its place even when its article is not found: blank, DADO, blank.
        // R3 therefore moves down by two, just as if all three had been found.
        EXPECT_EQ(text_of(entry(2).shown.rmca), "DADO");
        EXPECT_TRUE(entry(3).shown.rmca.is_blank());
        EXPECT_EQ(text_of(entry(4).shown.rmca), "R3");
        ASSERT_OK(collect_movement_rows(state()));
        // Of the seven places, the two blank ones are dropped. R1, DADO, R3, R4 and R5 remain.
        EXPECT_EQ(archive.window.rows_in_use, 5) << "blank rows are not stored";
    });
}

TEST_F(MovementKits, AKitWithoutComponentsIsSaidAndKeptForTheUserAndACancelledKitIsNoRow) {
    add_kit("VUOTO", {});
    add_kit("KIT", {part("DADO", 1, "0")});
    driver.call([&] { five_rows_with_kit_on_second("VUOTO", 1); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("VUOTO"));
    driver.answer("Correggi");
    driver.call([&] {
        EXPECT_EQ(text_of(entry(1).shown.rmca), "VUOTO") << "the row stays for the user to correct";
        // With no components there is nothing to make room for, so the rows below the kit stay
        // where they were.
        EXPECT_EQ(text_of(entry(2).shown.rmca), "R3");

        ASSERT_OK(type_article(1, "KIT"));
        // Cancelling blanks the row where the kit was typed and moves no other. The gap closes
        // only when the rows are collected.
        cancel_kit_row(state());
        EXPECT_TRUE(entry(1).shown.rmca.is_blank());
        ASSERT_OK(collect_movement_rows(state()));
        std::vector<std::string> stored;
        for (const DBRMRow& row : collected_rows())
            stored.push_back(text_of(row.article));
        EXPECT_EQ(stored, (std::vector<std::string>{"R1", "R3", "R4", "R5"}));
    });
}

TEST_F(MovementKits, AKitOfOneComponentOnAFullPageNeedsNoOtherPage) {
    add_kit("KIT", {part("DADO", 1, "0")});
    driver.call([&] {
        set_type(MovementType::Load);
        // All hundred entries of the page are in use, so any row pushed down would need a second
        // page.
        std::vector<DBRMRow> rows(100, stored_row("R1", 1, "1.00"));
        put_rows(rows);
        load_movement_entries(state(), false);
        ASSERT_OK(type_article(50, "KIT"));
        sub_dialogs(archive).result_quantity = units(1);
        explode_kit_into_rows(state());
        // One component replaces one row, so no entry moves and the store must not grow. Room has
        // to be reckoned by the rows added, components less one, which here is zero.
        EXPECT_EQ(row_entry_count(archive), 100);
        EXPECT_EQ(text_of(entry(50).shown.rmca), "DADO");
    });
}

TEST_F(MovementRows, ARowShowsTheStockAsTheMovementLeavesItInTheClassesOfItsTitles) {
    DBMGRecord screw = article("VITE");
    ProgressiveBlock& block = screw.stock[0].latest;
    // The opening 10 are the 7 and 3 of the first two titles. The 4 at third parties are kept
    // apart from them and do not count in the stock.
    block.opening_stock.quantity = units(10);
    block.in_deposit[0] = units(7);  // title 01, available
    block.in_deposit[1] = units(3);  // title 02, committed
    block.in_deposit[30] = units(4); // title 50, at third parties
    add(screw);
    driver.call([&] {
        // The classes use the same index as the quantities of the titles: title 01 is at 0, but
        // title 50 is at 30, not 49.
        state().titles[0].state = GoodsState::Available;
        state().titles[1].state = GoodsState::Committed;
        state().titles[30].state = GoodsState::AtThirdParties;

        // The stored rows are in the stock already: a load raised from 5 to 8 adds 3.
        set_type(MovementType::Load);
        head().entry_deposit = Text<2>("01");
        put_rows({stored_row("VITE", 5, "1.00")});
        load_movement_entries(state(), false);
        ASSERT_OK(type_into(0, "RMQT"_cc, units(8)));
        RowStock figures = compute_row_stock(state(), 0);
        // The typed 8 less the stored 5 leaves 3 to add: 10 + 3 = 13 in stock and 7 + 3 = 10
        // available. Adding the whole 8 would count the stored 5 twice.
        EXPECT_EQ(figures.stock, units(13));
        EXPECT_EQ(figures.available, units(10));
        EXPECT_EQ(figures.committed, units(3));

        // Between two titles of one class nothing changes; into another class the quantity moves.
        set_type(MovementType::DepositTransfer);
        head().exit_deposit = Text<2>("01");
        figures = compute_row_stock(state(), 0);
        EXPECT_EQ(figures.available, units(7));
        head().entry_deposit = Text<2>("02");
        figures = compute_row_stock(state(), 0);
        // The same difference of 3 now leaves title 01 for title 02: 7 - 3 = 4 available and 3 + 3
        // = 6 committed. The classes change while their sum stays at 10.
        EXPECT_EQ(figures.available, units(4));
        EXPECT_EQ(figures.committed, units(6));

        // Goods of third parties are counted in the titles 50 to 59.
        set_causal(StockCausalType::Purchase, CausalGoods::ThirdParty);
        DBMGRecord read;
        ASSERT_GT(db::value_or_reported(db::find(read, ArticleKey::by_code, Text<16>("VITE"))), 0);
        // The sums are taken from the stored article alone, without the row being edited. With a
        // causal of third parties' goods the 7 of title 01 are left out, so nothing is available.
        figures = sum_title_classes(state(), read);
        EXPECT_EQ(figures.third_parties, units(4));
        EXPECT_EQ(figures.available, Quantity{});
    });
}

} // namespace
