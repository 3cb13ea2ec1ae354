// What the open items' and the deferred VAT's windows work out by themselves: balances, the imbalance of preset due
// dates, the causals that fit, and the rows and instalments that a save sends.
#include "app/ledger/deferred_vat/deferred_vat_figures.h"
#include "app/ledger/open_items/open_item_figures.h"
#include "records/rules/amounts.h"
#include "resources/ledger/journal.h"
#include "tests/records/euro_company.h"

#include <gtest/gtest.h>

namespace {

// The lire half stays at its default; the expected figures are mostly compared in euro through
// `.second`.
AmountPair euro(Amount amount) { return {{}, amount}; }
// Day 0 stands for a date that is not set: the rows built with it below are treated as undated.
DayNumber day(int n) { return DayNumber(n); }

// Builds a row as typed in the window. It carries no journal entry link, and an empty `sign` stays
// blank so that the rule for unsigned rows can be tried.
OpenItemRowEntry movement(int date, std::string_view sign, Amount amount, std::string_view causal = "") {
    return {.rpdd = day(date), .rpse = Text<2>(sign), .rpca = Text<4>(causal), .rpim = euro(amount)};
}

TEST(OpenItemFigures, BalanceAddsPlusRowsAndTakesMinusRows) {
    const CompanyRules rules = euro_rules();
    const struct {
        const char* what;
        std::vector<OpenItemRowEntry> rows;
        // Each balance starts from 1000 + 220 = 1220. A charge and a payment give 1220 + 20 - 1240
        // = 0, and a refund larger than the total is not stopped at zero.
        Amount balance;
    } cases[] = {
        {"no rows", {}, 1220_dec},
        {"a payment", {movement(10, "--", 500_dec)}, 720_dec},
        {"a charge and a payment", {movement(10, "++", 20_dec), movement(11, "--", 1240_dec)}, 0_dec},
        // A row without causal is stored as a "+" row: it counts as one before it is stored.
        {"dated, no sign", {movement(10, "", 30_dec)}, 1250_dec},
        {"undated rows count for nothing", {movement(0, "--", 500_dec), movement(0, "++", 7_dec)}, 1220_dec},
        {"a refund turns it negative", {movement(10, "--", 1300_dec)}, -80_dec},
    };
    for (const auto& c : cases) {
        const OpenItemFigures figures = compute_open_item_balance(rules, euro(1000_dec), euro(220_dec), c.rows);
        // The total is the taxable amount plus the VAT and does not move with the rows; only the
        // balance does.
        EXPECT_EQ(figures.total.second, 1220_dec) << c.what;
        EXPECT_EQ(figures.balance.second, c.balance) << c.what;
    }
}

TEST(OpenItemFigures, ImbalanceCountsOnlyDatedInstalments) {
    const CompanyRules rules = euro_rules();
    std::array<InstalmentEntry, 12> table{};
    EXPECT_EQ(compute_preset_imbalance(rules, euro(1220_dec), table).second, 1220_dec);
    table[0] = {day(100), euro(610_dec)};
    table[1] = {day(130), euro(600_dec)};
    table[2] = {DayNumber(), euro(10_dec)}; // an amount without its date is no instalment
    // 1220 - 610 - 600 leaves 10. The undated third entry is exactly 10, so counting it would
    // wrongly bring the imbalance to 0.
    EXPECT_EQ(compute_preset_imbalance(rules, euro(1220_dec), table).second, 10_dec);
    table[1].amount = euro(610_dec);
    EXPECT_TRUE(adds_up(rules, compute_preset_imbalance(rules, euro(1220_dec), table)));
    // The lire that conversion gives each amount may leave a few lire over: the euro decide.
    EXPECT_TRUE(adds_up(rules, {3_dec, 0_dec}));
    // A single cent in the euro half is enough to fail, even when the lire agree.
    EXPECT_FALSE(adds_up(rules, {0_dec, 0.01_dec}));
}

TEST(OpenItemFigures, CausalsOfHeadAndRows) {
    const struct {
        OpenItemHandling handling;
        // The head takes just the causal that opens an item, while rows take those that increase
        // or decrease it. No handling in the table fits both places.
        bool fits_head;
        std::optional<RowSign> row;
    } cases[] = {
        {OpenItemHandling::None, false, std::nullopt},
        {OpenItemHandling::OpensItem, true, std::nullopt},
        {OpenItemHandling::Increases, false, RowSign::Increases},
        {OpenItemHandling::Decreases, false, RowSign::Decreases},
    };
    for (const auto& c : cases) {
        TBCCRecord causal{};
        causal.open_item_handling = c.handling;
        EXPECT_EQ(check_head_causal(&causal) == ok, c.fits_head) << static_cast<int>(c.handling);
        EXPECT_EQ(row_causal_sign(&causal), c.row) << static_cast<int>(c.handling);
    }
    // An unknown causal arrives as a null pointer. The head answers with a message and the row
    // with no sign, so both must test the pointer before reading the record.
    EXPECT_EQ(check_head_causal(nullptr), msg::causal_not_for_open_items);
    EXPECT_EQ(row_causal_sign(nullptr), std::nullopt);
}

TEST(OpenItemFigures, PresetInstalmentsArePackedAndTheRestCleared) {
    std::array<InstalmentEntry, 12> shown{};
    shown[0] = {day(100), euro(100_dec)};
    shown[1] = {DayNumber(), euro(5_dec)}; // its date removed: the next ones move up
    shown[2] = {day(160), euro(200_dec)};
    shown[11] = {day(400), euro(300_dec)};
    const std::array<InstalmentEntry, 12> packed = pack_preset_instalments(shown);
    EXPECT_EQ(packed[0].due, day(100));
    EXPECT_EQ(packed[1].due, day(160));
    EXPECT_EQ(packed[2].due, day(400));
    EXPECT_EQ(packed[2].amount.second, 300_dec);
    // The slots after the last packed instalment must be blank. Slot 11 has moved to slot 2, and
    // leaving it in place as well would store the 300 twice.
    for (std::size_t i = 3; i < packed.size(); ++i) {
        EXPECT_FALSE(packed[i].due.is_set()) << i;
        EXPECT_FALSE(is_amount_pair_nonzero(packed[i].amount)) << i;
    }
}

TEST(OpenItemFigures, UndatedRowWithData) {
    std::array<OpenItemRowEntry, 4> rows{};
    EXPECT_EQ(first_undated_row_with_data(rows), std::nullopt);
    rows[0] = movement(10, "--", 5_dec);
    rows[2].rpde = Text<24>("resto");
    // The result is a zero-based index. Row 0 passes because it is dated and row 1 because it is
    // blank; row 2 has a text alone, which is already data that would be lost without a date.
    EXPECT_EQ(first_undated_row_with_data(rows), 2);
    rows[2] = {};
    rows[3].rpim = euro(1_dec);
    EXPECT_EQ(first_undated_row_with_data(rows), 3);
}

// Builds a row as read from the archive, under master 7. A `link` of 0 means that no journal entry
// made it. The byte set in `reserved_68` is a marker: it shows later whether a saved row was built
// on the one read or from scratch.
DBRPRow stored(std::int16_t number, int date, Amount amount, std::int32_t link = 0, bool decreases = true) {
    DBRPRow row{};
    row.head = {.master = 7, .number = number};
    row.journal_entry = link;
    row.date = day(date);
    row.amount = euro(amount);
    row.flags = decreases ? OpenItemRowFlags::Decreases : OpenItemRowFlags::None;
    row.reserved_68[0] = 0x5A;
    return row;
}

TEST(OpenItemRows, SaveRenumbersDropsUndatedAndKeepsWhatTheWindowDidNotShow) {
    const std::vector<DBRPRow> loaded = {stored(1, 10, 100_dec), stored(2, 11, 200_dec, 42), stored(3, 12, 300_dec)};
    // The page shows two rows; the third lies past it. The user removed the first row's date and added a "+" row.
    std::array<OpenItemRowEntry, 3> page{};
    // Passing false keeps the row's journal entry link; true, used for a copy, clears it.
    page[0] = row_entry_of(loaded[0], false);
    page[0].rpdd = DayNumber();
    page[1] = row_entry_of(loaded[1], false);
    page[2] = movement(20, "++", 5_dec);
    const std::span<const OpenItemRowEntry> shown = std::span(page).first(2);
    // The arguments are the rows shown, the rows read when the window opened, the rows stored now
    // and the master to write. Here nothing changed meanwhile, so `loaded` serves twice. The
    // undated first row is dropped, and the 200 and 300 rows become numbers 1 and 2.
    std::vector<DBRPRow> rows = rows_to_store(shown, loaded, loaded, 9);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].journal_entry.get(), 42);
    EXPECT_EQ(rows[1].amount.second, 300_dec); // past the page, kept as read
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The master becomes 9 in place of the 7 read, and numbers run from 1 without gaps, also
        // for the row that was past the page.
        EXPECT_EQ(rows[i].head.master.get(), 9);
        EXPECT_EQ(rows[i].head.number.get(), static_cast<int>(i + 1));
    }

    // Shown whole, with the new row after the third.
    std::array<OpenItemRowEntry, 4> whole{page[0], page[1], row_entry_of(loaded[2], false), page[2]};
    rows = rows_to_store(whole, loaded, loaded, 9);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].reserved_68[0], 0x5A) << "what the page does not show stays";
    EXPECT_TRUE(has(rows[1].flags.get(), OpenItemRowFlags::Decreases));
    EXPECT_FALSE(has(rows[2].flags.get(), OpenItemRowFlags::Decreases)) << "the new row adds";
    // The typed row has no stored row behind it, so it starts from a blank record and lacks the
    // marker byte.
    EXPECT_EQ(rows[2].reserved_68[0], 0);
}

