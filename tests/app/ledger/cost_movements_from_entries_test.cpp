// The amounts that a journal entry's sides bring to their cost centres when a procedure or an import stores the entry:
// the same that the journal window marks its rows against, so that an entry's movement agrees with its marks.
#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/ledger/journal/procedure_entries.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbdr.h"
#include "records/ledger/dbpn.h"
#include "resources/ledger/journal.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks three stages by which a journal entry reaches the cost centres. The first test turns
// entries built in memory into sides, each an account, a side number and an amount; the second
// divides a side among centres by the row's own allocation or by the account's rule; the third
// stores an entry and reads its movement back from the database. The books are given as text
// records to a TestCompany, which has to exist before an entry is worked out, since VAT rates,
// causals, accounts and centres are looked up there.
constexpr std::string_view books = R"(TBAI code=22 description="Aliquota 22%" rate=22
TBAI code=22I description="22% indetraibile a metà" rate=22 non_deductible=50
TBCC code=ACQ description="Fattura di acquisto" type=2
TBCC code=VEN description="Fattura di vendita" type=4
TBCC code=COR description="Corrispettivi" type=6
)";

// Reads the text to two decimals, rounding half up; a text that can't be read is reported as a
// failure but doesn't stop the test.
Amount euro(std::string_view text) {
    Amount value{};
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, value));
    return value;
}

// Packs a head and its rows into an ArchiveDesc as the journal window would hold them. They are
// copied byte by byte, so Head and Row must be trivially copyable, and both must be the types that
// belong to the given EntryType, because record_kind is what tells a reader how to take the bytes.
// The date may be left out where a test doesn't depend on it.
template <class Head, class Row>
ArchiveDesc entry(EntryType type, std::string_view causal, const std::vector<Row>& rows, DayNumber date = {}) {
    Head head{};
    head.type = type;
    head.causal = Text<4>(causal);
    head.date = date;
    ArchiveDesc journal;
    journal.code = DBPNRecord::archive_code;
    journal.window.record_kind = static_cast<int>(type);
    // The buffers get their full size before the copies, since memcpy writes into them without
    // growing them.
    journal.window.record.assign(sizeof head, 0);
    std::memcpy(journal.window.record.data(), &head, sizeof head);
    journal.window.rows.assign(rows.size() * sizeof(Row), 0);
    std::memcpy(journal.window.rows.data(), rows.data(), rows.size() * sizeof(Row));
    journal.window.rows_in_use = journal.window.rows_allocated = static_cast<int>(rows.size());
    return journal;
}

// The VAT is given as an amount and not worked out from the code's rate, so taxable, VAT and code
// must be chosen to agree, such as 100, 22 and "22".
VatEntryRow vat_row(std::string_view taxable, std::string_view vat, std::string_view code) {
    VatEntryRow row{};
    row.counter_account = "21.01.001";
    row.taxable = euro(taxable);
    row.vat = euro(vat);
    row.vat_code = Text<4>(code);
    return row;
}

// Writes a side as account, side number and amount, such as "21.01.001 1 50,00", so that whole
// lists can be compared and a mismatch reads clearly.
std::vector<std::string> shown(const std::vector<EntrySide>& sides) {
    std::vector<std::string> texts;
    for (const EntrySide& side : sides)
        texts.push_back(std::string(side.account.trimmed()) + " " + std::to_string(side.side) + " " +
                        DNToText(side.amount));
    return texts;
}

