// How typed journal entries of every type become stored double-entry rows, and are read back as they were typed.
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <map>
#include <sstream>

namespace {

// The revenue account goes into the credit side of the first proposal, where daily takings look
// for it, since they have no rows to name one. Without it such an entry is refused with
// fixed_account_missing.
TBCCRecord causal(CausalType type, VatHandling handling = VatHandling::Immediate, std::string_view revenue = {}) {
    TBCCRecord record;
    record.type = type;
    record.vat_handling = handling;
    record.proposals[0].credit = revenue;
    return record;
}

// No two codes are alike, so a row posted to the wrong account or fictitious customer cannot pass
// for the right one. Tests that need a code to be missing blank it in their own copy.
CompanyFixedData fixed_codes() {
    CompanyFixedData fixed;
    fixed.sales_vat_account = "13.01.001";
    fixed.purchases_vat_account = "04.01.001";
    fixed.takings_vat_account = "13.01.002";
    fixed.suspended_vat_account = "13.01.003";
    fixed.eu_sales_vat_account = "13.01.004";
    fixed.eu_purchases_vat_account = "04.01.002";
    fixed.split_payment_vat_account = "13.01.005";
    fixed.takings_cash_account = "05.01.001";
    fixed.eu_customer = "C99990";
    fixed.reverse_charge_customer = "C99991";
    fixed.self_invoice_customer = "C99992";
    return fixed;
}

// Stands in for the table of VAT codes; EntryTables receives it as a function. An unknown code
// gives nullopt, not a record with a zero rate, so shaping can tell it from N41, which exists and
// bears no VAT.
std::optional<TBAIRecord> vat_code(const Text<4>& code) {
    static const std::map<std::string, TBAIRecord> codes = [] {
        std::map<std::string, TBAIRecord> table;
        const auto add = [&](std::string_view name, const Percent& rate, const Percent& non_deductible, YesNo reverse) {
            TBAIRecord& record = table[std::string(name)];
            record.code = name;
            record.rate = rate;
            record.non_deductible = non_deductible;
            record.needs_reverse_charge = reverse;
        };
        add("22", 22.00_dec, {}, YesNo::No);
        add("22P", 22.00_dec, 40.00_dec, YesNo::No); // 40% of the VAT cannot be deducted
        add("22X", 22.00_dec, 100.00_dec, YesNo::No);
        add("RC22", 22.00_dec, {}, YesNo::Yes);
        add("N41", {}, {}, YesNo::No);
        return table;
    }();
    // The key is trimmed because the map holds the bare names, while a Text<4> has a fixed width.
    const auto found = codes.find(std::string(code.trimmed()));
    return found == codes.end() ? std::nullopt : std::optional(found->second);
}

// Company settings shared by the entries of a test. A test that needs different settings makes its
// own Books and changes that.
struct Books {
    CompanyRules rules = euro_rules();
    CompanyFixedData fixed = fixed_codes();