TEST(OpenItemRows, RowsThatAPostingAddedMeanwhileAreKept) {
    const std::vector<DBRPRow> loaded = {stored(1, 10, 100_dec, 0), stored(2, 10, 100_dec, 0)};
    std::vector<DBRPRow> now = loaded;
    now.push_back(stored(3, 15, 250_dec, 77));
    std::array<OpenItemRowEntry, 2> page{row_entry_of(loaded[0], false), row_entry_of(loaded[1], false)};
    page[1].rpim = euro(120_dec); // changed in the window
    // What was added is found by comparing `now` with `loaded`, not with the page. The row changed
    // to 120 is therefore not taken for a new one, and the result is 100, 120 and the posted 250.
    const std::vector<DBRPRow> rows = rows_to_store(page, loaded, now, 7);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].amount.second, 120_dec);
    EXPECT_EQ(rows[2].journal_entry.get(), 77);
    EXPECT_EQ(rows[2].head.number.get(), 3);
    // Two equal rows read are matched one for one: only a third equal one would be new.
    now.push_back(stored(4, 10, 100_dec, 0));
    // The two added are the posted row linked to 77 and the third row of 100; the first two of 100
    // are used up by the two that were read.
    EXPECT_EQ(compare_rows<DBRPRow>(loaded, now).added.size(), 2u);
}

