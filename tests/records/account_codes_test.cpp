#include "records/rules/account_codes.h"
#include "resources/archives/rules.h"
#include "tests/support/testing.h"

#include <tuple>

namespace {

using enum AccountCodeKind;

TEST(AccountCodes, KindOfATypedCode) {
    struct Case {
        std::string_view code;
        AccountCodeKind kind;
    } const cases[] = {
        {"C12", Customer},
        {"F00001", Supplier},
        {"C1234567", None},
        {"C", None},
        {"01", Group},
        {"01.02", Account},
        {"01.02.0003", SubAccount},
        {"01:02:0003", SubAccount},
        {"01.02.", None},
        {"01..02", None},
        {"0.1.2.3", None},
        {"1.2", Account},
        {"#", Wildcard},
        {"          ", None},
        {"A1.02", None},
        {".1", None},
        {std::string_view("01\0.2", 5), None},
        {"01.\xE8"
         "2",
         None},
    };
    for (const Case& each : cases)
        EXPECT_EQ(classify_account_code(each.code), each.kind) << each.code;
}

TEST(AccountCodes, Levels) {
    EXPECT_EQ(copy_code_level("01.02.0003", 10, 1), "01        ");
    EXPECT_EQ(copy_code_level("01.02.0003", 10, 2), "01.02     ");
    const CodeLevels levels = split_code_levels("A.B.C");
    EXPECT_EQ(levels.dots, 2);
    EXPECT_EQ(levels.group, "A");
    EXPECT_EQ(levels.account, "A.B");
    EXPECT_EQ(levels.sub_account, "A.B.C");
    EXPECT_EQ(split_code_levels("A.").dots, -1);
    EXPECT_EQ(split_code_levels("").dots, 0);

    const CodeSeparators separators = find_code_separators("1.2:3");
    EXPECT_EQ(separators.count, 2);
    EXPECT_EQ(separators.first, 2);
    EXPECT_EQ(separators.second, 4);
}

TEST(AccountCodes, WhichCodeNamesTheParty) {
    const PartyChoice second = pick_customer_supplier_code("01.02.0003", "C00001", 1_dec, 2_dec);
    EXPECT_EQ(second.answer, 2);
    EXPECT_EQ(second.code, "C00001");
    EXPECT_EQ(second.amount, 2_dec);
    const PartyChoice neither = pick_customer_supplier_code("01.02.0003", "01.02.0004", 1_dec, 2_dec);
    EXPECT_EQ(neither.answer, -1);
    EXPECT_TRUE(neither.code.is_blank());
    EXPECT_EQ(pick_customer_supplier_code("", "", 1_dec, 2_dec).answer, -3);
    EXPECT_EQ(pick_customer_supplier_code("F1", "#", 1_dec, 2_dec).answer, 1);
    EXPECT_EQ(pick_customer_supplier_code("C1", "F1", 1_dec, 2_dec).answer, -2);
}

TEST(AccountCodes, ControlAccountsAreNotFree) {
    CompanyFixedData fixed;
    fixed.customer_accounts[1] = "01.02.0001";
    fixed.supplier_accounts[0] = "02.01.0001";
    EXPECT_EQ(find_fixed_account(fixed, "01.02.0001"), 2);
    EXPECT_EQ(find_fixed_account(fixed, "02.01.0001"), 6);
    EXPECT_EQ(check_free_subaccount(fixed, "01.02.0001"), msg::not_a_free_subaccount);
    EXPECT_EQ(check_free_subaccount(fixed, "01.02.0002"), ok);
    EXPECT_EQ(check_free_subaccount(fixed, "01.02"), msg::not_a_free_subaccount);
    EXPECT_EQ(check_subaccount_code("01.02"), msg::not_a_subaccount);
}

TEST(AccountCodes, AControlPositionNamesItsFixedCodeAndAnotherNone) {
    CompanyFixedData fixed;
    fixed.customer_accounts[0] = "01.02.0001";
    fixed.customer_accounts[4] = "01.02.0005";
    fixed.supplier_accounts[0] = "02.01.0001";
    fixed.supplier_accounts[4] = "02.01.0005";
    EXPECT_EQ(fixed_control_account(fixed, 1), Text<10>("01.02.0001"));
    EXPECT_EQ(fixed_control_account(fixed, 5), Text<10>("01.02.0005"));
    EXPECT_EQ(fixed_control_account(fixed, 6), Text<10>("02.01.0001"));
    EXPECT_EQ(fixed_control_account(fixed, 10), Text<10>("02.01.0005"));
    EXPECT_TRUE(fixed_control_account(fixed, 0).is_blank());
    EXPECT_TRUE(fixed_control_account(fixed, 11).is_blank());
}

TEST(AccountCodes, APartysControlAccountIsInItsOwnRangeOrElseTheFirst) {
    for (const auto& [code, summary, position] : {std::tuple{"C00001", 3, 3},
                                                  {"C00001", 0, 1},
                                                  {"C00001", 6, 1},
                                                  {"C00001", -2, 1},
                                                  {"F00001", 10, 10},
                                                  {"F00001", 5, 6},
                                                  {"F00001", 11, 6}}) {
        DBCFRecord party;
        party.code = code;
        party.summary_account = static_cast<std::int16_t>(summary);
        EXPECT_EQ(control_account_position(party), position) << code << " " << summary;
    }
}

TEST(AccountCodes, TaxCodesOfAParty) {
    const auto party = [](YesNo person, YesNo listed, YesNo is_private, std::string_view vat, std::string_view tax) {
        DBCFRecord record;
        record.is_natural_person = person;
        record.is_in_vat_lists = listed;
        record.is_private = is_private;
        record.vat_number = vat;
        record.tax_code = tax;
        return record;
    };
    using enum YesNo;
    EXPECT_EQ(check_cf_tax_codes(party(No, No, No, "", "")), ok);
    EXPECT_EQ(check_cf_tax_codes(party(No, No, Yes, "0123", "")), msg::tax_code_missing);
    EXPECT_EQ(check_cf_tax_codes(party(Yes, No, No, "", "")), msg::vat_number_and_tax_code_missing);
    EXPECT_EQ(check_cf_tax_codes(party(No, Yes, No, "0123", "")), msg::tax_code_missing);
    EXPECT_EQ(check_cf_tax_codes(party(No, Yes, No, "", "RSSMRA")), msg::vat_number_missing);
    EXPECT_EQ(check_cf_tax_codes(party(No, Yes, No, "0123", "RSSMRA")), ok);
}

TEST(DocumentCodes, LayoutNumberAndState) {
    TBTDRecord type;
    type.kind = DocumentKind::Offer;
    EXPECT_EQ(get_dbdf_layout_code(type), "FATI"_cc);
    type.kind = DocumentKind::CreditNote;
    EXPECT_EQ(get_dbdf_layout_code(type), "NOCR"_cc);
    type.print_layout = "MYLX"_cc;
    EXPECT_EQ(get_dbdf_layout_code(type), "MYLX"_cc);

    EXPECT_EQ(format_doc_number(20, 125, "A "), "125/A ");
    EXPECT_EQ(format_doc_number(4, 125, "A "), "125/");
    EXPECT_EQ(format_doc_number(20, 125, "  "), "125");

    EXPECT_EQ(get_order_status_from_flags(0), 1);
    EXPECT_EQ(get_order_status_from_flags(1), 2);
    EXPECT_EQ(get_order_status_from_flags(5), 3);
    EXPECT_EQ(get_order_status_from_flags(7), 4);
    EXPECT_EQ(derive_document_state(0, 1, 2, 0), 1);
    EXPECT_EQ(derive_document_state(2, 1, 2, 0), 2);
    EXPECT_EQ(derive_document_state(2, 1, 2, 5), 3);

    Text<16> hashes("################");
    EXPECT_TRUE(clear_hash_code(hashes));
    EXPECT_TRUE(hashes.is_blank());
    EXPECT_EQ(compare_codes("AB1234", "AB    ", 6), 0);
    EXPECT_LT(compare_codes("AB1234", "AB2   ", 6), 0);
    const std::uint8_t swapped[] = {0x01, 0x02};
    EXPECT_EQ(get_swapped_short(swapped), 0x0102);
}

TEST(DocumentCodes, SelectionDescriptions) {
    EXPECT_EQ(compose_selection_description(40, "C00001", "CAT1", "", "Ferramenta Alfa Srl di Rossi", "Viteria", ""),
              "Ferramenta Alfa Sr--Viteria" + std::string(13, ' '));
    EXPECT_EQ(compose_selection_description(10, "", "", "ART1", "", "", "Vite M4"), "Vite M4   ");
    EXPECT_EQ(compose_selection_description(4, "", "", "", "", "", ""), "    ");
    EXPECT_EQ(compose_selection_description(10, "C00001", "", "ART1", "", "", ""), std::nullopt);
}

} // namespace