    // The tables hold the causal's address, so the record must live as long as they are used. A
    // causal built inside the same call as the shaping lasts until that call ends, which is
    // enough; tables kept in a variable need a named causal.
    EntryTables with(const TBCCRecord& causal) const { return {rules, &causal, fixed, vat_code}; }
};

// One typed row in short form, used for both VAT and EU documents. The VAT is given, not worked
// out from the rate of the code.
struct Line {
    std::string_view account;
    Amount taxable;
    std::string_view code;
    Amount vat;
};

// Builds the head and rows as a form would hand them over. The head totals stay unset, so that
// tests can see shaping fill them in.
TypedVatEntry vat_entry(std::string_view party, std::initializer_list<Line> lines) {
    TypedVatEntry entry;
    entry.record.type = EntryType::VatDocument;
    entry.record.party = party;
    entry.record.open_item = "26FT15";
    for (const Line& line : lines) {
        VatEntryRow& row = entry.rows.emplace_back();
        row.counter_account = line.account;
        row.taxable = line.taxable;
        row.vat_code = line.code;
        row.vat = line.vat;
        // A row without an account gets no description either, so that it stays blank throughout,
        // like a form row that nobody filled in.
        if (!line.account.empty())
            row.description = "Merce";
    }
    return entry;
}

// Leaves the currency and its amounts unset; tests with a foreign currency add them to the head
// and the rows afterwards.
TypedEuEntry eu_entry(std::string_view party, std::initializer_list<Line> lines) {
    TypedEuEntry entry;
    entry.record.type = EntryType::EuDocument;
    entry.record.party = party;
    for (const Line& line : lines) {
        EuEntryRow& row = entry.rows.emplace_back();
        row.counter_account = line.account;
        row.taxable = line.taxable;
        row.vat_code = line.code;
        row.vat = line.vat;
    }
    return entry;
}

// The amount includes VAT, which shaping takes out: 122 at 22% becomes 100 of revenue and 22 of
// VAT. With no party in the head, the debit goes to the cash account of the fixed codes.
TypedTakingsEntry takings(std::string_view account, const Amount& gross) {
    TypedTakingsEntry entry;
    entry.record.type = EntryType::Takings;
    TakingsEntryRow& row = entry.rows.emplace_back();
    row.counter_account = account;
    row.gross = gross;
    row.vat_code = "22";
    return entry;
}

// Has no rows: the amount stands in the head alone, and is posted whole to revenue without
// separating VAT.
TypedDailyTakingsEntry daily_takings(const Amount& total) {
    TypedDailyTakingsEntry entry;
    entry.record.type = EntryType::DailyTakings;
    entry.record.takings_total = total;
    entry.record.description = "Incasso del giorno";
    return entry;
}

// One expected double-entry row. A side that the row does not use has "#" as its account and no
// amount.
struct Posted {
    std::string_view debit;
    Amount debit_amount;
    std::string_view credit;
    Amount credit_amount;
};

// Puts the whole entry into a failure message, one row per line, since a single wrong account is
// hard to judge without the rows around it.
std::string describe(const std::vector<DBRNRow>& rows) {
    std::ostringstream text;
    for (const DBRNRow& row : rows)
        text << row.debit.trimmed() << ' ' << row.debit_amount << " / " << row.credit.trimmed() << ' '
             << row.credit_amount << '\n';
    return text.str();
}

// Compares accounts and amounts; flags, parties and document figures have tests of their own.
// Order matters: the party's row comes first when it stands alone, then the counter accounts, then
// the VAT.
void expect_rows(const StoredEntry& stored, const std::vector<Posted>& expected) {
    // A different count ends this helper, not the calling test, so the remaining cases are still
    // checked.
    ASSERT_EQ(stored.rows.size(), expected.size()) << describe(stored.rows);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DBRNRow& row = stored.rows[i];
        EXPECT_EQ(row.debit, expected[i].debit) << "row " << i + 1 << '\n' << describe(stored.rows);
        EXPECT_EQ(row.credit, expected[i].credit) << "row " << i + 1 << '\n' << describe(stored.rows);
        EXPECT_EQ(row.debit_amount, expected[i].debit_amount) << "row " << i + 1 << '\n' << describe(stored.rows);
        EXPECT_EQ(row.credit_amount, expected[i].credit_amount) << "row " << i + 1 << '\n' << describe(stored.rows);
    }
}

// Returns a value, so it cannot use the ASSERT macros, which need a void function. A refused entry
// is reported here and the test goes on with whatever was stored, which then usually fails the row
// count as well.
template <class Typed>
StoredEntry shaped(const EntryTables& tables, const Typed& typed) {
    StoredEntry stored;
    EXPECT_OK(shape_entry(tables, typed, stored));
    return stored;
}

