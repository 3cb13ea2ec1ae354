// What a document row's commission comes to, where its rates come from, and the commission as a percentage of the
// net that the list prints.
#include "app/sales/agents/commission_runs.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

// Feeds documents and rows built in memory to the commission functions and compares the figures
// that come back, with no archive behind them. A document and a row go into commission_from_row
// together with an agent and two rates, and commission_figures then works out the net from the
// record that this gives. Where the rates come from and the percentage on the net are checked
// apart, on plain values. Amounts stand in the second half of a pair, the one read under the euro
// rules; the first half is filled just where the lire reference is tried.
AmountPair euros(const Amount& amount) { return {{}, amount}; }

// The agent on the document is A1, while the tests that look at the agent pass A2, so a record
// that took the document's agent would show. The suffix and the global discount are blank unless a
// test gives them.
DBDFRecord document_of(DocumentKind kind, std::string_view global_discount = "", std::string_view suffix = "") {
    DBDFRecord document{};
    document.kind = kind;
    document.number = Int32(42);
    document.suffix = Text<2>(suffix);
    document.date = DTDayFromYMD(2025, 3, 15);
    document.customer = Text<6>("C00002");
    document.agent = Text<4>("A1");
    document.causal = Text<4>("VE");
    document.global_discount = Text<12>(global_discount);
    return document;
}

// The net unit value equals the price even when a discount is given: the discount stays a text
// such as "10+5", and it is for the tested code to apply it.
DBRIRow row_of(int quantity, const Amount& price, std::string_view discount = "") {
    DBRIRow row{};
    row.article = Text<16>("A001");
    row.description = Text<40>("Trapano a percussione");
    row.quantity = Quantity::from_units(quantity, 0);
    row.unit_price = euros(price);
    row.net_unit_value = euros(price);
    row.discount = Text<12>(discount);
    row.increase = Percent::from_units(3, 0);
    row.category = Text<6>("UTENS");
    row.product_type = Text<2>("EL");
    row.counter_account = Text<10>("30.01.001");
    return row;
}

// The discounts apply one after the other, the row's and then the document's. Three at 100 make
// 300; less 10% is 270, less 5% is 256.50, less the global 2% is 251.37. At 5% the commission is
// 12.5685, stored as 12.57, so the amounts are rounded, unlike the percentage tested at the end.
TEST(CommissionFromRow, TheNetIsLessBothDiscountsAndEachRateGivesItsAmount) {
    struct Case {
        const char* name;
        DocumentKind kind;
        const char* global_discount;
        int quantity;
        Amount price;
        const char* discount;
        Percent fixed;
        Percent variable;
        Amount net;
        Amount fixed_amount;
        Amount variable_amount;
    };
    // An empty rate or amount stands for zero. The second case has a global discount alone: 2 at
    // 50 less 2% is 98, and 5% of it is 4.90.
    const Case cases[] = {
        {"three at 100 less 10+5 and 2",
         DocumentKind::Invoice,
         "2",
         3,
         100_dec,
         "10+5",
         5_dec,
         {},
         251.37_dec,
         12.57_dec,
         {}},
        {"two at 50 less 2", DocumentKind::Invoice, "2", 2, 50_dec, "", 5_dec, {}, 98_dec, 4.90_dec, {}},
        {"both rates", DocumentKind::DebitNote, "", 1, 100_dec, "", 3_dec, 2_dec, 100_dec, 3_dec, 2_dec},
        {"no rate, no amount", DocumentKind::FiscalReceipt, "", 4, 10_dec, "", {}, {}, 40_dec, {}, {}},
        {"a credit note gives back", DocumentKind::CreditNote, "", 1, 20_dec, "", 10_dec, {}, -20_dec, -2_dec, {}},
    };
    const CompanyRules rules = euro_rules();
    for (const Case& c : cases) {
        const DBDFRecord document = document_of(c.kind, c.global_discount);
        const DBPRRecord commission = commission_from_row(rules, document, row_of(c.quantity, c.price, c.discount),
                                                          Text<4>("A2"), {.fixed = c.fixed, .variable = c.variable});
        // The net is asked of commission_figures, which derives it from the stored price, quantity
        // and discounts, so this also checks that the record keeps all that the sum needs.
        EXPECT_EQ(commission_figures(rules, commission).net_total.second, c.net) << c.name;
        EXPECT_EQ(commission.fixed_amount.second, c.fixed_amount) << c.name;
        EXPECT_EQ(commission.variable_amount.second, c.variable_amount) << c.name;
        EXPECT_EQ(commission.fixed_rate, c.fixed) << c.name;
        // A credit note turns the sign of the prices and so of the net and the amounts, while the
        // rates stay positive: 20 at 10% gives a net of -20 and a commission of -2.
        const Amount price = c.kind == DocumentKind::CreditNote ? -c.price : c.price;
        EXPECT_EQ(commission.unit_price.second, price) << c.name;
        // Holds for the discounted rows too: the net unit value is the row's own with the sign of
        // the document, not one worked out again from the discounts.
        EXPECT_EQ(commission.net_unit_value.second, price) << c.name;
    }
}