TEST(CostMovementsFromEntries, ASideBringsTheAmountThatTheWindowMarks) {
    TestCompany company(books);

    GeneralEntryRow transfer{};
    transfer.debit = "21.01.001";
    transfer.credit = "30.01.001";
    // Both accounts get the same amount, so the row must give two sides of 50, numbered 1 for the
    // debit and 2 for the credit.
    transfer.debit_amount = transfer.credit_amount = euro("50");
    TakingsEntryRow takings{};
    takings.counter_account = "30.01.001";
    // The gross includes 22% VAT, so the side is 122 / 1.22 = 100.
    takings.gross = euro("122");
    takings.vat_code = "22";

    // Code 22I makes half of the VAT non-deductible: a purchase of 100 with 22 of VAT costs 100 +
    // 11 = 111, while under code 22 it costs 100. The sale uses the same 22I row and still gives
    // 100, so it is the causal's type that decides.
    const struct {
        const char* what;
        ArchiveDesc journal;
        std::vector<std::string> sides;
    } cases[] = {
        {"a general row has both sides",
         entry<GeneralEntry, GeneralEntryRow>(EntryType::General, "GIR", {transfer}),
         {"21.01.001 1 50,00", "30.01.001 2 50,00"}},
        {"a purchase bears the VAT that cannot be deducted",
         entry<VatEntry, VatEntryRow>(EntryType::VatDocument, "ACQ",
                                      {vat_row("100", "22", "22I"), vat_row("100", "22", "22")}),
         {"21.01.001 1 111,00", "21.01.001 1 100,00"}},
        {"a sale's revenue bears no VAT",
         entry<VatEntry, VatEntryRow>(EntryType::VatDocument, "VEN", {vat_row("100", "22", "22I")}),
         {"21.01.001 1 100,00"}},
        {"takings lose the VAT they include",
         entry<TakingsEntry, TakingsEntryRow>(EntryType::Takings, "COR", {takings}),
         {"30.01.001 1 100,00"}},
    };
    // The vectors are compared whole, so the order and number of the sides count as well as their
    // amounts.
    for (const auto& tried : cases)
        EXPECT_EQ(shown(entry_cost_sides(tried.journal)), tried.sides) << tried.what;
}

// The nature is given on the level 1 cards alone, yet the level 3 account 07.01.001 has to be
// recognised as a cost. The three centres are those that the energy rule divides among.
constexpr std::string_view procedure_books = R"(DBSK code=07 description="Costi" level=1 nature=3
DBSK code=07.01 description="Servizi" level=2
DBSK code=07.01.001 description="Energia" level=3
DBSK code=05 description="Liquidità" level=1 nature=1
DBSK code=05.01 description="Cassa" level=2
DBSK code=05.01.001 description="Cassa" level=3
TBCC code=GIR description="Giroconto" type=1 open_item_handling=1
TBCR code=SEDE description="Sede"
TBCR code=FILIALE description="Filiale"
TBCR code=MAGAZZINO description="Magazzino"
)";

