#include "records/rules/fiscal_documents.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

Amount decimal(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(4, Rounding::Cut, text, amount));
    return amount;
}

/// A value in a foreign currency reaches the stock in the company's two: the first half times the first exchange
/// value, the second divided by the second; a zero exchange value divides nothing.
TEST(FiscalDocumentValues, AForeignCurrencyIsTurnedIntoTheCompanysTwo) {
    const CompanyRules rules = euro_rules();
    struct Case {
        std::string_view currency;
        AmountPair exchange;
        AmountPair expected;
    };
    const AmountPair value{decimal("10"), decimal("10")};
    for (const Case& c : {
             Case{"  ", {decimal("2"), decimal("1.25")}, value},
             Case{"US", {decimal("2"), decimal("1.25")}, {decimal("20"), decimal("8")}},
             Case{"US", {decimal("1936.27"), decimal("3")}, {decimal("19363"), decimal("3.33")}},
             Case{"US", {}, value},
         }) {
        SCOPED_TRACE(c.currency);
        DBDFRecord document{};
        document.currency = Text<2>(c.currency);
        document.exchange_value = c.exchange;
        EXPECT_EQ(convert_document_value(rules, document, value, Precision::Prices), c.expected);
    }
}

} // namespace
