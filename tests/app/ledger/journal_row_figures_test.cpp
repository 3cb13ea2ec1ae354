// What the journal's head and row forms work out as an entry is typed: a row's VAT, the amount that balances a
// general entry, the control total, the document date, where a field of a row form lies, the VAT that a document's
// instalments share out and the balance of an account's summary.
#include "app/ledger/journal/journal_row_figures.h"
#include "framework/runtime/dates.h"
#include "resources/ledger/journal.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

TEST(JournalRowFigures, VatOfARowWithAndWithoutTheIncludedAmount) {
    const CompanyRules rules = euro_rules();
    const struct {
        Amount typed;
        Percent rate;
        bool gross;
        Amount taxable;
        Amount vat;
    } cases[] = {
        {122.00_dec, 22.00_dec, false, 122.00_dec, 26.84_dec}, // the VAT goes on top of the taxable
        {122.00_dec, 22.00_dec, true, 100.00_dec, 22.00_dec},  // the typed amount holds the VAT
        {100.00_dec, 10.00_dec, true, 90.91_dec, 9.09_dec},    // rounded half up, and the two still add up
        {0.05_dec, 22.00_dec, false, 0.05_dec, 0.01_dec},      // half a cent rounds up
        {-122.00_dec, 22.00_dec, true, -100.00_dec, -22.00_dec},
        {80.00_dec, 0.00_dec, true, 80.00_dec, 0.00_dec}, // an exempt code leaves the amount whole
    };
    for (const auto& c : cases) {
        const RowVat vat = propose_row_vat(rules, c.typed, c.rate, c.gross);
        EXPECT_EQ(vat.taxable, c.taxable) << DNToText(c.typed) << (c.gross ? " gross" : "");
        EXPECT_EQ(vat.vat, c.vat) << DNToText(c.typed) << (c.gross ? " gross" : "");
    }
}

TEST(JournalRowFigures, DebitAmountProposesTheImbalanceAsCredit) {
    const struct {
        Amount imbalance;
        Amount credit;
        const char* credit_account;
        bool proposes;
    } cases[] = {
        {100.00_dec, 0.00_dec, "1.02.003", true}, // the row balances the entry
        {100.00_dec, 0.00_dec, "", false},        // a blank side is stored as "#"
        {0.00_dec, 0.00_dec, "1.02.003", false},  // the entry balances already
        {100.00_dec, 40.00_dec, "1.02.003", false},
        {100.00_dec, 0.00_dec, "#", false},  // a side that is not used takes no amount
        {100.00_dec, 0.00_dec, "# ", false}, // however padded
        {-25.50_dec, 0.00_dec, "C00001", true},
    };
    for (const auto& c : cases) {
        const std::optional<Amount> proposed = balancing_credit(c.imbalance, c.credit, Text<10>(c.credit_account));
        EXPECT_EQ(proposed.has_value(), c.proposes) << DNToText(c.imbalance) << " against '" << c.credit_account << "'";
        EXPECT_EQ(proposed.value_or(Amount{}), c.proposes ? c.imbalance : Amount{});
    }
}

TEST(JournalRowFigures, ControlTotalWarnsOnlyWhenTypedAndDifferent) {
    EXPECT_EQ(check_control_total(0.00_dec, 1220.00_dec), ok);
    EXPECT_EQ(check_control_total(1220.00_dec, 1220.00_dec), ok);
    EXPECT_EQ(check_control_total(1220.0_dec, 1220.00_dec), ok); // by value, not by its digits
    EXPECT_EQ(check_control_total(1220.00_dec, 1219.99_dec), msg::control_total_differs);
    EXPECT_EQ(check_control_total(-122.00_dec, 122.00_dec), msg::control_total_differs);
}

TEST(JournalRowFigures, DocumentDateNeverPassesTheRegistration) {
    const DayNumber tenth = DTDayFromYMD(2026, 3, 10);
    const DayNumber ninth = DTDayFromYMD(2026, 3, 9);
    const DayNumber eleventh = DTDayFromYMD(2026, 3, 11);
    EXPECT_EQ(clamped_document_date(tenth, eleventh), tenth);
    EXPECT_EQ(clamped_document_date(tenth, ninth), ninth);
    EXPECT_EQ(clamped_document_date(tenth, tenth), tenth);
    EXPECT_EQ(clamped_document_date(tenth, DayNumber{}), DayNumber{}); // no document date stays so
}

TEST(JournalRowFigures, PlaceOfAFieldInTheRowForms) {
    const struct {
        EntryType type;
        int field;
        RowPlace place;
    } cases[] = {
        {EntryType::General, 1, {0, 1}},     {EntryType::General, 7, {0, 7}},     {EntryType::General, 8, {1, 1}},
        {EntryType::General, 12, {1, 5}},    {EntryType::General, 700, {99, 7}},  {EntryType::VatDocument, 7, {1, 1}},
        {EntryType::VatDocument, 6, {0, 6}}, {EntryType::EuDocument, 15, {2, 1}}, {EntryType::Takings, 11, {2, 1}},
        {EntryType::Takings, 10, {1, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row_place(c.field, row_form_columns(c.type)), c.place)
            << "type " << static_cast<int>(c.type) << " field " << c.field;
    EXPECT_EQ(row_place(0, 7), RowPlace{});
    EXPECT_EQ(row_form_columns(EntryType::DailyTakings), 0);
    EXPECT_EQ(row_place(3, 0), RowPlace{});
    EXPECT_EQ(shown_row_number(0, 0), 1);
    EXPECT_EQ(shown_row_number(4, 2), 205); // row 5 of the third page
}

TEST(JournalRowFigures, SummaryBalanceAddsWhatThePreviousYearLeft) {
    const CompanyRules rules = euro_rules();
    ProgressiveTotals previous;
    previous.debit = 500.00_dec;
    previous.credit = 120.50_dec;
    EXPECT_EQ(summary_balance(rules, 1000.00_dec, nullptr), 1000.00_dec);
    EXPECT_EQ(summary_balance(rules, 1000.00_dec, &previous), 1379.50_dec);
    EXPECT_EQ(summary_balance(rules, -400.00_dec, &previous), -20.50_dec);
}

TEST(JournalRowFigures, UnusedSide) {
    EXPECT_TRUE(is_unused_side(Text<10>("#")));
    EXPECT_FALSE(is_unused_side(Text<10>("")));
    EXPECT_FALSE(is_unused_side(Text<10>("#1")));
    EXPECT_FALSE(is_unused_side(Text<10>("C00001")));
}

} // namespace
