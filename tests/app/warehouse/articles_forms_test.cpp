// The article window over stored articles: what a save takes from the pages and what it keeps of the record, a
// kit's rows packed from the first, and the active supplier of a record that names none.
#include "app/archives/form_values.h"
#include "app/archives/record_forms.h"
#include "app/shell/archive_desc.h"
#include "app/shell/program_prefs.h"
#include "app/warehouse/articles/standard_article.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/warehouse/messages.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <cstring>
#include <vector>

namespace {

// 2000 gives 20,00.
Quantity hundredths(std::int64_t n) { return Quantity::from_units(n, 2); }

// The pair holds one sum twice: first in whole units, 19 to the cent, then in cents with two
// decimals. euro(9000) is 171000 and 90,00.
AmountPair euro(std::int64_t cents) { return {Amount::from_units(cents * 19, 0), Amount::from_units(cents, 2)}; }

/// A block of figures of its own for each year and kind, so that a block put in the place of another shows.
ProgressiveBlock block_of(int seed) {
    // Quantities and values start far apart, and the seeds in use (0, 5, 10 and 15) move each by a
    // few hundredths, so the four blocks of a record differ in every figure set here. The deposits
    // filled include a high one, 35, so that a form which handles only the first few would show.
    ProgressiveBlock block{};
    block.opening_stock = {hundredths(1000 + seed), euro(5000 + seed)};
    block.purchases = {hundredths(2000 + seed), euro(9000 + seed)};
    block.sales = {hundredths(700 + seed), euro(4000 + seed)};
    block.last_cost = euro(450 + seed);
    block.in_deposit[0] = hundredths(300 + seed);
    block.in_deposit[35] = hundredths(200 + seed);
    block.counted_in_deposit[4] = hundredths(100 + seed);
    block.own_goods = hundredths(2300 + seed);
    block.third_party_goods = hundredths(200 + seed);
    return block;
}

/// Over the bytes of a field, whatever it holds.
template <class Field>
void fill_pattern(Field& field, std::uint8_t seed) {
    // Each byte is one more than the byte before it, wrapping after 255, so a field that was
    // shifted, cut short or cleared no longer matches. From seed 0x11 the bytes run 0x11, 0x12,
    // 0x13.
    auto* const bytes = reinterpret_cast<std::uint8_t*>(&field);
    for (std::size_t i = 0; i < sizeof field; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i);
}

template <class T>
bool same_bytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Fixture for articles already in the archive. store_article writes a record full of telling
// figures and keeps it in stored_; a test opens it, changes something, and holds the collected or
// saved record against that copy. The same stored_ serves every article, so it describes the last
// one stored.
class ArticleWindow : public EmptyArchiveProgram {
protected:
    /// An article as postings and earlier saves leave it: figures in every block, bytes that no form shows.
    RecordId store_article(const char* code, const std::function<void(DBMGRecord&)>& change = {}) {
        RecordId id = 0;
        driver.call([&] {
            // The article is appended with the few fields it needs; the figures follow in a second
            // write, once its id is known.
            DBMGRecord article{};
            article.code = Text<16>(code);
            article.description = "Vite a testa piatta";
            article.type = ArticleType::Standard;
            ASSERT_OK(db::append(article));
            id = db::find_id(ArticleKey::by_code, article.code).value();
            ASSERT_OK(db::modify<DBMGRecord>(id, [&](DBMGRecord& stored) {
                // Year 0 is the current one and year 1 the previous. Days and figures differ
                // between them, so that one year's data written over the other's is noticed.
                for (int year = 0; year < 2; ++year) {
                    stored.stock[year].latest = block_of(10 * year);
                    stored.stock[year].taken_over = block_of(10 * year + 5);
                    stored.rotation[year] = {DayNumber(45000 + year), hundredths(350 + year)};
                    stored.fifo[year] = {DayNumber(45100 + year), hundredths(900 + year), euro(2700 + year)};
                }
                stored.surcharge = Percent::from_units(250, 2);
                stored.price_trend = -1;
                // Each field gets a seed of its own, so that the contents of one cannot pass for
                // those of another.
                fill_pattern(stored.reserved_736, 0x11);
                fill_pattern(stored.reserved_906, 0x22);
                fill_pattern(stored.reserved_992, 0x33);
                fill_pattern(stored.reserved_1006, 0x44);
                fill_pattern(stored.recalculation, 0x55);
                fill_pattern(stored.reserved_3772, 0x66);
                stored.ordered_by_customers = hundredths(400);
                stored.ordered_from_suppliers = hundredths(600);
                // Runs last, so a test can override any of the figures above.
                if (change)
                    change(stored);
            }));
            // Read back from the archive instead of copied from the record above, so that the
            // comparison starts from what is really stored.
            ASSERT_OK(db::read(stored_, id));
        });
        return id;
    }

