// The journal window's own decisions: the classes of open-item handling, which causals fit which form, why a stored
// entry is locked, and which typed rows an entry keeps when it is sent.
#include "app/ledger/journal/entry_rules.h"
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/journal/journal_window.h"
#include "app/ledger/journal/procedure_entries.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/journal_window.h"
#include "resources/resources.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Views the vector's storage as raw bytes without copying it, with a length of rows times
// sizeof(Row). The view holds good only while the vector lives and is not resized.
template <class Row>
ByteView rows_bytes(const std::vector<Row>& rows) {
    return {reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size() * sizeof(Row)};
}
// The writable twin, picked for a vector that is not const, so that the rows can be filled in
// place. A non-const vector reaches the read-only overload through std::as_const.
template <class Row>
ByteSpan rows_bytes(std::vector<Row>& rows) {
    return {reinterpret_cast<std::uint8_t*>(rows.data()), rows.size() * sizeof(Row)};
}

TEST(JournalCausals, OpenItemHandlingFallsIntoThreeClasses) {
    using enum OpenItemClass;
    // 0 and 1 fall in the same class, as do 3 and 4. The values just outside the range, -1 and 5,
    // must come out as Unknown rather than as the nearest class.
    const std::pair<int, OpenItemClass> cases[] = {{0, Without}, {1, Without}, {2, Opens},   {3, Moves},
                                                   {4, Moves},   {5, Unknown}, {-1, Unknown}};
    for (const auto& [handling, expected] : cases)
        EXPECT_EQ(open_item_kind_class(handling), expected) << handling;
}