// One case for each line of the table of shapes, and the amounts that the bookkeeper checks.
TEST(JournalRows, EachEntryTakesTheShapeOfItsTypeAndCausal) {
    const Books books;
    const TBCCRecord sale = causal(CausalType::CustomerInvoice);
    const TBCCRecord purchase = causal(CausalType::SupplierInvoice);
    // The entries are shaped while this array is being built, before the loop sets its trace. A
    // refusal is therefore reported without the name of its case, unlike a difference in the rows.
    const struct {
        const char* name;
        // VAT that cannot be deducted is added to the cost. Code 22P withholds 40% of 22.00, which
        // is 8.80: the cost account takes 108.80 and the VAT account 13.20. Code 22X withholds it
        // all: the cost is 122.00 and no VAT is debited, so under reverse charge the last row has
        // just its credit side.
        StoredEntry stored;
        // Under reverse charge the supplier is credited the taxable alone, and the VAT goes to a
        // fictitious customer. That credit is the full VAT, even where the debit is smaller: 13.20
        // against 22.00, with the other 8.80 in the cost. In the partial case the supplier gets
        // 1000 + 100 + 22 = 1122, and the VAT row debits 220 + 22 = 242 but credits only the 220
        // of RC22.
        std::vector<Posted> rows;
    } cases[] = {
        {"sale",
         shaped(books.with(sale), vat_entry("C00001", {{"30.01.001", 1000.00_dec, "22", 220.00_dec}})),
         {{"C00001", 1220.00_dec, "#", {}}, {"#", {}, "30.01.001", 1000.00_dec}, {"#", {}, "13.01.001", 220.00_dec}}},
        {"sale with a row left empty",
         shaped(books.with(sale),
                vat_entry("C00001", {{"30.01.001", 1000.00_dec, "22", 220.00_dec}, {"", {}, "", {}}})),
         {{"C00001", 1220.00_dec, "#", {}}, {"#", {}, "30.01.001", 1000.00_dec}, {"#", {}, "13.01.001", 220.00_dec}}},
        {"purchase with VAT in part not deductible",
         shaped(books.with(purchase), vat_entry("F00001", {{"20.01.001", 100.00_dec, "22P", 22.00_dec}})),
         {{"#", {}, "F00001", 122.00_dec}, {"20.01.001", 108.80_dec, "#", {}}, {"04.01.001", 13.20_dec, "#", {}}}},
        {"reverse charge",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::ReverseCharge)),
                vat_entry("F00001", {{"20.01.001", 1000.00_dec, "RC22", 220.00_dec}})),
         {{"#", {}, "F00001", 1000.00_dec},
          {"20.01.001", 1000.00_dec, "#", {}},
          {"04.01.001", 220.00_dec, "C99991", 220.00_dec}}},
        {"self-invoice",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::SelfInvoice)),
                vat_entry("F00001", {{"20.01.001", 100.00_dec, "22", 22.00_dec}})),
         {{"#", {}, "F00001", 100.00_dec},
          {"20.01.001", 100.00_dec, "#", {}},
          {"04.01.001", 22.00_dec, "C99992", 22.00_dec}}},
        {"partial reverse charge takes back only the VAT of its codes",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::PartialReverseCharge)),
                vat_entry("F00001", {{"20.01.001", 1000.00_dec, "RC22", 220.00_dec},
                                     {"20.01.001", 100.00_dec, "22", 22.00_dec}})),
         {{"#", {}, "F00001", 1122.00_dec},
          {"20.01.001", 1000.00_dec, "#", {}},
          {"20.01.001", 100.00_dec, "#", {}},
          {"04.01.001", 242.00_dec, "C99991", 220.00_dec}}},
        {"reverse charge on VAT that cannot be deducted",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::ReverseCharge)),
                vat_entry("F00001", {{"20.01.001", 100.00_dec, "22P", 22.00_dec}})),
         {{"#", {}, "F00001", 100.00_dec},
          {"20.01.001", 108.80_dec, "#", {}},
          {"04.01.001", 13.20_dec, "C99991", 22.00_dec}}},
        {"reverse charge on VAT that cannot be deducted at all",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::ReverseCharge)),
                vat_entry("F00001", {{"20.01.001", 100.00_dec, "22X", 22.00_dec}})),
         {{"#", {}, "F00001", 100.00_dec}, {"20.01.001", 122.00_dec, "#", {}}, {"#", {}, "C99991", 22.00_dec}}},
        {"EU purchase",
         shaped(books.with(purchase), eu_entry("F00002", {{"20.01.002", 1000.00_dec, "22", 220.00_dec}})),
         {{"20.01.002", 1000.00_dec, "F00002", 1000.00_dec}, {"04.01.002", 220.00_dec, "C99990", 220.00_dec}}},
        {"EU sale",
         shaped(books.with(sale), eu_entry("C00002", {{"30.01.002", 500.00_dec, "N41", {}}})),
         {{"C00002", 500.00_dec, "#", {}}, {"#", {}, "30.01.002", 500.00_dec}}},
        {"sale with split payment",
         shaped(books.with(causal(CausalType::CustomerInvoice, VatHandling::SplitPayment)),
                vat_entry("C00001", {{"30.01.001", 1000.00_dec, "22", 220.00_dec}})),
         {{"C00001", 1000.00_dec, "30.01.001", 1000.00_dec}, {"13.01.005", 220.00_dec, "13.01.001", 220.00_dec}}},
        {"purchase with split payment",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::SplitPayment)),
                vat_entry("F00001", {{"20.01.001", 1000.00_dec, "22", 220.00_dec}})),
         {{"20.01.001", 1000.00_dec, "F00001", 1000.00_dec}, {"04.01.001", 220.00_dec, "13.01.005", 220.00_dec}}},
        {"deferred VAT waits on the suspense account",
         shaped(books.with(causal(CausalType::CustomerInvoice, VatHandling::Deferred)),
                vat_entry("C00001", {{"30.01.001", 1000.00_dec, "22", 220.00_dec}})),
         {{"C00001", 1220.00_dec, "#", {}}, {"#", {}, "30.01.001", 1000.00_dec}, {"#", {}, "13.01.003", 220.00_dec}}},
        {"credit note: negated, on the same sides",
         shaped(books.with(causal(CausalType::CustomerCreditNote)),
                vat_entry("C00001", {{"30.01.001", 100.00_dec, "22", 22.00_dec}})),
         {{"C00001", -122.00_dec, "#", {}}, {"#", {}, "30.01.001", -100.00_dec}, {"#", {}, "13.01.001", -22.00_dec}}},
        {"takings",
         shaped(books.with(causal(CausalType::Takings)), takings("30.01.004", 122.00_dec)),
         {{"05.01.001", 122.00_dec, "#", {}}, {"#", {}, "30.01.004", 100.00_dec}, {"#", {}, "13.01.002", 22.00_dec}}},
        {"takings on the customer that the head names",
         shaped(books.with(causal(CausalType::Takings)),
                [] {
                    TypedTakingsEntry entry = takings("30.01.004", 122.00_dec);
                    // A party in the head replaces the cash account on the debit side; revenue and
                    // VAT stay the same.
                    entry.record.party = "C00003";
                    return entry;
                }()),
         {{"C00003", 122.00_dec, "#", {}}, {"#", {}, "30.01.004", 100.00_dec}, {"#", {}, "13.01.002", 22.00_dec}}},
        {"EU sale with VAT",
         shaped(books.with(sale), eu_entry("C00002", {{"30.01.002", 1000.00_dec, "22", 220.00_dec}})),
         {{"C00002", 1220.00_dec, "#", {}}, {"#", {}, "30.01.002", 1000.00_dec}, {"#", {}, "13.01.004", 220.00_dec}}},
        {"purchase with VAT on a cash basis waits on the suspense account",
         shaped(books.with(causal(CausalType::SupplierInvoice, VatHandling::CashBasis)),
                vat_entry("F00001", {{"20.01.001", 100.00_dec, "22", 22.00_dec}})),
         {{"#", {}, "F00001", 122.00_dec}, {"20.01.001", 100.00_dec, "#", {}}, {"13.01.003", 22.00_dec, "#", {}}}},
        {"daily takings",
         shaped(books.with(causal(CausalType::Takings, VatHandling::Immediate, "30.01.004")),
                daily_takings(500.00_dec)),
         {{"05.01.001", 500.00_dec, "#", {}}, {"#", {}, "30.01.004", 500.00_dec}}},
    };
    for (const auto& [name, stored, rows] : cases) {
        // Names the case in the failures of the helper, whose own messages give just the row.
        SCOPED_TRACE(name);
        expect_rows(stored, rows);
    }
}

