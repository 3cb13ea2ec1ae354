/*
 * Checks what happens to the text and keys of a form field on their way to a stored value. A
 * special key is first classified into a small negative code, which the adjusting functions then
 * apply to a date, an amount or an integer; typed text is filtered, completed and checked for
 * syntax. Some tests call these functions directly, others go through the numbered field checks,
 * which work only after register_field_checks. Tax codes are also compared with the answers of a
 * Python script.
 */
#include "app/shell/field_checks.h"
#include "app/shell/session_area.h"
#include "framework/runtime/fields/checks.h"
#include "framework/runtime/fields/field_value.h"
#include "records/rules/company_rules.h"
#include "resources/shell/field_checks.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <sstream>

namespace {

TEST(TaxCodes, CheckCharactersAgreeWithStdnum) {
    const ProgramResult python = run_python("tests/app/shell/tax_code_cases.py");
    ASSERT_EQ(python.exit_code, 0) << python.errors;
    std::istringstream lines(python.output);
    int cases = 0;
    // Each line of the script holds a kind, a code without its check character, and that
    // character. Reading stops at the first incomplete line.
    for (std::string kind, code, check; lines >> kind >> code >> check; ++cases) {
        if (kind == "iva") {
            ASSERT_EQ(vat_number_check_digit(code), check[0]) << code;
            EXPECT_OK(check_vat_number(code + check));
        } else {
            ASSERT_EQ(fiscal_code_check_letter(code), check[0]) << code;
            EXPECT_OK(check_fiscal_code(code + check));
            // Small letters count as capitals.
            std::string small = code + check;
            std::ranges::transform(small, small.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_OK(check_fiscal_code(small));
        }
    }
    // The loop also ends on empty or cut output, so without the count a script that printed
    // nothing would pass.
    EXPECT_EQ(cases, 2000);
}

TEST(TaxCodes, RefuseWrongLengthsCheckCharactersAndForeignCharacters) {
    const struct {
        std::string_view text;
        ErrorCode vat_number;
        ErrorCode fiscal_code;
    } cases[] = {
        {"", ok, ok},
        {"           ", ok, ok},
        {"0", ok, msg::fiscal_code_wrong},
        {"12345678903", ok, ok},
        {"12345678903   ", ok, ok},
        {"12345678901", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"1234567890", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"123456789033", msg::vat_number_wrong, msg::fiscal_code_wrong},
        // Before, these passed: a letter or a sign counted as some digit.
        {"1234567890A", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"12345;78903", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"RSSMRA85T10A562S", msg::vat_number_wrong, ok},
        {"rssmra85t10a562s", msg::vat_number_wrong, ok},
        {"RSSMRA85T10A562T", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"RSSMRA85T10A5626", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"RSSMRA85T10\xC0"
         "562S",
         msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"RSSMRA85T1-A562S", msg::vat_number_wrong, msg::fiscal_code_wrong},
        {"RSSMRA85T10A562", msg::vat_number_wrong, msg::fiscal_code_wrong},
    };
    // Blank text passes both checks. An eleven-digit number with a right check digit is also a
    // good fiscal code. For 1234567890 the digits in odd places add up to 25 and the doubled ones,
    // less 9 when above 9, to 22; 47 needs 3 to reach 50, so 12345678903 passes and 12345678901
    // does not.
    for (const auto& [text, vat_number, fiscal_code] : cases) {
        EXPECT_EQ(check_vat_number(text), vat_number) << text;
        EXPECT_EQ(check_fiscal_code(text), fiscal_code) << text;
    }
}

TEST(DateFields, AcceptOnlyDaysThatExist) {
    // Empty text is no date and is accepted. The year may have two, three or four digits, and 29
    // February passes in 2024, a leap year.
    for (const std::string_view text : {"", "311299", "2902924", "29022024", "010126"})
        EXPECT_OK(check_date_field(text)) << text;
    // Refused are days outside their month, such as 31 February or 29 February 2023, as well as
    // wrong lengths and letters. Four digits fail here too: they become a date only once
    // CKFieldAdjust has added the year.
    for (const std::string_view text :
         {"310299", "000000", "290223", "1503", "15032", "150320261", "1a0326", "32012026"})
        EXPECT_EQ(check_date_field(text), ER_BAD_DATE) << text;
}

TEST(DateFields, FourDigitsTakeTheWholeCurrentYear) {
    // CKInit is called before the registration and again at the end, so that the checks registered
    // here do not carry over to other tests.
    CKInit();
    register_field_checks();
    const FixedClock clock({2032, 6, 1});
    std::string text = "1503";
    // Syntax 5 is the date. The year comes from the clock and is written in full, so 1503 becomes
    // 15032032 and the two-digit year window has no say in it.
    CKFieldAdjust(5, text);
    EXPECT_EQ(text, "15032032");
    EXPECT_OK(CKFieldSyntax(5, text));
    DayNumber day;
    ASSERT_OK(DTParseDate(text, YearWindow::On, day));
    EXPECT_EQ(calendar_date(day).year, 2032);

    // "+" and "-" step the stored day.
    CKFieldAdjust(5, classify_special_key(FieldKeyKind::Date, '+'), {}, field_of(day));
    // From 15 March one step forward gives the 16th; the two steps back that follow give the 14th.
    EXPECT_EQ(DTDateToText(day), "16/03/32");
    CKFieldAdjust(5, classify_special_key(FieldKeyKind::Date, '-'), {}, field_of(day));
    CKFieldAdjust(5, classify_special_key(FieldKeyKind::Date, '-'), {}, field_of(day));
    EXPECT_EQ(DTDateToText(day), "14/03/32");
    std::string other = "150332";
    CKFieldAdjust(5, other);
    // A date that already has its year is left as typed.
    EXPECT_EQ(other, "150332");
    // Syntax 16 checks a VAT number and 17 a fiscal code.
    EXPECT_EQ(CKFieldSyntax(16, "12345678901"), msg::vat_number_wrong);
    EXPECT_EQ(CKFieldSyntax(17, "RSSMRA85T10A562S"), ok);
    CKInit();
}

TEST(NumberFields, ANumberOrATimeThatTheFieldCannotReadOrHoldIsToldInWords) {
    CKInit();
    register_field_checks();
    const struct {
        int syntax; // integer, unsigned integer, signed amount, amount
        std::string_view text;
        ErrorCode answer;
    } cases[] = {
        {1, "-12", ok},
        {1, "1-2", msg::number_wrong},
        {2, "12", ok},
        {2, "-12", msg::number_wrong},
        {3, "-1234,5", ok},
        {3, "5,,5", msg::number_wrong},
        {3, "5-", msg::number_wrong},
        {3, "--5", msg::number_wrong},
        {4, "1234,", ok},
        {4, "-5", msg::number_wrong},
        {4, "", ok},
    };
    // A minus is taken only in front, only once, and only by the signed syntaxes 1 and 3. A comma
    // with no decimals after it is accepted, and so is an empty amount.
    for (const auto& [syntax, text, answer] : cases)
        EXPECT_EQ(CKFieldSyntax(syntax, text), answer) << syntax << " " << text;
    // A general error is turned into words by the type of the field: ER_PARAM becomes the message
    // on times in a time field but stays as it is in a text field. An error that is already a
    // message passes through unchanged.
    EXPECT_EQ(field_refusal_message(ER_VALUE_TOO_LARGE, FieldType::Decimal), msg::number_too_large);
    EXPECT_EQ(field_refusal_message(ER_PARAM, FieldType::Time), msg::time_wrong);
    EXPECT_EQ(field_refusal_message(ER_PARAM, FieldType::Text), ER_PARAM);
    EXPECT_EQ(field_refusal_message(msg::date_wrong, FieldType::Date), msg::date_wrong);
    CKInit();
}

TEST(CodeFields, KeysCharactersAndAccountSeparators) {
    // For numbers -1 stands for a thousand times, -2 for an amount in euro and -3 for one in lire;
    // 0 is an ordinary key. The codes depend on the kind of field: -2 in a date field is a day
    // back.
    EXPECT_EQ(classify_special_key(FieldKeyKind::Number, '*'), -1);
    EXPECT_EQ(classify_special_key(FieldKeyKind::Number, 'e'), -2);
    EXPECT_EQ(classify_special_key(FieldKeyKind::Number, 'L'), -3);
    EXPECT_EQ(classify_special_key(FieldKeyKind::Number, '+'), 0);
    EXPECT_EQ(classify_special_key(FieldKeyKind::Date, '-'), -2);
    EXPECT_EQ(classify_special_key(FieldKeyKind::Other, '*'), 0);

    EXPECT_EQ(filter_code_char(';'), '.');
    EXPECT_EQ(filter_code_char('='), '#');
    EXPECT_EQ(filter_code_char('a'), 'a');
    // The answer is either the character to insert or ER_PARAM to refuse it. A point is turned
    // into the decimal comma, and the flag says whether a minus is allowed.
    EXPECT_EQ(filter_decimal_char('.', false), ',');
    EXPECT_EQ(filter_decimal_char('-', true), '-');
    EXPECT_EQ(filter_decimal_char('-', false), ER_PARAM);
    EXPECT_EQ(filter_decimal_char('x', true), ER_PARAM);

    // With lengths 2 and 3, 0105001 is cut into 01, 050 and the remaining 01. The default lengths
    // cut 0301001 into 03, 01 and 001. Text that starts with a letter, already has a point or is
    // too short for the three parts stays as typed.
    const AccountCodeEntry two_and_three{.group_length = 2, .account_length = 3};
    const struct {
        std::string_view typed;
        AccountCodeEntry entry;
        std::string_view result;
    } cases[] = {
        {"0105001", two_and_three, "01.050.01"},
        {"C0105001", two_and_three, "C0105001"},
        {"01.05001", two_and_three, "01.05001"},
        {"0105", two_and_three, "0105"},
        {"0301001", {}, "03.01.001"},
        {"0301001", {.adds_separators = false}, "0301001"},
        {"", {}, ""},
        {"#", {}, "#"},
    };
    for (const auto& [typed, entry, result] : cases) {
        std::string text(typed);
        add_account_separators(text, entry);
        EXPECT_EQ(text, result) << typed;
    }
}

TEST(AmountFields, KeysMultiplyOrConvertBetweenLireAndEuro) {
    CompanyRules rules;
    // The first currency is the lira, without decimals, and the second the euro, with two.
    rules.first = {.amounts = 0, .prices = 0};
    rules.second = {.amounts = 2, .prices = 2};
    Amount amount = 5_dec;
    adjust_amount(classify_special_key(FieldKeyKind::Number, '*'), amount, rules);
    EXPECT_EQ(DNToText(amount), "5000");
    amount = 10_dec;
    adjust_amount(classify_special_key(FieldKeyKind::Number, 'e'), amount, rules);
    EXPECT_EQ(DNToText(amount), "19363");
    // The lire field has no decimals, but euro typed into it keep theirs.
    amount = 11_dec;
    // The typed text wins over the stored 11, which has already lost the decimals. 10,57 euro are
    // 20466,37 lire, and the expected 20467 shows that the lira amount goes up to the next whole
    // lira, not to the nearest.
    adjust_amount(classify_special_key(FieldKeyKind::Number, 'E'), amount, rules, " 10,57 ");
    EXPECT_EQ(DNToText(amount), "20467");
    AmountPair typed{11_dec, 0_dec};
    // The sign also comes from the typed text, and the rounding goes away from zero: -20467. The
    // euro half keeps -10,57 as typed instead of being worked out back from the lire.
    adjust_amount_pair(-2, typed, rules, false, "-10,57");
    EXPECT_EQ(DNToText(typed.first), "-20467");
    EXPECT_EQ(DNToText(typed.second), "-10,57");
    amount = 19363_dec;
    adjust_amount(classify_special_key(FieldKeyKind::Number, 'L'), amount, rules);
    EXPECT_EQ(DNToText(amount), "10,00");

    AmountPair pair{5_dec, 0_dec};
    // The thousand is applied to the first half, and the second is then worked out from it: 5000
    // lire are 2,58 euro.
    adjust_amount_pair(-1, pair, rules, false);
    EXPECT_EQ(DNToText(pair.first), "5000");
    EXPECT_EQ(DNToText(pair.second), "2,58");
    pair = {10_dec, 0_dec};
    adjust_amount_pair(-2, pair, rules, false);
    EXPECT_EQ(DNToText(pair.first), "19363");
    EXPECT_EQ(DNToText(pair.second), "10,00");
    // "L" while the first currency is shown changes nothing.
    adjust_amount_pair(-3, pair, rules, false);
    EXPECT_EQ(DNToText(pair.first), "19363");

    std::int64_t wide = 7;
    // The width of the number is taken from the bytes of the field, so the same call serves
    // integers of 8 to 64 bits.
    adjust_integer(-1, {}, {writable_bytes_of(wide), FieldType::Integer});
    EXPECT_EQ(wide, 7000);
    std::int16_t narrow = -7;
    adjust_integer(-1, {}, {writable_bytes_of(narrow), FieldType::Integer});
    EXPECT_EQ(narrow, -7000);
    // The largest 32-bit value that still has room: 2147483000 is just below the limit of
    // 2147483647.
    std::int32_t middle = 2147483;
    adjust_integer(-1, {}, {writable_bytes_of(middle), FieldType::Integer});
    EXPECT_EQ(middle, 2147483000);
    // No room for a thousand times as much.
    adjust_integer(-1, {}, {writable_bytes_of(middle), FieldType::Integer});
    EXPECT_EQ(middle, 2147483000);
    narrow = 33;
    adjust_integer(-1, {}, {writable_bytes_of(narrow), FieldType::Integer});
    // 33000 is above 32767, so the field keeps its value instead of wrapping round. Likewise -1000
    // does not fit in 8 bits below.
    EXPECT_EQ(narrow, 33);
    std::int8_t tiny = -1;
    adjust_integer(-1, {}, {writable_bytes_of(tiny), FieldType::Integer});
    EXPECT_EQ(tiny, -1);
}

TEST(CodeFields, AccountLengthsComeFromWhereTheChartIsKept) {
    SessionArea area;
    area.common.account_code_flags = 1;
    area.common.account_group_length = 2;
    area.common.account_length = 3;
    area.status.account_group_length = 3;
    area.status.account_length = 2;
    AccountCodeEntry entry = account_code_entry(area);
    EXPECT_TRUE(entry.adds_separators);
    EXPECT_EQ(entry.account_length, 3);
    // Once the accounts are kept separately, the lengths come from the status area, 3 and 2,
    // instead of the common one, 2 and 3. The separator flag set in the common area no longer
    // counts either.
    area.status.separation = SeparationFlags::Accounts;
    entry = account_code_entry(area);
    EXPECT_FALSE(entry.adds_separators);
    EXPECT_EQ(entry.group_length, 3);
    EXPECT_EQ(entry.account_length, 2);
}

} // namespace