TEST(CommissionFromRow, TakesTheDocumentAndTheRowAsTheyAre) {
    const DBPRRecord commission = commission_from_row(euro_rules(), document_of(DocumentKind::Invoice, "2", "B"),
                                                      row_of(3, 100_dec, "10+5"), Text<4>("A2"), {.fixed = 5_dec});
    // The record is made but not stored, so its number is still zero.
    EXPECT_EQ(commission.head.number.get(), 0);
    EXPECT_EQ(commission.agent, Text<4>("A2"));
    EXPECT_EQ(commission.year.get(), 2025);
    // Number and suffix are joined by a slash in one text field.
    EXPECT_EQ(commission.document_number, Text<10>("42/B"));
    EXPECT_EQ(commission.document_date, DTDayFromYMD(2025, 3, 15));
    EXPECT_EQ(commission.customer, Text<6>("C00002"));
    EXPECT_EQ(commission.causal, Text<4>("VE"));
    EXPECT_EQ(commission.global_discount, Text<12>("2"));
    EXPECT_EQ(commission.article, Text<16>("A001"));
    EXPECT_EQ(commission.description, Text<40>("Trapano a percussione"));
    EXPECT_EQ(commission.discount, Text<12>("10+5"));
    EXPECT_EQ(commission.markup, Percent(3_dec));
    EXPECT_EQ(commission.product_category, Text<6>("UTENS"));
    EXPECT_EQ(commission.product_type, Text<2>("EL"));
    EXPECT_EQ(commission.revenue_account, Text<10>("30.01.001"));
    // Without a suffix the slash goes too: "42", not "42/". Empty rates are accepted here.
    EXPECT_EQ(commission_from_row(euro_rules(), document_of(DocumentKind::Invoice), row_of(1, 1_dec), Text<4>("A1"), {})
                  .document_number,
              Text<10>("42"));
}

// The row has 4 and 1, the agent 7 and the article 8, all different, so a rate taken from the
// wrong source can't pass by chance. A missing agent or article gives no rate at all; it does not
// fall back on the row or on the other record.
TEST(CommissionRates, EachSourceGivesItsOwnRateAndAMissingRecordGivesNone) {
    DBRIRow row = row_of(1, 10_dec);
    row.fixed_commission = 4_dec;
    row.variable_commission = 1_dec;
    struct Case {
        const char* name;
        CommissionRateSource source;
        std::optional<Percent> agent;
        std::optional<Percent> article;
        CommissionRates expected;
    };
    // An empty optional stands for a record that was not found. Agent and article give a fixed
    // rate alone, so the variable one is zero for them.
    const std::optional<Percent> seven = Percent(7_dec), eight = Percent(8_dec), none;
    const Case cases[] = {
        {"the row's", CommissionRateSource::Documents, seven, eight, {4_dec, 1_dec}},
        {"the agent's", CommissionRateSource::Agents, seven, eight, {7_dec, {}}},
        {"a missing agent", CommissionRateSource::Agents, none, eight, {}},
        {"the article's", CommissionRateSource::Articles, seven, eight, {8_dec, {}}},
        {"a missing article", CommissionRateSource::Articles, seven, none, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commission_rates(c.source, row, c.agent, c.article), c.expected) << c.name;
}

// The division is cut and not rounded: 2 on 3 is 66.666 and gives 66.66, not 66.67; 17.47 on
// 349.37 is 5.0004 and gives 5. Two negative figures give a positive rate, and a net of zero gives
// zero instead of a division by it.
TEST(CommissionRate, IsCutToTwoDecimalsOfTheReferenceCurrencyAndZeroOnNoNet) {
    struct Case {
        Amount net;
        Amount commission;
        Percent rate;
    };
    const Case cases[] = {
        {3_dec, 2_dec, 66.66_dec},
        {349.37_dec, 17.47_dec, 5_dec},
        {-20_dec, -2_dec, 10_dec},
        {0_dec, 5_dec, {}},
    };
    for (const Case& c : cases) {
        // The half that the currency does not use is left empty, so a rate read from the wrong
        // half would find no net and come out as zero.
        EXPECT_EQ(commission_rate(AccountCurrency::Euro, euros(c.net), euros(c.commission)), c.rate) << DNToText(c.net);
        // The other half is what the lire-based reference reads.
        EXPECT_EQ(commission_rate(AccountCurrency::Lire, {c.net, {}}, {c.commission, {}}), c.rate) << DNToText(c.net);
    }
}

} // namespace
