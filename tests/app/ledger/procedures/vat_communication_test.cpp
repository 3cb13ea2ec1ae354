// The yearly VAT communication on a company with a sale, a credit note, a split-payment sale, a partly deductible and
// an EU purchase with its integrating sale, a deferred-VAT sale and its collection: the totals as a bookkeeper works
// them out, the return built from them, and the number writer of the telematic files.
#include "app/ledger/procedures/vat_communication.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbfd.h"
#include "records/rules/company_rules.h"
#include "records/rules/rounding.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

constexpr std::string_view book = R"(TBRV code=VE description="Vendite" type=1
TBRV code=AC description="Acquisti" type=2
TBAI code=22 description="IVA 22%" rate=22 list_kind=2
TBAI code=50 description="IVA 22% indetraibile al 50%" rate=22 non_deductible=50 list_kind=2
TBAI code=N8 description="Non imponibile art. 8" list_kind=4
TBAI code=E10 description="Esente art. 10" list_kind=3
TBAI code=FC description="Fuori campo" list_kind=1
TBXF eu_sale_causal=VCEE reverse_charge_causal=INTR self_invoice_causal=AUTO
)";

DayNumber day(int month, int day_of_month, int year = 2026) { return *day_from_calendar({year, month, day_of_month}); }

Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

std::string shown(const Amount& amount) { return DNToText(rounded(2, amount)); }

/// A VAT row as the journal stores it: on the sales side its amount is on the credit, else on the debit.
struct Row {
    std::string_view amount;
    std::string_view taxable;
    std::string_view vat;
    std::string_view code = "22";
    EntryRowFlags flags = EntryRowFlags::VatRow;
};

struct Entry {
    std::string_view vat_register;
    DayNumber date;
    std::vector<Row> rows;
    std::string_view causal = "FV";
    VatHandling handling = VatHandling::Immediate;
    std::string_view foreign_supplier = "";
    bool party_row = true; ///< false for a split payment, whose first row is its VAT row on the customer
};

/// The entry with its party's row first and the VAT account's last, which carry no VAT of their own.
RecordId write_entry(const Entry& typed) {
    DBPNRecord head{};
    head.type = EntryType::VatDocument;
    head.date = typed.date;
    head.causal = Text<4>(typed.causal);
    head.vat_register = Text<2>(typed.vat_register);
    head.vat_handling = typed.handling;
    head.foreign_supplier = Text<6>(typed.foreign_supplier);
    const RecordId id = must(db::append(head));
    std::vector<DBRNRow> rows;
    if (typed.party_row) {
        DBRNRow& party = rows.emplace_back();
        party.taxable = money("999");
        party.vat = money("99");
    }
    for (const Row& typed_row : typed.rows) {
        DBRNRow& row = rows.emplace_back();
        const bool sale = has(typed_row.flags, EntryRowFlags::SalesSide);
        (sale ? row.credit_amount : row.debit_amount) = money(typed_row.amount);
        row.taxable = money(typed_row.taxable);
        row.vat = money(typed_row.vat);
        row.vat_code = Text<4>(typed_row.code);
        row.flags = typed_row.flags;
    }
    DBRNRow& vat_account = rows.emplace_back();
    vat_account.vat = money("77");
    vat_account.flags = EntryRowFlags::SkipsVatTotals;
    std::int16_t number = 0;
    for (DBRNRow& row : rows) {
        row.head.master = id;
        row.head.number = ++number;
        row.date = typed.date;
        must(db::append(row));
    }
    return id;
}

constexpr EntryRowFlags sale = EntryRowFlags::VatRow | EntryRowFlags::SalesSide;