TEST(JournalCausals, EachFormTakesItsOwnTypesOfCausal) {
    using enum CausalType;
    struct Case {
        CausalType type;
        bool general, document, takings;
    };
    // Each type listed is true in exactly one column, so a causal accepted by a second form fails
    // as surely as one refused by its own.
    const Case cases[] = {
        {General, true, false, false},
        {SupplierInvoice, false, true, false},
        {SupplierCreditNote, false, true, false},
        {CustomerInvoice, false, true, false},
        {CustomerCreditNote, false, true, false},
        {Takings, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(causal_type_fits_form(c.type, journal_form_kind::general), c.general) << to_underlying(c.type);
        EXPECT_EQ(causal_type_fits_form(c.type, journal_form_kind::document), c.document) << to_underlying(c.type);
        EXPECT_EQ(causal_type_fits_form(c.type, journal_form_kind::takings), c.takings) << to_underlying(c.type);
        // 4 is passed as a kind that no causal type may fit, so an unknown form has to refuse
        // instead of falling back on one of the three.
        EXPECT_FALSE(causal_type_fits_form(c.type, 4));
    }
    // A blank code is no causal, whatever the form.
    EXPECT_EQ(check_causal_fits_form(Text<4>(), journal_form_kind::general), msg::causal_does_not_fit_form);
}

TEST(JournalCodes, ARowTakesSubAccountsCustomersSuppliersAndTheWildcardButNoControlAccount) {
    CompanyFixedData& fixed = session().fixed_data;
    // The fixed data belongs to the session and outlives this test. The whole of it is copied here
    // and put back at the end, so that the control accounts set below do not reach other tests.
    const CompanyFixedData kept = fixed;
    // One account goes in the first customer slot and one in the third supplier slot, so a check
    // that looked only at the first slot of each array would fail. Both codes have the same shape
    // as 05.01.001, which is accepted: the refusal comes from the match with these slots and not
    // from the form of the code.
    fixed.customer_accounts[0] = Text<10>("13.01.001");
    fixed.supplier_accounts[2] = Text<10>("20.03.001");
    const std::pair<const char*, ErrorCode> cases[] = {
        {"05.01.001", ok},
        {"C00001", ok},
        {"F00001", ok},
        {"#", ok},
        {"13.01.001", msg::control_account_in_row},
        {"20.03.001", msg::control_account_in_row},
        {"05.01", msg::not_an_account_code},
        {"05", msg::not_an_account_code},
        {"ABC", msg::not_an_account_code},
        {"", msg::not_an_account_code},
    };
    // EXPECT and not ASSERT: an ASSERT that failed would leave the function before the fixed data
    // is restored.
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(check_row_account(Text<10>(code)), expected) << code;
    fixed = kept;
}

TEST(JournalLocks, TheLastReasonThatAppliesIsShown) {
    const DayNumber printed = DTDayFromYMD(2026, 3, 31);
    // Builds facts with nothing set but the date, so every case below starts from an entry without
    // a lock and adds only what it is about.
    const auto facts = [&](DayNumber date) {
        EntryLockFacts f;
        f.entry_date = date;
        return f;
    };
    struct Case {
        const char* what;
        EntryLockFacts facts;
        ErrorCode expected;
    };
    std::vector<Case> cases;
    cases.push_back({"an ordinary entry", facts(printed), ok});
    EntryLockFacts generated = facts(printed);
    generated.made_by_procedure = true;
    cases.push_back({"made by a procedure", generated, msg::entry_made_by_procedure});
    EntryLockFacts on_journal = facts(printed);
    on_journal.journal_printed = printed;
    cases.push_back({"dated on the journal's last print", on_journal, msg::journal_already_printed});
    // The print's own day is locked and the next one is free: with the journal printed up to 31
    // March, an entry of 31 March is refused and one of 1 April is not.
    EntryLockFacts after_journal = facts(printed + 1);
    after_journal.journal_printed = printed;
    cases.push_back({"dated the day after it", after_journal, ok});
    EntryLockFacts register_printed = facts(printed);
    register_printed.has_vat_register = true;
    register_printed.register_printed = printed;
    cases.push_back({"dated on the register's last print", register_printed, msg::register_or_settlement_closed});
    EntryLockFacts settled = facts(printed);
    settled.has_vat_register = true;
    // The register was printed up to 21 March and the entry is dated 31 March, so the print does
    // not cover it. Only the settlement of 31 March can give the lock here.
    settled.register_printed = printed - 10;
    settled.last_settlement = printed;
    cases.push_back({"covered by a settlement", settled, msg::register_or_settlement_closed});
    // Keeps the settlement and print dates of the case above and takes away only the register,
    // which shows that those dates count for nothing without one.
    EntryLockFacts no_register = settled;
    no_register.has_vat_register = false;
    cases.push_back({"a general movement, which has no register", no_register, ok});
    // Two reasons hold at once, and the printed journal has to win over the procedure. The next
    // case adds the year to these same facts, and the year wins over both.
    EntryLockFacts both = generated;
    both.journal_printed = printed;
    cases.push_back({"generated and printed", both, msg::journal_already_printed});
    EntryLockFacts other_year = both;
    other_year.entry_of_previous_year = true;
    cases.push_back({"of the other year, whatever else", other_year, msg::entry_of_other_year});
    EntryLockFacts same_previous = facts(printed);
    // Both flags are set together: what locks is a difference between the entry's year and the
    // session's, not the previous year in itself.
    same_previous.entry_of_previous_year = same_previous.session_on_previous_year = true;
    cases.push_back({"of the previous year, worked on", same_previous, ok});
    for (const Case& c : cases)
        EXPECT_EQ(decide_lock_reason(c.facts), c.expected) << c.what;

    // The marks go with the reasons one to one, and ok must give None, so that an unlocked entry
    // shows no mark.
    const std::pair<ErrorCode, FourCharCode> marks[] = {{msg::entry_made_by_procedure, "AUTO"_cc},
                                                        {msg::register_or_settlement_closed, "RIVA"_cc},
                                                        {msg::journal_already_printed, "BOLL"_cc},
                                                        {msg::entry_of_other_year, "ALTR"_cc},
                                                        {ok, FourCharCode::None}};
    for (const auto& [reason, mark] : marks)
        EXPECT_EQ(lock_reason_mark(reason), mark) << reason.value();
}

TEST(JournalInstalments, TheVatThatThePartyIsNotChargedStaysOutOfTheInstalments) {
    using enum VatHandling;
    // 22000 units with two decimals, that is 220.00. The function gives back either this whole
    // amount or zero, never a part of it in these cases.
    const Amount vat = Amount::from_units(22000, 2);
    struct Case {
        EntryType type;
        VatHandling handling;
        const char* party;
        Amount expected;
    };
    // No causal is put in the state here, so the party's code has to tell purchase from sale: an
    // EU document gives 220.00 for F00001 and zero for C00001. Split payment gives 220.00 for
    // either.
    const Case cases[] = {
        {EntryType::VatDocument, Immediate, "F00001", Amount{}},
        {EntryType::VatDocument, Deferred, "C00001", Amount{}},
        {EntryType::VatDocument, ReverseCharge, "F00001", vat},
        {EntryType::VatDocument, SelfInvoice, "F00001", vat},
        {EntryType::VatDocument, SplitPayment, "C00001", vat},
        {EntryType::VatDocument, SplitPayment, "F00001", vat},
        // The integration entry of a partial reverse charge repeats no row of an entry that has none.
        {EntryType::VatDocument, PartialReverseCharge, "F00001", Amount{}},
        {EntryType::EuDocument, Immediate, "F00001", vat},
        {EntryType::EuDocument, Immediate, "C00001", Amount{}},
        {EntryType::Takings, ReverseCharge, "C00001", Amount{}},
    };
    for (const Case& c : cases) {
        JournalEditState state;
        state.type = c.type;
        EXPECT_EQ(uncharged_vat(state, to_underlying(c.handling), Text<10>(c.party), vat), c.expected)
            << to_underlying(c.type) << " " << to_underlying(c.handling) << " " << c.party;
    }
}

// googletest builds a new fixture for each test, so the resources are registered before any test
// body asks for a row collection.
class JournalRows : public testing::Test {
protected:
    JournalRows() { register_program_resources(); }

    static RowCollection collection(EntryType type) {
        const std::optional<RowCollection> found = row_collection_of(type);
        // ASSERT cannot be used in a function that returns a value. A missing collection is
        // recorded as a failure, and the empty one returned below avoids reading an optional that
        // holds nothing.
        EXPECT_TRUE(found.has_value());
        return found.value_or(RowCollection{});
    }
};

TEST_F(JournalRows, KeptRowsCloseUpAndABlankSideIsSentAsWildcard) {
    // Rows 1, 3 and 5 of a general movement filled, one with its credit account only; past the first page too.
    std::vector<GeneralRowsRow> typed(150);
    // The filled rows are at indexes 0, 2, 4 and 120, with gaps between them, and are expected at
    // 0, 1, 2 and 3 once sent.
    typed[0].rnda = Text<10>("05.01.001");
    typed[0].rnid = Amount::from_units(10000, 2);
    typed[2].rnav = Text<10>("10.01.001");
    typed[2].rnia = Amount::from_units(10000, 2);
    typed[4].rnda = Text<10>("C00001");
    typed[4].rnav = Text<10>("30.01.001");
    typed[4].rnde = Text<24>("Vendita");
    typed[120].rnda = Text<10>("05.01.001");
    // An amount without accounts is no row.
    typed[6].rnid = Amount::from_units(500, 2);

    ByteVector sent;
    const int kept = collect_typed_rows(collection(EntryType::General), rows_bytes(std::as_const(typed)), 150, sent);
    ASSERT_EQ(kept, 4);
    // Must stop the test on failure: the copy below takes all the sent bytes into room for exactly
    // four rows, and more bytes would run past its end.
    ASSERT_EQ(sent.size(), 4 * sizeof(GeneralEntryRow));
    std::vector<GeneralEntryRow> rows(4);
    // The rows arrive as plain bytes, so they are copied into real row objects before their fields
    // are read, not reached through a cast pointer.
    std::memcpy(rows.data(), sent.data(), sent.size());
    EXPECT_EQ(rows[0].debit.trimmed(), "05.01.001");
    EXPECT_EQ(rows[0].credit.trimmed(), "#");
    EXPECT_EQ(rows[0].debit_amount, Amount::from_units(10000, 2));
    EXPECT_EQ(rows[1].debit.trimmed(), "#");
    EXPECT_EQ(rows[1].credit.trimmed(), "10.01.001");
    EXPECT_EQ(rows[1].credit_amount, Amount::from_units(10000, 2));
    EXPECT_EQ(rows[2].debit.trimmed(), "C00001");
    EXPECT_EQ(rows[2].credit.trimmed(), "30.01.001");
    EXPECT_EQ(rows[2].description.trimmed(), "Vendita");
    // Index 120 lands right after index 4: the row at index 6, which held only an amount of 5.00,
    // has taken no place between them.
    EXPECT_EQ(rows[3].debit.trimmed(), "05.01.001");

    // Shown again, the rows come back in order, and the rows after them are empty.
    std::vector<GeneralRowsRow> shown(150);
    // Puts old text well past the four rows that come back. The blank found there at the end shows
    // that the rest of the form is cleared, and not merely left unwritten.
    shown[9].rnda = Text<10>("stale");
    spread_sent_rows(collection(EntryType::General), sent, kept, rows_bytes(shown));
    EXPECT_EQ(shown[1].rnav.trimmed(), "10.01.001");
    // The wildcard stays as it was sent: a side left blank when typed comes back as "#", not as
    // blank.
    EXPECT_EQ(shown[1].rnda.trimmed(), "#");
    EXPECT_EQ(shown[2].rnde.trimmed(), "Vendita");
    EXPECT_TRUE(shown[9].rnda.is_blank());
}

TEST(JournalInstalments, TheyLeaveOutTheVatThatThePartyIsNotCharged) {
    using enum CausalType;
    using enum VatHandling;
    struct Case {
        EntryType type;
        CausalType causal;
        VatHandling handling;
        // The opposite of what the function returns: a charged VAT means that zero stays out of
        // the instalments, and one not charged means the whole 220.00 does.
        bool charged;
    };
    const Case cases[] = {
        {EntryType::VatDocument, CustomerInvoice, Immediate, true},
        {EntryType::VatDocument, SupplierInvoice, Immediate, true},
        {EntryType::VatDocument, CustomerInvoice, SplitPayment, false},
        {EntryType::VatDocument, SupplierInvoice, SplitPayment, false},
        {EntryType::VatDocument, SupplierInvoice, ReverseCharge, false},
        {EntryType::VatDocument, SupplierCreditNote, SelfInvoice, false},
        // A sale makes no integration entry: its customer pays the VAT whatever the handling says.
        {EntryType::VatDocument, CustomerInvoice, ReverseCharge, true},
        {EntryType::EuDocument, SupplierInvoice, Immediate, false},
        {EntryType::EuDocument, CustomerInvoice, Immediate, true},
        {EntryType::General, SupplierInvoice, ReverseCharge, true},
    };
    const Amount vat = Amount::from_units(22000, 2);
    for (const Case& c : cases) {
        JournalEditState state;
        state.type = c.type;
        TBCCRecord causal;
        causal.type = c.causal;
        causal.vat_handling = c.handling;
        // With a causal in the state its type decides between purchase and sale. The party is
        // C00001 in every case, yet the EU document gives 220.00 for the supplier's causal and
        // zero for the customer's.
        state.causal = causal;
        // The party's code does not decide: an EU purchase may be typed on a customer code too.
        EXPECT_EQ(uncharged_vat(state, to_underlying(c.handling), Text<10>("C00001"), vat), c.charged ? Amount{} : vat)
            << to_underlying(c.type) << " " << to_underlying(c.causal) << " " << to_underlying(c.handling);
    }
}

// Holds the two accounts and the causal that procedure_entry puts in its rows and head; a code
// changed in one must be changed in the other.
constexpr std::string_view procedure_book = R"(DBSK code=05.01.001 description="Cassa" level=3
DBSK code=10.01.001 description="Capitale sociale" level=3
TBCC code=GIR description="Giroconto" type=1 open_item_handling=1
)";

