/*
 * Checks the rules that judge typed fiscal data: VAT rates, VAT amounts against their rate, and
 * Italian postcodes, provinces and mail addresses. Each test runs a table of inputs, with accepted
 * and refused values close to each limit. The VAT amount check returns an empty optional when the
 * typed amount passes, or the computed amount to propose in its place.
 */
#include "records/rules/addresses.h"
#include "records/rules/vat_rates.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <algorithm>

namespace {

// Both limits are included: 0 and 100 pass, while a hundredth beyond either is refused.
TEST(VatRates, AShareOfTheTaxableFromNothingToAll) {
    struct Case {
        Percent rate;
        bool valid;
    };
    const Case cases[] = {{0.00_dec, true},    {4.00_dec, true},    {22.00_dec, true},  {100.00_dec, true},
                          {100.01_dec, false}, {150.00_dec, false}, {-0.01_dec, false}, {-22.00_dec, false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_vat_rate(c.rate), c.valid) << c.rate;
}

// The typed amount is compared with the computed one after rounding, and one cent either way is
// let through. For 2.255, rounded to 2.26, amounts from 2.25 to 2.27 pass and 2.24 or 2.28 do not.
// The sign counts too, so a positive VAT on a negative taxable is reported.
TEST(VatRates, TypedVatMayDifferOnlyByTheRoundingOfTheCurrency) {
    struct Case {
        Amount taxable;
        Percent rate;
        Amount typed;
        bool warns;
        // Left at its default in the rows that pass, where no amount is returned to compare.
        Amount computed{};
    };
    const Case cases[] = {
        // 12,50 at 22 % is 2,75: 9,00 was typed over it.
        {12.50_dec, 22.00_dec, 9.00_dec, true, 2.75_dec},
        {12.50_dec, 22.00_dec, 2.75_dec, false},
        // 10,25 at 22 % is 2,255: either rounding of it passes, and a cent beyond it.
        {10.25_dec, 22.00_dec, 2.26_dec, false},
        {10.25_dec, 22.00_dec, 2.25_dec, false},
        {10.25_dec, 22.00_dec, 2.27_dec, false},
        {10.25_dec, 22.00_dec, 2.28_dec, true, 2.26_dec},
        {10.25_dec, 22.00_dec, 2.24_dec, true, 2.26_dec},
        // A credit note's negative rows, and a code at 0 % with VAT typed on it.
        {-1000.00_dec, 22.00_dec, -220.00_dec, false},
        {-1000.00_dec, 22.00_dec, 220.00_dec, true, -220.00_dec},
        {500.00_dec, 0.00_dec, 5.00_dec, true, 0.00_dec},
        {500.00_dec, 0.00_dec, 0.00_dec, false},
    };
    const CompanyRules rules = euro_rules();
    for (const Case& c : cases) {
        const std::optional<Amount> found = vat_off_its_rate(rules, c.taxable, c.rate, c.typed);
        EXPECT_EQ(found.has_value(), c.warns) << c.taxable << " " << c.rate << " " << c.typed;
        // The first expectation does not stop the test, so this guard avoids reading an empty
        // optional when a case fails.
        if (found && c.warns) {
            EXPECT_EQ(*found, c.computed) << c.taxable << " " << c.rate << " " << c.typed;
        }
    }
}

// An empty text passes the three checks, so a field may be left blank. A postcode is exactly five
// digits, and a province is a listed code in either case. Mail needs a single @ and a dot inside
// the domain; outer spaces are ignored, and one bad address in a list separated by semicolons
// refuses the whole list.
TEST(ItalianAddresses, PostcodesProvincesAndMail) {
    struct Case {
        std::string_view text;
        bool postcode, province, email;
    };
    const Case cases[] = {
        {"", true, true, true},
        {"47121", true, false, false},
        {"AB12X", false, false, false},
        {"4712", false, false, false},
        {"471210", false, false, false},
        {"FC", false, true, false},
        {"fc", false, true, false},
        {"ZZ", false, false, false},
        {"F", false, false, false},
        {"mario at nowhere", false, false, false},
        {"mario@nowhere", false, false, false},
        {"@nowhere.it", false, false, false},
        {"mario@.it", false, false, false},
        {"mario@nowhere.", false, false, false},
        {"mario@@nowhere.it", false, false, false},
        {"mario.rossi@nowhere.it", false, false, true},
        {"  mario@posta.nowhere.it  ", false, false, true},
        {"a@b.it; c@d.it", false, false, true},
        {"a@b.it; c at d", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_italian_postcode(c.text), c.postcode) << c.text;
        EXPECT_EQ(is_italian_province(c.text), c.province) << c.text;
        EXPECT_EQ(is_plausible_email(c.text), c.email) << c.text;
    }
}

TEST(ItalianAddresses, TheProvinceListIsSortedAndWhole) {
    const auto codes = italian_province_codes();
    EXPECT_TRUE(std::ranges::is_sorted(codes));
    // Comparing neighbours finds any duplicate because the list is sorted, which puts equal codes
    // side by side.
    EXPECT_EQ(std::ranges::adjacent_find(codes), codes.end());
    for (const std::string_view code : {"AG", "AO", "BT", "FM", "MB", "RM", "SU", "VV"})
        EXPECT_TRUE(is_italian_province(code)) << code;
}

} // namespace