// Amounts are in cents: 10'000 units at two decimals is 100.00. The default credit balances the
// debit, and any other value makes an entry that doesn't balance.
std::pair<DBPNRecord, std::vector<DBRNRow>> energy_paid(std::int64_t credit_cents = 10'000) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = head.document_date = DayNumber(DTDayFromYMD(2026, 3, 10));
    head.causal = Text<4>("GIR");
    head.flags = EntryFlags::ByProcedure;
    DBRNRow row{};
    row.debit = Text<10>("07.01.001");
    row.credit = Text<10>("05.01.001");
    row.debit_amount = Amount::from_units(10'000, 2);
    row.credit_amount = Amount::from_units(credit_cents, 2);
    row.description = Text<24>("Energia di marzo");
    return {head, {row}};
}

/// The rule filed under the energy account's code: a third to each centre.
void store_energy_rule() {
    db::Request<DBDRRecord> rule;
    rule.record.code = Text<10>("07.01.001");
    rule.record.description = Text<40>("Energia per sede");
    // 3'333 units at two decimals is 33.33%; the last centre has 33.34 so that the three make
    // exactly 100%.
    for (const auto& [centre, share] : {std::pair{"SEDE", 3'333}, {"FILIALE", 3'333}, {"MAGAZZINO", 3'334}}) {
        DBRHRow row{};
        row.cost_centre = Text<16>(centre);
        row.share = Percent::from_units(share, 2);
        rule.rows.push_back(row);
    }
    ASSERT_OK(rule.insert());
}

// Both settings matter: the company must use cost centres, and an entry dated before 1 January
// 2026 gets no movement.
void keep_cost_centres_from_2026(TestCompany& company) {
    company.change([](SystemStatus& status) {
        status.uses_cost_centres = 1;
        status.cost_centres_since = DayNumber(DTDayFromYMD(2026, 1, 1));
    });
}

// With the rows' own settings, a row's stored allocation divides its side in place of the account's rule; without
// them the rule does; an entry registered before the cost centres began has no movement.
TEST(CostMovementsFromEntries, ARowsOwnAllocationComesBeforeTheRuleAndAnEarlierEntryHasNone) {
    TestCompany company(procedure_books);
    keep_cost_centres_from_2026(company);
    store_energy_rule();
    GeneralEntryRow row{};
    row.debit = "07.01.001";
    row.credit = "05.01.001";
    row.debit_amount = row.credit_amount = euro("100");
    // 60 and 40 to two centres can't be mistaken for the rule's three thirds, so the result shows
    // which of the two was applied.
    row.allocations[0] = {Text<16>("SEDE"), euro("60")};
    row.allocations[1] = {Text<16>("FILIALE"), euro("40")};
    const DayNumber march = DTDayFromYMD(2026, 3, 10);

    const struct {
        const char* what;
        DayNumber date;
        bool use_row_settings;
        std::vector<std::string> rows;
    } cases[] = {
        {"the row's own allocation", march, true, {"SEDE -60,00", "FILIALE -40,00"}},
        {"the account's rule", march, false, {"SEDE -33,33", "FILIALE -33,33", "MAGAZZINO -33,34"}},
        {"before the cost centres began", DTDayFromYMD(2025, 12, 31), true, {}},
    };
    for (const auto& tried : cases) {
        const ArchiveDesc journal = entry<GeneralEntry, GeneralEntryRow>(EntryType::General, "GIR", {row}, tried.date);
        // A fresh optional for each case: left empty, it means that the entry has no movement,
        // which is a success and not an error. The list found then stays empty too and matches the
        // last case.
        std::optional<CostMovementDraft> movement;
        ASSERT_OK(cost_movement_of_entry(journal, tried.use_row_settings, movement)) << tried.what;
        std::vector<std::string> found;
        if (movement)
            for (const DBRBRow& made : movement->rows)
                found.push_back(std::string(made.cost_centre.trimmed()) + " " + DNToText(made.amount));
        // Costs come out negative. By the rule, 100 gives -33.33, -33.33 and -33.34, which add up
        // to the whole side with no cent lost.
        EXPECT_EQ(found, tried.rows) << tried.what;
    }
}

// An entry that a procedure stores gets its movement, under the rule filed with the cost account's code, each row
// linked to the entry's row; an entry refused gets none.
TEST(CostMovementsFromEntries, AProcedureEntryGetsTheMovementOfItsRuleAndARefusedOneNone) {
    TestCompany company(procedure_books);
    keep_cost_centres_from_2026(company);
    // Confirms first that the account counts as a cost, so that a wrong chart of accounts is
    // reported here and not as a missing movement later.
    ASSERT_EQ(account_allocation_kind(Text<10>("07.01.001")), AllocationKind::Costs);
    store_energy_rule();
    ArchiveDesc journal;
    // The code is all that this test sets on the journal; the head and rows are passed separately
    // to write_procedure_entry.
    journal.code = "DBPN"_cc;

    const auto [head, rows] = energy_paid();
    ASSERT_OK(write_procedure_entry(journal, head, rows));
    DBMCRecord movement;
    // The movement is found through the entry it came from, number 1 being the first entry stored
    // in this new company.
    const RecordId id = must(db::required(db::find(movement, CostMovementKey::by_journal_entry, Int32(1))));
    std::vector<DBRBRow> shares;
    ASSERT_OK(db::read_rows(shares, id));
    ASSERT_EQ(shares.size(), 3u);
    Amount total{};
    for (const DBRBRow& share : shares) {
        EXPECT_EQ(share.journal_entry.get(), 1);
        EXPECT_EQ(share.journal_row.get(), 1);
        EXPECT_EQ(share.journal_side.get(), 1);
        // A copy is taken because DNNegate changes its argument. The shares are stored negative,
        // so the sign is removed before they are added up to compare with the 100.00 of the debit.
        Amount part = share.amount;
        if (part.is_negative())
            DNNegate(part);
        ASSERT_OK(DNAdd(ScaleRule::Larger, Rounding::Cut, part, total));
    }
    EXPECT_EQ(total, Amount::from_units(10'000, 2));

    // A credit of 99.99 against a debit of 100.00 is one cent out, enough for the entry to be
    // refused.
    const auto [spoiled, spoiled_rows] = energy_paid(9'999);
    EXPECT_EQ(write_procedure_entry(journal, spoiled, spoiled_rows), msg::entry_does_not_balance);
    // The count is still 1, the movement of the first entry, so the refused one left nothing
    // behind.
    EXPECT_EQ(db::count(DBMCRecord::archive_code).value(), 1);
}

} // namespace