    DialogDriver open_article(RecordId id) {
        return open_table(DBMGRecord::archive_code, RecordCommand::ShowRecord, id);
    }

    DBMGRecord read_back(RecordId id) {
        DBMGRecord read{};
        driver.call([&] { ASSERT_OK(db::read(read, id)); });
        return read;
    }

    /// The record as the window's collect leaves it, each time it runs.
    std::vector<std::uint8_t> collected(DialogDriver& window) {
        // The bytes are copied out because the archive description has one record buffer, which
        // the next collect fills again. Nothing is written to the archive here.
        std::vector<std::uint8_t> record;
        driver.call([&] {
            ArchiveDesc& archive = *find_archive_desc(DBMGRecord::archive_code);
            ASSERT_OK(collect_record_form(archive, window.window(), window.dialog()));
            record.assign(archive.window.record.begin(), archive.window.record.end());
        });
        return record;
    }

    // Holds a record against the stored one in two ways: what the form does not show is compared
    // whole, and what it shows is compared figure by figure. The last argument tells in a failure
    // whether the collected or the saved record was wrong.
    static void expect_hidden_kept(const DBMGRecord& saved, const DBMGRecord& stored, const char* when) {
        EXPECT_TRUE(saved.surcharge == stored.surcharge) << when;
        EXPECT_EQ(saved.price_trend, stored.price_trend) << when;
        EXPECT_TRUE(same_bytes(saved.reserved_736, stored.reserved_736)) << when;
        EXPECT_TRUE(same_bytes(saved.reserved_906, stored.reserved_906)) << when;
        EXPECT_TRUE(same_bytes(saved.reserved_992, stored.reserved_992)) << when;
        EXPECT_TRUE(same_bytes(saved.reserved_1006, stored.reserved_1006)) << when;
        EXPECT_TRUE(same_bytes(saved.recalculation, stored.recalculation)) << when;
        EXPECT_TRUE(same_bytes(saved.reserved_3772, stored.reserved_3772)) << when;
        // The take-over blocks and the previous year's figures: the window works in the current year.
        EXPECT_TRUE(same_bytes(saved.stock[0].taken_over, stored.stock[0].taken_over)) << when;
        EXPECT_TRUE(same_bytes(saved.stock[1], stored.stock[1])) << when;
        EXPECT_TRUE(same_bytes(saved.rotation[1], stored.rotation[1])) << when;
        EXPECT_TRUE(same_bytes(saved.fifo[1], stored.fifo[1])) << when;
        // What the form shows of the current year comes back as it was.
        const ProgressiveBlock &now = saved.stock[0].latest, &then = stored.stock[0].latest;
        // Of the pairs of amounts the second one is compared, and of the dated figures the figure
        // without its day.
        EXPECT_TRUE(now.purchases.quantity == then.purchases.quantity) << when;
        EXPECT_TRUE(now.last_cost.second == then.last_cost.second) << when;
        EXPECT_TRUE(now.in_deposit[35] == then.in_deposit[35]) << when;
        EXPECT_TRUE(now.counted_in_deposit[4] == then.counted_in_deposit[4]) << when;
        EXPECT_TRUE(now.own_goods == then.own_goods) << when;
        EXPECT_TRUE(saved.rotation[0].index == stored.rotation[0].index) << when;
        EXPECT_TRUE(saved.fifo[0].value.second == stored.fifo[0].value.second) << when;
        EXPECT_TRUE(saved.ordered_by_customers == stored.ordered_by_customers) << when;
    }