class VatCommunication : public testing::Test {
protected:
    void SetUp() override {
        company.change([](CompanyFixedData& fixed) {
            fixed.eu_sale_causal = Text<4>("VCEE");
            fixed.reverse_charge_causal = Text<4>("INTR");
            fixed.self_invoice_causal = Text<4>("AUTO");
        });
        // A sale with a non-taxable and an exempt row; a credit note; a split payment, whose only VAT row comes
        // first, on the customer.
        write_entry({"VE",
                     day(2, 10),
                     {{"1000", "1000", "220", "22", sale},
                      {"300", "300", "0", "N8", sale},
                      {"150", "150", "0", "E10", sale},
                      {"80", "80", "0", "FC", sale}}});
        write_entry({"VE", day(3, 5), {{"-200", "-200", "-44", "22", sale}}, "NC"});
        write_entry({.vat_register = "VE",
                     .date = day(4, 1),
                     .rows = {{"500", "500", "110", "22", sale | EntryRowFlags::FirstVatRow}},
                     .causal = "FVSP",
                     .party_row = false});
        // A purchase half of whose VAT is a cost, and an EU purchase integrated by its sale.
        write_entry({"AC", day(5, 2), {{"1110", "1000", "220", "50"}}, "FA"});
        write_entry(
            {"AC", day(6, 3), {{"300", "300", "66", "22", EntryRowFlags::VatRow | EntryRowFlags::EuDocument}}, "FACE"});
        write_entry({"VE",
                     day(6, 3),
                     {{"300", "300", "66", "22", sale | EntryRowFlags::EuDocument}},
                     "VCEE",
                     VatHandling::Immediate,
                     "F00009"});
        // A reverse charge's integration counts its VAT, not its taxable.
        write_entry({"VE", day(6, 20), {{"400", "400", "88", "22", sale}}, "INTR"});
        // A sale whose VAT falls due at its collection, collected in part within the year and in part after.
        write_entry({"VE", day(7, 1), {{"100", "100", "22", "22", sale}}, "FV", VatHandling::Deferred});
        DBFDRecord deferred{};
        deferred.vat_register = Text<2>("VE");
        const RecordId document = must(db::append(deferred));
        for (const auto& [due, vat] : {std::pair{day(9, 1), "11"}, std::pair{day(1, 15, 2027), "11"}}) {
            DBRDRow collected{};
            collected.head.master = document;
            collected.due_date = due;
            collected.vat.second = money(vat);
            collected.vat.first = money(vat);
            must(db::append(collected));
        }
        // Another year's sale.
        write_entry({"VE", day(1, 3, 2027), {{"5000", "5000", "1100", "22", sale}}});
    }

    VatCommunicationTotals add_up(DayNumber from, DayNumber to) {
        VatCommunicationTotals totals;
        int entries = 0;
        EXPECT_OK(add_up_vat_communication(company_rules(), IntegrationCausals::of(session().fixed_data), from, to,
                                           totals, [&] { ++entries; }));
        stepped = entries;
        return totals;
    }

    TestCompany company{book};
    int stepped = 0;
};

TEST_F(VatCommunication, AddsUpEveryVatRowOfTheYearOnceAndTheDeferredVatThatFellDue) {
    const VatCommunicationTotals totals = add_up(day(1, 1), day(12, 31));
    EXPECT_EQ(stepped, 8);
    const std::vector<std::pair<std::string, std::string>> expected = {
        // 1000 + 300 + 150 - 200 + 500 + 100: the integrations of the EU purchase and of the reverse charge taken
        // back, the row out of the lists left out.
        {"sales", shown(money("1850"))},
        {"non_taxable_sales", shown(money("300"))},
        {"exempt_sales", shown(money("150"))},
        {"eu_sales", shown(money("0"))},
        {"purchases", shown(money("1300"))},
        {"non_taxable_purchases", shown(money("0"))},
        {"exempt_purchases", shown(money("0"))},
        {"eu_purchases", shown(money("300"))},
        // 220 - 44 + 110 + 66 + 88, and 11 of the deferred sale collected in September.
        {"vat_payable", shown(money("451"))},
        // Half of 220, and the EU purchase's 66.
        {"vat_deducted", shown(money("176"))},
    };
    const std::vector<std::pair<std::string, std::string>> found = {
        {"sales", shown(totals.sales)},
        {"non_taxable_sales", shown(totals.non_taxable_sales)},
        {"exempt_sales", shown(totals.exempt_sales)},
        {"eu_sales", shown(totals.eu_sales)},
        {"purchases", shown(totals.purchases)},
        {"non_taxable_purchases", shown(totals.non_taxable_purchases)},
        {"exempt_purchases", shown(totals.exempt_purchases)},
        {"eu_purchases", shown(totals.eu_purchases)},
        {"vat_payable", shown(totals.vat_payable)},
        {"vat_deducted", shown(totals.vat_deducted)},
    };
    EXPECT_THAT(found, testing::ElementsAreArray(expected));
}

