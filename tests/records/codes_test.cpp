/*
 * Checks the rules for bank codes, article codes, deposit titles and amounts in words, mostly
 * through tables of inputs and expected texts. The EAN-13 check character is also compared with
 * the output of a Python script, so that test needs a working interpreter. Functions that complete
 * a code change it in place, hence both the returned flag and the text are checked.
 */
#include "records/rules/codes.h"
#include "records/rules/words.h"
#include "tests/records/euro_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <sstream>

namespace {

TEST(BankCodes, TheControlLetterGuardsEveryDigitOfTheAccount) {
    const std::string iban = "IT60X0542811101000000123456";
    EXPECT_TRUE(check_iban(iban));
    EXPECT_TRUE(check_bban(iban.substr(4)));
    EXPECT_EQ(compute_cin_letter(iban.substr(5)), 'X');
    // Position 15 is where the 12-digit account starts. Each of its digits is replaced by the nine
    // others in turn; the digit already there is skipped because it would leave a valid code.
    for (std::size_t position = 15; position < iban.size(); ++position) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            if (digit == iban[position])
                continue;
            std::string changed = iban;
            changed[position] = digit;
            EXPECT_FALSE(check_iban(changed)) << changed;
        }
    }
}

TEST(BankCodes, RefuseWhatIsNotACode) {
    EXPECT_EQ(compute_cin_letter("054281110100000012345"), ' ');
    EXPECT_FALSE(check_bban("x0542811101000000123456"));
    EXPECT_FALSE(check_bban("X054281110100000012345a"));
    EXPECT_FALSE(check_bban("50542811101000000123456"));
    // Only the national code counts.
    EXPECT_TRUE(check_iban("ZZ00X0542811101000000123456"));
    EXPECT_FALSE(check_iban("IT60X054281110100000012345"));
    EXPECT_FALSE(check_iban("IT60X05428111010000001234567"));
}

TEST(ArticleCodes, Ean13AgreesWithStdnum) {
    const ProgramResult python = run_python("tests/records/ean13_cases.py");
    ASSERT_EQ(python.exit_code, 0) << python.errors;
    std::istringstream lines(python.output);
    int cases = 0;
    for (std::string code, check; lines >> code >> check; ++cases)
        ASSERT_EQ(ean13_check_char(code), check[0]) << code;
    // Guards against a silent pass: empty or cut-off output would end the loop early without
    // failing a comparison.
    EXPECT_EQ(cases, 2000);
}

// A code is brought to 12 digits and the check character is appended. 8001 is padded with zeros on
// the left and gets 9; longer codes are cut, so the final 0 of the second case gives way to 7.
TEST(ArticleCodes, CompletingToEan13) {
    struct Case {
        std::string_view code;
        bool completed;
        std::string_view result;
    } const cases[] = {
        {"8001", true, "0000000080019"},
        {"8001234567890", true, "8001234567897"},
        {"800123456789012", true, "8001234567897"},
        {"", false, ""},
    };
    for (const Case& each : cases) {
        Text<16> code(each.code);
        EXPECT_EQ(complete_ean13(code), each.completed) << each.code;
        EXPECT_EQ(code, each.result) << each.code;
    }
    EXPECT_TRUE(is_numeric_code("8001    "));
    EXPECT_TRUE(is_numeric_code("        "));
    EXPECT_FALSE(is_numeric_code("80A1    "));
    EXPECT_FALSE(is_numeric_code("80 1    "));
    // The explicit length keeps the NUL inside the view, and splitting the literal stops the 1
    // from being read as part of the escape.
    EXPECT_FALSE(is_numeric_code(std::string_view("80\0"
                                                  "1",
                                                  4)));
    Text<16> lettered("AB12");
    EXPECT_FALSE(complete_ean13_if_numeric(lettered));
    EXPECT_EQ(lettered, "AB12");
}

TEST(DepositTitles, NumberAndCode) {
    EXPECT_EQ(make_deposit_title_code(0), "01");
    EXPECT_EQ(make_deposit_title_code(29), "30");
    EXPECT_EQ(make_deposit_title_code(30), "50");
    EXPECT_EQ(make_deposit_title_code(39), "59");
    for (int position = 0; position < deposit_title_count; ++position)
        EXPECT_EQ(decode_two_char_number(make_deposit_title_code(position)), position);
    // Codes between 30 and 50 decode to 29, the position of 30, so decoding 35 and encoding it
    // again gives 30.
    EXPECT_EQ(decode_two_char_number("35"), 29);
    EXPECT_EQ(decode_two_char_number("00"), std::nullopt);
    EXPECT_EQ(decode_two_char_number("60"), std::nullopt);
    EXPECT_EQ(decode_two_char_number("  "), std::nullopt);
}

TEST(DepositTitles, QuantitiesByState) {
    DepositClasses classes;
    classes.state[0] = 1;
    classes.state[1] = 2;
    classes.state[2] = 0;
    classes.state[3] = 7;
    const Quantity quantities[] = {1_dec, 2_dec, 4_dec, 8_dec, 16_dec};
    const auto sums = sum_qty_by_deposit_class(euro_rules(), classes, quantities, 1, 4);
    // Powers of two show which quantities went into each sum. The range 1 to 4 counts from one and
    // leaves out the 16. State 0 (4) enters both sums[0] and sums[1], giving 1 + 4 = 5; state 7
    // (8) appears just in the total, 15.
    EXPECT_EQ(sums[0], 4_dec);
    EXPECT_EQ(sums[1], 5_dec);
    EXPECT_EQ(sums[2], 2_dec);
    EXPECT_EQ(sums[3], 0_dec);
    EXPECT_EQ(sums[4], 15_dec);
}

TEST(AmountInWords, ReadsAsWritten) {
    struct Case {
        std::int64_t amount;
        UnitsAs units;
        std::string_view words;
    } const cases[] = {
        {0, UnitsAs::Words, ""},
        {1001001, UnitsAs::Words, "unmilionemilleuno"},
        {2345678, UnitsAs::Digits, "duemilionitrecentoquarantacinquemila/678"},
        {2345000, UnitsAs::Digits, "duemilionitrecentoquarantacinquemila"},
        {21, UnitsAs::Words, "ventuno"},
        {28, UnitsAs::Words, "ventotto"},
        {108, UnitsAs::Words, "centootto"},
        {100, UnitsAs::Words, "cento"},
        {200, UnitsAs::Words, "duecento"},
        {17, UnitsAs::Words, "diciassette"},
        {1000, UnitsAs::Words, "mille"},
        {81000, UnitsAs::Words, "ottantunomila"},
        {999999999, UnitsAs::Digits, "novecentonovantanovemilioninovecentonovantanovemila/999"},
        // Beyond these the words would state another amount.
        {1500000000, UnitsAs::Words, ""},
        {-5, UnitsAs::Words, ""},
    };
    for (const Case& each : cases)
        EXPECT_EQ(format_amount_in_words(each.amount, each.units), each.words) << each.amount;
}

} // namespace