/// A general movement of a procedure, with that many rows of cash against capital; `short_by` spoils the last one.
std::pair<DBPNRecord, std::vector<DBRNRow>> procedure_entry(int count, std::int64_t short_by = 0) {
    // The head carries no entry number. The test finds the stored entries under 1 and 2, so the
    // number is given when the entry is written.
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = DayNumber(DTDayFromYMD(2026, 3, 10));
    head.causal = Text<4>("GIR");
    head.flags = EntryFlags::ByProcedure;
    std::vector<DBRNRow> rows(count);
    for (DBRNRow& row : rows) {
        row.debit = Text<10>("05.01.001");
        row.credit = Text<10>("10.01.001");
        row.debit_amount = row.credit_amount = Amount::from_units(100, 2);
        row.description = Text<24>("Ammortamento");
    }
    // Needs a count of at least 1, since back() on an empty vector is undefined. Each row is 1.00
    // against 1.00, so 130 rows with short_by at 1 give a debit of 130.00 and a credit of 129.99.
    rows.back().credit_amount = Amount::from_units(100 - short_by, 2);
    return {head, rows};
}

TEST(ProcedureEntries, AnEntryIsStoredWithAllItsRowsAndARefusalStoresNothing) {
    TestCompany company(procedure_book);
    // The journal as the window leaves it: no row store, whatever the entry needs.
    ArchiveDesc journal;
    journal.code = "DBPN"_cc;

    const auto [head, rows] = procedure_entry(130);
    ASSERT_OK(write_procedure_entry(journal, head, rows));
    ASSERT_EQ(db::count(DBPNRecord::archive_code).value(), 1);
    DBPNRecord stored;
    const RecordId id = must(db::required(db::find(stored, JournalEntryKey::by_number, 1)));
    EXPECT_EQ(stored.causal.trimmed(), "GIR");
    EXPECT_TRUE(has(stored.flags.get(), EntryFlags::ByProcedure));
    std::vector<DBRNRow> stored_rows;
    ASSERT_OK(db::read_rows(stored_rows, id));
    // Checked with ASSERT because the last row, index 129, is read next.
    ASSERT_EQ(stored_rows.size(), 130u);
    EXPECT_EQ(stored_rows[129].credit.trimmed(), "10.01.001");
    EXPECT_EQ(stored_rows[129].description.trimmed(), "Ammortamento");
    // The caller's descriptor must come back without rows of its own, however many the entry had;
    // the same one serves the two writes that follow.
    EXPECT_TRUE(journal.window.rows.empty());

    // Debit 1.30 against credit 1.29: the check refuses, and neither the entry nor the counter moves.
    const auto [spoiled, spoiled_rows] = procedure_entry(130, 1);
    EXPECT_EQ(write_procedure_entry(journal, spoiled, spoiled_rows), msg::entry_does_not_balance);
    EXPECT_EQ(db::count(DBPNRecord::archive_code).value(), 1);
    const auto [next, next_rows] = procedure_entry(1);
    ASSERT_OK(write_procedure_entry(journal, next, next_rows));
    // Number 2 is the proof that the refusal used up no number: had it done so, this entry would
    // have been stored as 3.
    EXPECT_TRUE(db::exists(JournalEntryKey::by_number, 2).value());
}