    /// What the standard form's procedure answers to a change of the field, as the form shows it now.
    ErrorCode changed(DialogDriver& window, FourCharCode field) {
        // The procedure is called directly, so a refusal comes back as an error code that a test
        // can compare, with no alert to answer.
        ErrorCode answer = ok;
        driver.call([&] {
            FormView& view = FormDriver(driver, window).view();
            // The call is given the form's own view, so what the procedure changes can be read
            // from the form afterwards.
            FieldCall call{.view = view, .record = view.record(), .code = field, .n = 1};
            answer = dbmg_standard_field_proc(call);
        });
        return answer;
    }

    // The record as store_article last left it in the archive, the base of the comparisons.
    DBMGRecord stored_{};
};

// Collecting the form must be repeatable. If it moved or added to what it finds in the record, a
// second run would spoil fields that the first had left right, and the save would store the
// damage.
TEST_F(ArticleWindow, CollectingTwiceGivesTheSameRecordAndASaveKeepsWhatNoFormShows) {
    const RecordId id = store_article("A001");
    DialogDriver window = open_article(id);
    window.press("Modifica");
    // A real change on the page, so that there is something to save and the hidden fields are kept
    // through an actual update.
    FormDriver(driver, window).enter("MGDE", "Vite zincata");
    // The check before the store runs the collect too: the second must find what the first put back.
    const std::vector<std::uint8_t> first = collected(window);
    EXPECT_EQ(collected(window), first);
    DBMGRecord collected_record{};
    // The sizes must agree before the copy below, which would otherwise read or leave bytes
    // outside the record.
    ASSERT_EQ(first.size(), sizeof collected_record);
    std::memcpy(&collected_record, first.data(), sizeof collected_record);
    expect_hidden_kept(collected_record, stored_, "collected");

    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    const DBMGRecord saved = read_back(id);
    EXPECT_EQ(saved.description, "Vite zincata");
    // The same comparison after the save, on the record read from the archive: the collect alone
    // could be right and the store still lose something.
    expect_hidden_kept(saved, stored_, "saved");
}

// The counterpart of the test above: a figure that the form shows and the user changes must reach
// the record, and take nothing else with it.
TEST_F(ArticleWindow, AProgressiveTypedOverIsStoredAndTheRestKept) {
    const RecordId id = store_article("A001");
    DialogDriver window = open_article(id);
    window.press("Modifica");
    window.choose("PAGE", "Progressivi");
    FormDriver form(driver, window);
    // The current year's latest block has seed 0, so its purchases are 2000 hundredths.
    EXPECT_EQ(form.text("MGAQ"), "20,00");
    form.enter("MGAQ", "25");
    form.enter("MGAV", "95");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    const DBMGRecord saved = read_back(id);
    EXPECT_TRUE(saved.stock[0].latest.purchases.quantity == 25_dec);
    EXPECT_TRUE(saved.stock[0].latest.purchases.value.second == 95_dec);
    // A neighbouring figure of the same block, which was not typed over.
    EXPECT_TRUE(saved.stock[0].latest.sales.quantity == stored_.stock[0].latest.sales.quantity);
    EXPECT_TRUE(same_bytes(saved.stock[1], stored_.stock[1]));
}

TEST_F(ArticleWindow, ARecordThatNamesNoActiveSupplierShowsAndSavesTheFirst) {
    const RecordId id = store_article("A001", [](DBMGRecord& article) {
        // Zero names no supplier, although two are filled in. The form then has to fall back on
        // the first.
        article.active_supplier = 0;
        article.suppliers[0].code = "F00001";
        article.suppliers[0].discount = "10";
        article.suppliers[1].code = "F00002";
    });
    DialogDriver window = open_article(id);
    window.choose("PAGE", "Prezzi e fornitore");
    EXPECT_EQ(FormDriver(driver, window).text("MGCF"), "F00001");
    EXPECT_EQ(FormDriver(driver, window).text("MGSA"), "10");
    window.press("Modifica");
    // The change is made on another page, so that the supplier's fields are saved without having
    // been touched.
    window.choose("PAGE", "Dati generali");
    FormDriver(driver, window).enter("MGDE", "Vite zincata");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    const DBMGRecord saved = read_back(id);
    // The active supplier is counted from 1, so 1 stands for suppliers[0]. The save writes the
    // number that the form had assumed, and both suppliers keep their places.
    EXPECT_EQ(saved.active_supplier, 1);
    EXPECT_EQ(saved.suppliers[0].code, "F00001");
    EXPECT_EQ(saved.suppliers[1].code, "F00002");
}

TEST_F(ArticleWindow, AKitStoresItsComponentsPackedFromTheFirstRow) {
    // The components are stored first, so that the kit's rows name articles that exist.
    for (const char* code : {"VITE", "DADO", "RONDELLA"})
        store_article(code);
    DialogDriver window = open_table(DBMGRecord::archive_code, RecordCommand::New);
    window.choose("TIPO", "Kit");
    FormDriver head(driver, window);
    head.enter("MGCD", "KIT1");
    head.enter("MGDE", "Kit di fissaggio");
    // The rows are on a form of their own, so they need a second driver beside the one for the
    // head.
    FormDriver rows(driver, window, "FM02");
    // Rows 2, 4, 5 and 6 are left empty on purpose, to give the save gaps to close.
    for (const auto& [row, code] : {std::pair{1, "VITE"}, std::pair{3, "DADO"}, std::pair{7, "RONDELLA"}}) {
        rows.enter("MXCD", code, row);
        rows.enter("MXQT", "2", row);
    }
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;

    std::vector<std::pair<int, std::string>> parts;
    driver.call([&] {
        const RecordId kit = db::find_id(ArticleKey::by_code, Text<16>("KIT1")).value();
        // Ends the lambda when the kit was not stored; parts then stays empty and the comparison
        // below fails as well.
        ASSERT_NE(kit, 0);
        // The kit's rows are found through its record id, not its code.
        db::Scan<DBMXRow> rows_of_kit(KitPartKey::by_master, Int32(static_cast<std::int32_t>(kit)));
        for (const DBMXRow& part : rows_of_kit)
            parts.emplace_back(part.head.number.get(), std::string(part.article.trimmed()));
        ASSERT_OK(rows_of_kit.status());
    });
    // Rows 1, 3 and 7 are numbered 1, 2 and 3, in the order in which they were typed.
    EXPECT_EQ(parts, (std::vector<std::pair<int, std::string>>{{1, "VITE"}, {2, "DADO"}, {3, "RONDELLA"}}));
}

// Lots cannot be switched on for an article that has moved on or after a date from which the
// company manages them. Each case sets the dates, records at most one movement and asks the
// field's procedure about a yes.
TEST_F(ArticleWindow, LotsAreRefusedForAStoredArticleThatMovedSinceTheCompanysLotDates) {
    const DayNumber january_10 = DTDayFromYMD(2026, 1, 10), february_1 = DTDayFromYMD(2026, 2, 1);
    // One date counts only if its flag is in managed. Without a value in moved, the article has no
    // movement.
    struct Case {
        const char* name;
        LotMovementFlags managed;
        DayNumber loads_since, unloads_since;
        std::optional<std::pair<FiscalYear, DayNumber>> moved;
        ErrorCode expected;
    };
    // The date that must not matter is often set so that it would give the opposite answer. In the
    // third case loads count from 1 February, after the movement of 10 January, so the answer is
    // ok; the unload date of 1 January would refuse it, but unloads are not managed. The fourth
    // has the movement on the very day, which is already too late, and shows that the unload date
    // refuses a load as well.
    const Case cases[] = {
        {"no lot dates in use", LotMovementFlags{}, january_10, january_10, std::pair{FiscalYear::Current, january_10},
         ok},
        {"loads since before the movement", LotMovementFlags::Load, DTDayFromYMD(2026, 1, 1), february_1,
         std::pair{FiscalYear::Current, january_10}, msg::lots_after_movements},
        {"loads since after the movement", LotMovementFlags::Load, february_1, DTDayFromYMD(2026, 1, 1),
         std::pair{FiscalYear::Current, january_10}, ok},
        {"unloads since the day of the movement", LotMovementFlags::Unload, february_1, january_10,
         std::pair{FiscalYear::Current, january_10}, msg::lots_after_movements},
        {"a movement of the previous year", LotMovementFlags::Load, DTDayFromYMD(2025, 6, 1), february_1,
         std::pair{FiscalYear::Previous, DTDayFromYMD(2025, 6, 30)}, msg::lots_after_movements},
        {"no movement at all", LotMovementFlags::Load | LotMovementFlags::Unload, DTDayFromYMD(2020, 1, 1),
         DTDayFromYMD(2020, 1, 1), std::nullopt, ok},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has an article of its own, L1 to L6, because the movements of earlier cases
        // stay in the archive.
        const std::string code = "L" + std::to_string(++n);
        const RecordId id = store_article(code.c_str());
        driver.call([&] {
            if (c.moved) {
                // A purchase: the database refuses a movement whose causal is not of its type, and dates the rows'
                // year by the head's flag.
                if (db::find_id(StockCausalKey::by_code, Text<4>("CF")).value() == 0) {
                    // Added by the first case that needs a movement and found by the later ones.
                    TBCMRecord purchase{};
                    purchase.code = "CF";
                    purchase.goods = CausalGoods::Own;
                    purchase.type = StockCausalType::Purchase;
                    ASSERT_OK(db::append(purchase));
                }
                // The head and its row go in with one request, and the row repeats the head's date
                // and year.
                db::Request<DBMVRecord> movement;
                movement.record.date = c.moved->second;
                movement.record.causal = "CF";
                movement.record.type = MovementType::Load;
                if (c.moved->first == FiscalYear::Previous)
                    movement.record.flags = MovementFlags::PreviousYear;
                DBRMRow row{};
                row.article = Text<16>(code);
                row.date = c.moved->second;
                row.year = c.moved->first;
                row.fiscal_quantity = hundredths(100);
                movement.rows = {row};
                ASSERT_GT(movement.insert().value(), 0);
            }
            // The window reads the company's status again as it shows a record.
            ASSERT_OK(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& status) {
                status.lot_managed_in = c.managed;
                status.lot_loads_since = c.loads_since;
                status.lot_unloads_since = c.unloads_since;
            }));
        });
        DialogDriver window = open_article(id);
        // The yes is put in the form without typing, and the procedure is then asked about it
        // directly.
        driver.call([&] { show(FormDriver(driver, window).view(), "MGLO"_cc, Stored<YesNo>(YesNo::Yes)); });
        EXPECT_EQ(changed(window, "MGLO"_cc), c.expected) << c.name;
    }
}