TEST_F(VatCommunication, APeriodTakesOnlyTheRegistrationsAndCollectionsBetweenItsDays) {
    const VatCommunicationTotals spring = add_up(day(3, 5), day(4, 1));
    EXPECT_EQ(stepped, 2);
    EXPECT_EQ(shown(spring.sales), shown(money("300")));
    EXPECT_EQ(shown(spring.vat_payable), shown(money("66")));
    const VatCommunicationTotals next_year = add_up(day(1, 1, 2027), day(12, 31, 2027));
    EXPECT_EQ(shown(next_year.sales), shown(money("5000")));
    EXPECT_EQ(shown(next_year.vat_payable), shown(money("1111")));
    const VatCommunicationTotals empty = add_up(day(8, 1), day(8, 31));
    EXPECT_EQ(stepped, 0);
    EXPECT_TRUE(empty.sales.is_zero() && empty.vat_payable.is_zero() && empty.vat_deducted.is_zero());
}

TEST(VatCommunicationRecord, CarriesTheCompanyAndTheTotalsInWholeUnitsWithTheBalanceOnItsSide) {
    TBUTRecord firm{};
    firm.name = Text<40>("Ferramenta Alfa Srl");
    firm.tax_code = Text<16>("01234567890");
    firm.vat_number = Text<12>("01234567890");
    firm.activity_codes[0] = Text<10>("46.74.10");
    firm.is_natural_person = YesNo::No;
    VatCommunicationTotals totals;
    totals.sales = money("1850.50");
    totals.vat_payable = money("100.49");
    totals.vat_deducted = money("176.50");
    const TBDPRecord record = vat_communication_record(firm, 2026, totals);
    EXPECT_EQ(record.name.trimmed(), "Ferramenta Alfa Srl");
    EXPECT_TRUE(record.surname.is_blank());
    EXPECT_EQ(record.tax_code.trimmed(), "01234567890");
    EXPECT_EQ(record.activity_code.trimmed(), "46.74.10");
    EXPECT_EQ(record.year.get(), 2026);
    EXPECT_EQ(DNToText(record.sales), "1851");
    EXPECT_EQ(DNToText(record.vat_payable), "100");
    EXPECT_EQ(DNToText(record.vat_deducted), "177");
    EXPECT_TRUE(record.period_debit.is_zero());
    EXPECT_EQ(DNToText(record.period_credit), "77");
    EXPECT_EQ(record.kind.get(), VatReturnKind::Yearly);
    EXPECT_EQ(record.is_signed.get(), YesNo::Yes);
    EXPECT_EQ(record.has_separate_accounts.get(), YesNo::No);
    EXPECT_EQ(record.has_exceptional_events.get(), YesNo::No);

    firm.is_natural_person = YesNo::Yes;
    firm.surname = Text<40>("Rossi");
    firm.first_name = Text<40>("Mario");
    totals.vat_deducted = money("100.49");
    const TBDPRecord person = vat_communication_record(firm, 2026, totals);
    EXPECT_TRUE(person.name.is_blank());
    EXPECT_EQ(person.surname.trimmed(), "Rossi");
    EXPECT_EQ(person.first_name.trimmed(), "Mario");
    EXPECT_TRUE(person.period_debit.is_zero() && person.period_credit.is_zero());
}

TEST(DecimalRightAligned, FillsTheFieldAndKeepsTheFirstCharactersOfATextTooLong) {
    struct Case {
        std::string_view value;
        int scale;
        bool round;
        std::size_t width;
        std::string_view field;
    };
    for (const Case& c : {Case{"1234.56", 2, true, 6, "  1235"}, Case{"-7", 0, false, 4, "  -7"},
                          Case{"1234567", 0, false, 4, "1234"}, Case{"0.5", 2, true, 3, "  1"}}) {
        Amount value;
        ASSERT_OK(DNFromText(c.scale, Rounding::HalfUp, c.value, value));
        std::string field(c.width + 1, '#');
        put_decimal_right_aligned(std::span(field).first(c.width), value, c.round);
        EXPECT_EQ(field, std::string(c.field) + "#") << c.value;
    }
    // Without rounding the decimals are written as they are.
    std::string field(8, '#');
    put_decimal_right_aligned(field, money("12.5"), false);
    EXPECT_EQ(field.substr(0, 3), "   ");
    EXPECT_EQ(field.substr(3).find_first_not_of("0123456789.,"), std::string::npos);
}

} // namespace