TEST_F(JournalRows, ADocumentKeepsTheRowsWithACounterAccount) {
    std::vector<VatRowsRow> typed(100);
    // The filled row is the second one, so the single row sent also shows that the blank first row
    // was skipped.
    typed[1].rncp = Text<10>("30.01.001");
    typed[1].rnim = Amount::from_units(100000, 2);
    typed[1].rnci = Text<4>("22");
    typed[1].rniv = Amount::from_units(22000, 2);
    // Taxable and VAT without a counter-account are not kept.
    typed[3].rnim = Amount::from_units(5000, 2);
    ByteVector sent;
    // Stops here if no row was kept, since the copy below reads a whole VatEntryRow from the start
    // of the sent bytes.
    ASSERT_EQ(collect_typed_rows(collection(EntryType::VatDocument), rows_bytes(std::as_const(typed)), 100, sent), 1);
    VatEntryRow row;
    std::memcpy(&row, sent.data(), sizeof row);
    EXPECT_EQ(row.counter_account.trimmed(), "30.01.001");
    EXPECT_EQ(row.vat_code.trimmed(), "22");
    EXPECT_EQ(row.taxable, Amount::from_units(100000, 2));
    EXPECT_EQ(row.vat, Amount::from_units(22000, 2));
}

} // namespace