// The same typed price is read in two ways, according to a preference: without VAT when it is
// zero, with VAT otherwise.
TEST_F(ArticleWindow, ASalePriceTypedWithVatIsKeptAsThePriceWithVatAndTheSalePriceIsItsNet) {
    driver.call([] {
        // The rate must be in the table before an article can refer to it by its code.
        TBAIRecord vat{};
        vat.code = "22";
        vat.description = "Aliquota 22%";
        vat.rate = 22_dec;
        ASSERT_OK(db::append(vat));
    });
    const RecordId id = store_article("A001", [](DBMGRecord& article) { article.vat_code = "22"; });
    DialogDriver window = open_article(id);
    window.choose("PAGE", "Prezzi e fornitore");
    for (const std::int16_t typed_with_vat : {0, 2}) {
        driver.call([&] {
            // Changed while the window stays open, so the preference has to be looked up at each
            // change of the price.
            program_prefs().vat_extraction = typed_with_vat;
            FormView& view = FormDriver(driver, window).view();
            // Price and discount are put back in each pass, so that the second does not start from
            // the results of the first.
            show(view, "MGPR"_cc, euro(12200));
            show(view, "MGSP"_cc, DiscountText("10"));
        });
        EXPECT_EQ(changed(window, "MGPR"_cc), ok);
        const FormDriver form(driver, window);
        const bool with_vat = typed_with_vat != 0;
        // Typed with VAT, 122 is kept in MGPV, the sale price becomes 122 / 1,22 = 100, and less
        // 10% it is 90. Typed without, 122 stays the sale price, MGPV is 122 x 1,22 = 148,84, and
        // less 10% it is 109,80. The discount is taken from the price without VAT in both.
        EXPECT_EQ(form.text("MGPR"), with_vat ? "100,00" : "122,00");
        EXPECT_EQ(form.text("MGPV"), with_vat ? "122,00" : "148,84");
        EXPECT_EQ(form.text("MGPN"), with_vat ? "90,00" : "109,80");
    }
}

} // namespace