TEST(OpenItemRows, ARowThatItsJournalEntryTookBackMeanwhileIsLeftOut) {
    // The entry 42 was changed while the window was open: its row went, and a new one came.
    const std::vector<DBRPRow> loaded = {stored(1, 10, 100_dec, 0), stored(2, 11, 200_dec, 42),
                                         stored(3, 12, 300_dec, 43)};
    const std::vector<DBRPRow> now = {loaded[0], loaded[2], stored(3, 11, 210_dec, 42)};
    std::array<OpenItemRowEntry, 2> page{row_entry_of(loaded[0], false), row_entry_of(loaded[1], false)};
    // The page still shows the 200 row of entry 42, but that row is no longer stored, so saving it
    // would bring back a movement its entry has withdrawn. The result keeps the order page, rows
    // past the page, rows added: 100, 300, 210.
    std::vector<DBRPRow> rows = rows_to_store(page, loaded, now, 7);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].amount.second, 100_dec);
    EXPECT_EQ(rows[1].amount.second, 300_dec) << "past the page, still stored";
    EXPECT_EQ(rows[2].amount.second, 210_dec);
    // A row by hand that went meanwhile is the window's to keep.
    rows = rows_to_store(page, loaded, std::vector<DBRPRow>{loaded[1], loaded[2]}, 7);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].amount.second, 100_dec);
}