// Tests on its own the decision behind the party's amount. Where it is false, the party's row in
// the shapes above holds the taxable alone, such as 1000 for a sale with split payment; where it
// is true it holds 1220.
TEST(JournalRows, ThePartyIsChargedOnlyTheVatThatNoOneElsePays) {
    // The VAT code matters in the partial reverse charge: the same purchase is charged with one of
    // these records and not with the other. A full reverse charge is not charged even with the
    // code that does not ask for it.
    TBAIRecord reversed, kept;
    reversed.needs_reverse_charge = YesNo::Yes;
    kept.needs_reverse_charge = YesNo::No;
    const struct {
        const char* name;
        EntryType type;
        CausalType causal;
        VatHandling handling;
        // Null when the code is not in the table. Under partial reverse charge the VAT is then not
        // charged to the party.
        const TBAIRecord* code;
        bool charged;
    } cases[] = {
        {"sale", EntryType::VatDocument, CausalType::CustomerInvoice, VatHandling::Immediate, &kept, true},
        {"EU sale", EntryType::EuDocument, CausalType::CustomerInvoice, VatHandling::Immediate, &kept, true},
        {"split sale", EntryType::VatDocument, CausalType::CustomerInvoice, VatHandling::SplitPayment, &kept, false},
        {"split purchase", EntryType::VatDocument, CausalType::SupplierInvoice, VatHandling::SplitPayment, &kept,
         false},
        {"purchase", EntryType::VatDocument, CausalType::SupplierInvoice, VatHandling::Immediate, &kept, true},
        {"deferred purchase", EntryType::VatDocument, CausalType::SupplierInvoice, VatHandling::Deferred, &kept, true},
        {"EU purchase", EntryType::EuDocument, CausalType::SupplierInvoice, VatHandling::Immediate, &kept, false},
        {"reverse charge", EntryType::VatDocument, CausalType::SupplierInvoice, VatHandling::ReverseCharge, &kept,
         false},
        {"self-invoice", EntryType::VatDocument, CausalType::SupplierInvoice, VatHandling::SelfInvoice, &kept, false},
        {"partial, code that calls for it", EntryType::VatDocument, CausalType::SupplierInvoice,
         VatHandling::PartialReverseCharge, &reversed, false},
        {"partial, other code", EntryType::VatDocument, CausalType::SupplierInvoice, VatHandling::PartialReverseCharge,
         &kept, true},
        {"partial, code not in the table", EntryType::VatDocument, CausalType::SupplierInvoice,
         VatHandling::PartialReverseCharge, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_vat_charged_to_party(c.type, causal(c.causal, c.handling), c.code), c.charged) << c.name;
}

// Two purchase rows give four stored rows: the supplier, the two costs and one VAT row for both.
// The flags tell them apart, so that the document can be rebuilt and its VAT totalled without
// counting the VAT account's row a second time.
TEST(JournalRows, MarkTheVatRowsAndCarryTheDocumentFigures) {
    const Books books;
    const TBCCRecord purchase = causal(CausalType::SupplierInvoice);
    const StoredEntry stored = shaped(
        books.with(purchase),
        vat_entry("F00001", {{"20.01.001", 100.00_dec, "22P", 22.00_dec}, {"20.01.003", 50.00_dec, "22", 11.00_dec}}));
    // Must stop the test when it fails, because the references below index four rows.
    ASSERT_EQ(stored.rows.size(), 4u);
    const DBRNRow &first = stored.rows[0], &vat_row = stored.rows[1], &second = stored.rows[2], &last = stored.rows[3];
    EXPECT_EQ(first.flags.get(), EntryRowFlags::None);
    // The first of the VAT rows has both marks, the second just the common one.
    EXPECT_EQ(vat_row.flags.get(), EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow);
    EXPECT_EQ(second.flags.get(), EntryRowFlags::VatRow);
    EXPECT_EQ(last.flags.get(), EntryRowFlags::SkipsVatTotals);
    // The party's row carries the document's taxable and, as VAT, the rest of its amount.
    EXPECT_EQ(first.taxable, 150.00_dec);
    EXPECT_EQ(first.vat, 33.00_dec);
    EXPECT_EQ(first.open_item, "26FT15");
    // These are the figures of the document, not the amounts posted: the same row debits 108.80 to
    // the cost, but keeps the taxable of 100 and the full VAT of 22.
    EXPECT_EQ(vat_row.taxable, 100.00_dec);
    EXPECT_EQ(vat_row.vat, 22.00_dec);
    EXPECT_EQ(vat_row.vat_code, "22P");
    // The open item belongs to the party's row; repeated here it would attach the cost row to it
    // too.
    EXPECT_TRUE(vat_row.open_item.is_blank());
    EXPECT_TRUE(last.taxable.is_zero() && last.vat.is_zero());
    for (const DBRNRow& row : stored.rows)
        EXPECT_EQ(row.party, "F00001");
    // The typed head had no totals; shaping adds them up from the rows, 100 + 50 and 22 + 11.
    EXPECT_EQ(stored.record.taxable, 150.00_dec);
    EXPECT_EQ(stored.record.vat, 33.00_dec);
}

// The party's row adds up the currency amounts of the rows, 550 + 330 = 880, and puts them on the
// side where it is posted. The revenue rows keep their own amounts on the credit side. N41 bears
// no VAT, so there are three rows and none for a VAT account.
TEST(JournalRows, AnEuDocumentInACurrencyKeepsItsAmountsBesideTheAccounts) {
    const Books books;
    TypedEuEntry sale =
        eu_entry("C00002", {{"30.01.002", 500.00_dec, "N41", {}}, {"30.01.002", 300.00_dec, "N41", {}}});
    sale.record.currency = "US";
    sale.rows[0].currency_taxable = 550.00_dec;
    sale.rows[1].currency_taxable = 330.00_dec;
    const StoredEntry stored = shaped(books.with(causal(CausalType::CustomerInvoice)), sale);
    ASSERT_EQ(stored.rows.size(), 3u);
    EXPECT_EQ(stored.rows[0].currency_debit, 880.00_dec);
    EXPECT_EQ(stored.rows[0].currency_taxable, 880.00_dec);
    EXPECT_EQ(stored.rows[1].currency_credit, 550.00_dec);
    EXPECT_EQ(stored.rows[1].currency_taxable, 550.00_dec);
    EXPECT_TRUE(stored.rows[1].currency_debit.is_zero());
}

// The head names no party here, so the stored row takes it from its own account, C00001.
TEST(JournalRows, AGeneralEntryIsStoredRowForRowWithUnusedSidesMarked) {
    TypedGeneralEntry entry;
    entry.record.type = EntryType::General;
    // The middle row is left as created, to show that an empty row is dropped even when a filled
    // one follows it.
    entry.rows.resize(3);
    entry.rows[0].debit = "05.01.001";
    entry.rows[0].debit_amount = 500.00_dec;
    entry.rows[2].credit = "C00001";
    entry.rows[2].credit_amount = 500.00_dec;
    entry.rows[2].open_item = "26FT15";
    const Books books;
    const StoredEntry stored = shaped(books.with(causal(CausalType::General)), entry);
    // The empty row in the middle uses no side and is not stored; a row with only a credit side is.
    expect_rows(stored, {{"05.01.001", 500.00_dec, "#", {}}, {"#", {}, "C00001", 500.00_dec}});
    EXPECT_EQ(stored.rows[1].party, "C00001");
    EXPECT_EQ(stored.rows[1].open_item, "26FT15");
}

// The invoice below is valid, and most checks spoil one thing in it or in its tables, so that the
// error returned can be put down to that.
TEST(JournalRows, RefuseWhatCannotBeShaped) {
    const Books books;
    const TBCCRecord sale = causal(CausalType::CustomerInvoice);
    const TBCCRecord general = causal(CausalType::General);
    const TypedVatEntry invoice = vat_entry("C00001", {{"30.01.001", 1000.00_dec, "22", 220.00_dec}});
    StoredEntry stored;
    // A general causal does not fit a VAT document, and a missing causal gets the same answer.
    EXPECT_EQ(shape_entry(books.with(general), invoice, stored), msg::causal_does_not_fit_form);
    EXPECT_EQ(shape_entry({books.rules, nullptr, books.fixed, vat_code}, invoice, stored),
              msg::causal_does_not_fit_form);

    Books without_vat_account;
    // The account is looked for because this sale has VAT to post on it.
    without_vat_account.fixed.sales_vat_account = Text<10>();
    EXPECT_EQ(shape_entry(without_vat_account.with(sale), invoice, stored), msg::fixed_account_missing);
    Books without_eu_customer;
    // An EU purchase needs this customer for the credit side of its VAT row, so a blank code must
    // stop the entry rather than leave that side without an account.
    without_eu_customer.fixed.eu_customer = Text<6>();
    EXPECT_EQ(shape_entry(without_eu_customer.with(causal(CausalType::SupplierInvoice)),
                          eu_entry("F00002", {{"20.01.002", 1000.00_dec, "22", 220.00_dec}}), stored),
              msg::fixed_account_missing);
    EXPECT_EQ(shape_entry(books.with(causal(CausalType::Takings)), daily_takings(10.00_dec), stored),
              msg::fixed_account_missing);

    // The type written in the head must agree with the kind of entry passed, even when the causal
    // would fit.
    TypedVatEntry wrong_type = invoice;
    wrong_type.record.type = EntryType::General;
    EXPECT_EQ(shape_entry(books.with(sale), wrong_type, stored), ER_PARAM);
    TypedVatEntry malformed = invoice;
    // Written straight into the bytes, because an ordinary assignment would give a well-formed
    // amount. Shaping must refuse it before it reaches a sum.
    writable_bytes_of(malformed.rows[0].taxable)[0] = 0x72;
    EXPECT_EQ(shape_entry(books.with(sale), malformed, stored), ER_PARAM);
    // The last instalment slot shows that the amounts in the head are checked as well as those in
    // the rows, up to the end of the table.
    TypedVatEntry malformed_instalment = invoice;
    writable_bytes_of(malformed_instalment.record.instalments[11].amount.second)[0] = 0x72;
    EXPECT_EQ(shape_entry(books.with(sale), malformed_instalment, stored), ER_PARAM);

    // Both taxables are valid by themselves, but their sum does not fit an amount. The entry must
    // then be refused with its own message, distinct from the ER_PARAM of a malformed amount.
    TypedVatEntry huge = vat_entry("C00001", {{"30.01.001", 1000.00_dec, "22", 220.00_dec}});
    DNSetMaximum(huge.rows[0].taxable);
    huge.rows.push_back(huge.rows[0]);
    EXPECT_EQ(shape_entry(books.with(sale), huge, stored), msg::amount_overflow);
}

// Shapes an entry, reads it back with the same tables and compares the two byte for byte. This
// catches a field that reading forgets, even one that no test names, but it also means that the
// typed entry must already hold the totals that a read entry has.
template <class Typed>
void expect_read_back(const EntryTables& tables, const Typed& typed) {
    StoredEntry stored;
    ASSERT_OK(shape_entry(tables, typed, stored));
    Typed read;
    ASSERT_OK(read_entry(tables, stored, read));
    EXPECT_TRUE(std::ranges::equal(bytes_of(read.record), bytes_of(typed.record)));
    // Keeps the loop from indexing rows that were not read back.
    ASSERT_EQ(read.rows.size(), typed.rows.size());
    for (std::size_t i = 0; i < typed.rows.size(); ++i)
        EXPECT_TRUE(std::ranges::equal(bytes_of(read.rows[i]), bytes_of(typed.rows[i]))) << "row " << i + 1;
}

TEST(JournalRows, AreReadBackAsTheyWereTyped) {
    const Books books;
    // The typed amounts are positive though a credit note is stored negated, so reading must turn
    // the sign back. Code 22P adds a second difficulty: the cost account gets 108.80, and the 100
    // typed has to come from the row's document figures.
    TypedVatEntry credit_note = vat_entry("F00001", {{"20.01.001", 100.00_dec, "22P", 22.00_dec}});
    credit_note.record.date = DTDayFromYMD(2026, 3, 10);
    credit_note.record.causal = "NA";
    credit_note.record.protocol = 7;
    credit_note.record.taxable = 100.00_dec;
    credit_note.record.vat = 22.00_dec;
    credit_note.record.document_total = 122.00_dec;
    credit_note.record.flags = EntryFlags::FixedAssets;
    expect_read_back(books.with(causal(CausalType::SupplierCreditNote)), credit_note);

    // The document total is 1220 although the supplier is credited just 1000, because the VAT goes
    // to the fictitious customer. The currency total has no VAT and equals the currency taxable,
    // 1100.
    TypedEuEntry eu = eu_entry("F00002", {{"20.01.002", 1000.00_dec, "22", 220.00_dec}});
    eu.record.currency = "US";
    eu.rows[0].currency_taxable = 1100.00_dec;
    eu.record.taxable = 1000.00_dec;
    eu.record.vat = 220.00_dec;
    eu.record.document_total = 1220.00_dec;
    eu.record.currency_taxable = eu.record.currency_total = 1100.00_dec;
    expect_read_back(books.with(causal(CausalType::SupplierInvoice)), eu);

    // Three heads in turn: no party, another cash account, a customer. In the first the stored
    // debit is the cash account of the fixed codes, which must be read back as a blank party, not
    // as an account that was typed.
    TypedTakingsEntry till = takings("30.01.004", 122.00_dec);
    till.record.takings_total = 122.00_dec;
    expect_read_back(books.with(causal(CausalType::Takings)), till);
    till.record.party = "05.01.002"; // a cash of its own
    expect_read_back(books.with(causal(CausalType::Takings)), till);
    till.record.party = "C00001";
    expect_read_back(books.with(causal(CausalType::Takings)), till);

    // Typed without rows but stored as two, so reading must give back the total in the head and an
    // empty list.
    expect_read_back(books.with(causal(CausalType::Takings, VatHandling::Immediate, "30.01.004")),
                     daily_takings(80.00_dec));

    TypedGeneralEntry transfer;
    transfer.record.type = EntryType::General;
    transfer.rows.resize(2);
    // The unused sides are typed as "#", since that is how they are stored and read back. Left
    // blank they would be shaped into the same rows, but the bytes would differ afterwards.
    transfer.rows[0] = {"05.02.001", "#", 50.00_dec, {}, {}, "Giroconto"};
    transfer.rows[1] = {"#", "05.01.001", {}, 50.00_dec, {}, "Giroconto"};
    transfer.record.debit_total = transfer.record.credit_total = 50.00_dec;
    // Set explicitly, like the totals above, because the heads are compared by their bytes and not
    // by value.
    transfer.record.imbalance = 0.00_dec;
    expect_read_back(books.with(causal(CausalType::General)), transfer);
}

} // namespace
