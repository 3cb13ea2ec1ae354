// What the customers' window derives by itself: the Union country of a nation, the proposed automatic code, the
// residual credit and the codes and bank texts made from a customer's.
#include "app/ledger/customers/customer_rules.h"
#include "framework/comm/links.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/types.h"
#include "records/rules/codes.h"
#include "tests/records/euro_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

AmountPair euro(Amount amount) { return {{}, amount}; }

TEST(CustomerRules, OnlyAnItalianVatNumberIsCheckedAsOne) {
    EXPECT_EQ(vat_number_edit_format(static_cast<int>(IsoCountry::IT)), 0x1000);
    EXPECT_EQ(vat_number_edit_format(static_cast<int>(IsoCountry::DE)), 0);
    EXPECT_EQ(vat_number_edit_format(outside_union), 0);
}

TEST(CustomerRules, NationGivesItsUnionCountry) {
    const struct {
        int nation;
        int iso;
    } cases[] = {{112, 9}, {17, 13}, {23, 1},   {235, 26}, {181, 28}, {109, 8}, // Union nations, first and last
                 {1, 30},  {0, 30},  {113, 30}, {247, 30}, {-5, 30}};           // all others are outside
    for (const auto& c : cases)
        EXPECT_EQ(iso_country_of_nation(c.nation), c.iso) << "nation " << c.nation;
    EXPECT_EQ(iso_country_of_nation(home_nation), home_iso_country);
}

TEST(CustomerRules, AutomaticCodeHasFiveDigitsAndNoMore) {
    const struct {
        int number;
        std::optional<std::string_view> code;
    } cases[] = {{1, "C00001"},
                 {42, "C00042"},
                 {99999, "C99999"},
                 {0, "C00000"},
                 // A sixth digit would be cut and name another customer.
                 {100000, std::nullopt},
                 {123456, std::nullopt},
                 {-1, std::nullopt}};
    for (const auto& c : cases) {
        const std::optional<Text<6>> code = make_auto_cf_code(c.number);
        ASSERT_EQ(code.has_value(), c.code.has_value()) << c.number;
        if (code) {
            EXPECT_EQ(code->view(), *c.code);
        }
    }
}

TEST(CustomerRules, ResidualCreditAndOverTheLimit) {
    const CompanyRules rules = euro_rules();
    const struct {
        Amount limit, exposure, bills, to_invoice, residual;
        bool over;
    } cases[] = {
        {1000_dec, 1000.01_dec, 0_dec, 0_dec, -0.01_dec, true}, // one cent over
        {1000_dec, 1000_dec, 0_dec, 0_dec, 0_dec, false},       // exactly at the limit
        {1000_dec, 400_dec, 300_dec, 200_dec, 100_dec, false},  // all three exposures count
        {1000_dec, 400_dec, 300_dec, 300.5_dec, -0.5_dec, true},
        {0_dec, 0_dec, 0_dec, 0_dec, 0_dec, false},    // no limit and nothing owed
        {0_dec, -50_dec, 0_dec, 0_dec, 50_dec, false}, // a credit balance
    };
    for (const auto& c : cases) {
        const AmountPair residual =
            residual_credit(rules, euro(c.limit), euro(c.exposure), euro(c.bills), euro(c.to_invoice));
        EXPECT_EQ(residual.second, c.residual);
        EXPECT_EQ(is_over_credit(residual, AccountCurrency::Euro), c.over);
    }
    // The currency of the accounts decides which half counts.
    const AmountPair mixed{-1_dec, 5_dec};
    EXPECT_TRUE(is_over_credit(mixed, AccountCurrency::Lire));
    EXPECT_FALSE(is_over_credit(mixed, AccountCurrency::Euro));
}

TEST(CustomerRules, CodesMadeFromACustomersCode) {
    const struct {
        char letter;
        std::string_view code;
        char filler;
        std::string_view made;
    } cases[] = {{'B', "C00042", '0', "B00042"}, {'B', "C42", '0', "B42000"}, {'B', "C", '0', "B00000"},
                 {'P', "F00007", ' ', "P00007"}, {'P', "F7", ' ', "P7    "},  {'P', "F00007XYZ", ' ', "P00007"}};
    for (const auto& c : cases)
        EXPECT_EQ(related_code(c.letter, c.code, c.filler).view(), c.made) << c.code;
}

TEST(CustomerRules, BankTextsOfAnAccount) {
    // Of the letter, only the 22 characters count, and fewer give none.
    EXPECT_EQ(bank_check_letter("05428", "11101", "000000123456"), compute_cin_letter("0542811101000000123456"));
    EXPECT_EQ(bank_check_letter("05428", "11101", "000000123456  "), 'X');
    EXPECT_EQ(bank_check_letter("05428", "11101", "12345"), ' ');
    EXPECT_EQ(national_bank_code('X', "05428", "11101", "000000123456   "), "X0542811101000000123456");
    EXPECT_TRUE(check_bban(national_bank_code('X', "05428", "11101", "000000123456")));
    EXPECT_FALSE(check_bban(national_bank_code('X', "05428", "11101", "123456")));

    const struct {
        std::string_view account, shown;
    } accounts[] = {{"000000123456", "000000123456"},
                    {"123456", "000000123456"},
                    {"", "            "},
                    {"12345678901234567890", "123456789012"},
                    {"AB 12   ", "0000000AB 12"}};
    for (const auto& c : accounts)
        EXPECT_EQ(iban_account(c.account).view(), c.shown) << c.account;
}

TEST(CustomerRules, AMailLinkCarriesTheAddressAlone) {
    // A stand-in for the desktop's opener tells what the mail program would be given.
    write_file("bin/xdg-open", "#!/bin/sh\necho \"$# $1\" >> '" + sandbox_path("opened").string() + "'\n");
    std::filesystem::permissions(sandbox_path("bin/xdg-open"), std::filesystem::perms::owner_all);
    const std::string path = getenv("PATH");
    setenv("PATH", sandbox_path("bin").c_str(), 1);
    LinkContext links;
    ASSERT_OK(INOpenLinks(links));
    const struct {
        std::string_view address, opened;
    } cases[] = {
        {"info@alfa.it", "mailto:info@alfa.it"},
        {"mario.rossi+ordini@alfa-ricambi.it", "mailto:mario.rossi+ordini@alfa-ricambi.it"},
        // What would add a subject, a copy or an attachment, or end the link, is only text of the address.
        {"a@b.it?attach=/etc/passwd", "mailto:a@b.it%253Fattach%3D%2Fetc%2Fpasswd"},
        {"a@b.it&cc=c@d.it", "mailto:a@b.it%26cc%3Dc@d.it"},
        {"a@b.it, c@d.it", "mailto:a@b.it,%20c@d.it"},
        {"a@b.it\"; rm -rf ~", "mailto:a@b.it%22%3B%20rm%20-rf%20~"},
        {"nicolò@città.it"_w, "mailto:nicol%C3%B2@citt%C3%A0.it"},
    };
    for (const auto& c : cases) {
        write_file("opened", "");
        EXPECT_OK(INOpenLink(links, mail_link(c.address))) << c.address;
        for (int wait = 0; wait < 3000 && !read_file("opened").ends_with('\n'); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(read_file("opened"), "1 " + std::string(c.opened) + "\n") << c.address;
    }
    INCloseLinks(links);
    setenv("PATH", path.c_str(), 1);
}

} // namespace