TEST(OpenItemRows, ACopyIsMadeByNoJournalEntryNorAreItsRows) {
    const std::vector<DBRPRow> read = {stored(1, 10, 100_dec, 42), stored(2, 11, 200_dec, 43), stored(3, 12, 5_dec)};
    ArchiveDesc archive;
    archive.window.record_id = 5;
    set_archive_rows<DBRPRow>(archive, read);
    // `row_entry_of` also takes deferred VAT rows, so the lambda settles which row type it is
    // called with.
    const auto entry_of = [](const DBRPRow& row, bool clear) { return row_entry_of(row, clear); };
    for (const bool copy : {false, true}) {
        LinkedRows<DBRPRow> linked;
        // The second argument is the journal entry of the head. Loading as a copy clears that link
        // and those of the rows; otherwise the copy would seem to belong to the entries that made
        // the original.
        linked.load(archive, 42, copy);
        EXPECT_EQ(linked.link, copy ? 0 : 42) << copy;
        // The rows are held in full, including the third one that the two-line page cannot show.
        ASSERT_EQ(linked.rows.size(), 3u) << copy;
        EXPECT_EQ(linked.rows[1].journal_entry.get(), copy ? 0 : 43) << copy;
        // The page shows what fits; a row left over from the record shown before is cleared.
        std::array<OpenItemRowEntry, 2> page{movement(1, "++", 9_dec), movement(1, "++", 9_dec)};
        linked.show(std::span<OpenItemRowEntry>(page), entry_of);
        EXPECT_EQ(page[0].rpau.get(), copy ? 0 : 42) << copy;
        EXPECT_EQ(page[1].rpim.second, 200_dec) << copy;
    }
    LinkedRows<DBRPRow> shorter;
    // The number of rows in use limits what is loaded, so the second and third rows are ignored
    // although their data is still in the archive.
    archive.window.rows_in_use = 1;
    shorter.load(archive, 0, false);
    std::array<OpenItemRowEntry, 2> page{movement(1, "++", 9_dec), movement(1, "++", 9_dec)};
    shorter.show(std::span<OpenItemRowEntry>(page), entry_of);
    // The page's second line held a movement before; with one row loaded, `show` has to blank it.
    EXPECT_FALSE(is_row_in_use(page[1]));
}

// A row of VAT collected on a date; as with `movement`, day 0 makes it undated.
DeferredVatRowEntry collection(int date, Amount vat) { return {.rdde = day(date), .rdiv = euro(vat)}; }

TEST(OpenItemRows, BalanceCountsTheRowsPastThePage) {
    const CompanyRules rules = euro_rules();
    const std::vector<DBRPRow> loaded = {stored(1, 10, 100_dec), stored(2, 11, 200_dec),
                                         stored(3, 12, 300_dec, 0, false)};
    std::array<OpenItemRowEntry, 2> page{row_entry_of(loaded[0], false), row_entry_of(loaded[1], false)};
    page[1].rpim = euro(250_dec); // changed in the window: the page's value counts, not the one read
    const OpenItemFigures figures =
        compute_open_item_balance(rules, euro(1000_dec), euro(220_dec), rows_for_balance(page, loaded));
    // 1220 - 100 - 250 + 300 = 1170: two rows from the page and the third, a charge, from those
    // read. Leaving out the third would give 870.
    EXPECT_EQ(figures.balance.second, 1170_dec);

    DBRDRow collected{};
    collected.due_date = day(50);
    collected.vat = euro(50_dec);
    const std::vector<DBRDRow> read = {collected, collected};
    const std::array<DeferredVatRowEntry, 1> shown{collection(40, 100_dec)};
    // The page's single row replaces the first row read, and the second is added from past the
    // page: 220 - 100 - 50 = 70.
    EXPECT_EQ(compute_dbfd_balance(rules, euro(220_dec), rows_for_balance(shown, read)).second, 70_dec);
}

TEST(OpenItemRows, LoadedRowShowsItsSign) {
    const OpenItemRowEntry minus = row_entry_of(stored(1, 10, 5_dec, 3, true), false);
    EXPECT_EQ(row_sign(minus.rpse), RowSign::Decreases);
    EXPECT_EQ(minus.rpau.get(), 3);
    // The sign shown comes from the stored flag: without `Decreases` the row shows as an increase.
    // Clearing the link for a copy leaves the sign alone.
    const OpenItemRowEntry plus = row_entry_of(stored(1, 10, 5_dec, 3, false), true);
    EXPECT_EQ(row_sign(plus.rpse), RowSign::Increases);
    EXPECT_EQ(plus.rpau.get(), 0) << "a copy loses the link";
}

TEST(DeferredVatFigures, BalanceIsTheVatLessDatedCollections) {
    const CompanyRules rules = euro_rules();
    const std::array<DeferredVatRowEntry, 3> rows = {collection(10, 100_dec), collection(20, 50_dec),
                                                     collection(0, 30_dec)};
    // 220 - 100 - 50 = 70; the collection of 30 has no date and is not taken off. Without rows the
    // whole VAT remains.
    EXPECT_EQ(compute_dbfd_balance(rules, euro(220_dec), rows).second, 70_dec);
    EXPECT_EQ(compute_dbfd_balance(rules, euro(220_dec), {}).second, 220_dec);
}

TEST(DeferredVatFigures, CausalFitsTheKindOfDeferral) {
    const struct {
        CausalType type;
        VatHandling handling;
        DeferralKind kind;
        // The handling must match the kind of deferral, and the settlement variant of a handling
        // fits the same kind. A matching handling is not enough by itself, as the causal must also
        // be of an invoice.
        bool fits;
    } cases[] = {
        {CausalType::CustomerInvoice, VatHandling::Deferred, DeferralKind::Deferred, true},
        {CausalType::CustomerInvoice, VatHandling::DeferredSettlement, DeferralKind::Deferred, true},
        {CausalType::CustomerInvoice, VatHandling::Deferred, DeferralKind::CashBasis, false},
        {CausalType::SupplierInvoice, VatHandling::CashBasis, DeferralKind::CashBasis, true},
        {CausalType::SupplierInvoice, VatHandling::CashBasisSettlement, DeferralKind::CashBasis, true},
        {CausalType::SupplierInvoice, VatHandling::CashBasis, DeferralKind::Deferred, false},
        {CausalType::CustomerInvoice, VatHandling::Immediate, DeferralKind::Deferred, false},
        // A general movement never fits, whatever its VAT handling.
        {CausalType::General, VatHandling::Deferred, DeferralKind::Deferred, false},
    };
    for (const auto& c : cases) {
        TBCCRecord causal{};
        causal.type = c.type;
        causal.vat_handling = c.handling;
        EXPECT_EQ(judge_dbfd_causal(&causal, c.kind) == ok, c.fits)
            << static_cast<int>(c.type) << " " << static_cast<int>(c.handling) << " " << static_cast<int>(c.kind);
    }
    EXPECT_EQ(judge_dbfd_causal(nullptr, DeferralKind::Deferred), msg::causal_does_not_fit_form);
}

TEST(DeferredVatRows, SaveKeepsStateAndRowsAddedMeanwhile) {
    DBRDRow read{};
    read.head = {.master = 3, .number = 1};
    read.due_date = day(50);
    read.vat = euro(100_dec);
    // The page does not carry this value, so the save has to take it from the row read.
    read.state = 4;
    DBRDRow posted = read;
    posted.head.number = 2;
    posted.journal_entry = 12;
    const std::vector<DBRDRow> loaded = {read};
    const std::vector<DBRDRow> now = {read, posted};
    // The blank middle line has no date and is dropped, so the new collection becomes number 2 and
    // the posted row, stored as number 2, moves to 3.
    std::array<DeferredVatRowEntry, 3> page{row_entry_of(read, false), {}, collection(60, 20_dec)};
    const std::vector<DBRDRow> rows = rows_to_store(page, loaded, now, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state.get(), 4) << "the state flags are written back as read";
    EXPECT_EQ(rows[1].vat.second, 20_dec);
    EXPECT_EQ(rows[1].head.number.get(), 2);
    EXPECT_EQ(rows[2].journal_entry.get(), 12);
}

} // namespace
