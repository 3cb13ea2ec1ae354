/*
 * Follows field values between their stored bytes and text: display in a fixed width, parsing of
 * typed text, and conversion from one field type to another. The small helpers wrap a C++ value as
 * a field, so that each case names only the value, the width and the flags. Parsing and conversion
 * share a rule that several tests pin: on a failure the destination keeps its old value. Some
 * tests change settings or procedures that outlive them and put these back before they end.
 */
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/international.h"
#include "tests/support/testing.h"

namespace {

using enum FormatFlag;

// Day numbers count single days; 42,675 days before 1 January 2017 is 1 March 1900.
constexpr DayNumber new_year_2017(42'675);
const TimeOfDay lunch_time = DTMillisFromHMS(12, 34, 56);

template <class T>
std::string shown(const T& value, std::size_t width, FormatFlag flags = None) {
    return FVValueToText(field_of(value), FieldFormat(width, flags));
}

// Gives the type outright instead of leaving the choice to field_of.
ConstFieldRef as_time(const TimeOfDay& time) { return {bytes_of(time), FieldType::Time}; }

// The text is taken by value because parsing rewrites it in place; tests that want to see the
// rewritten text call FVParseText themselves.
ErrorCode parse(FieldRef field, std::string text, FieldFormat format = FieldFormat(255)) {
    return FVParseText(field, text, format);
}

// On a failure the test goes on with the zero value, so a second mismatch may follow the first.
template <class To>
To converted(ConstFieldRef source) {
    To value{};
    EXPECT_OK(FVConvertValue(source, field_of(value)));
    return value;
}

TEST(FieldDisplay, Integers) {
    // All cases are six columns wide. Zero stays blank unless ShowZero is set. The debit and
    // credit mark, or the sign column, takes the first column and leaves five for the digits;
    // 123456 therefore turns into stars, as it does when a separator makes it seven characters
    // long.
    const struct {
        std::int32_t value;
        FormatFlag flags;
        const char* text;
    } cases[] = {
        {-42, None, "-42   "},
        {-42, DebitCreditMark, "A   42"},
        {42, DebitCreditMark, "D   42"},
        {0, DebitCreditMark, "      "},
        {0, DebitCreditMark | ShowZero, "     0"},
        {-42, SignColumn, "-   42"},
        {-42, AlignRight | ZeroFill, "-00042"},
        {42, ZeroFill, "000042"},
        {-1234, AlignRight | Separators, "-1.234"},
        {-123, AlignRight | Separators, "  -123"},
        {123456, Separators, "******"},
        {123456, DebitCreditMark, "******"},
    };
    for (const auto& [value, flags, text] : cases)
        EXPECT_EQ(shown(value, 6, flags), text) << value;
}

TEST(FieldDisplay, DecimalsMayLoseDecimalsButNeverIntegerDigits) {
    const Amount amount = 1234.50_dec;
    EXPECT_EQ(shown(amount, 12, AlignRight | Separators | ShowZero), "    1.234,50");
    EXPECT_EQ(shown(amount, 6), "1234,5");
    // The comma goes together with the last decimal. One more character, be it a separator or a
    // minus, no longer fits in four columns, and stars appear instead of a shortened number.
    EXPECT_EQ(shown(amount, 4), "1234");
    EXPECT_EQ(shown(amount, 4, Separators), "****");
    EXPECT_EQ(shown(-amount, 4), "****");
    EXPECT_EQ(shown(Amount(12345_dec), 4), "****");
    EXPECT_EQ(shown(Amount(0.00_dec), 4), "    ");
    // Without these flags the decimals are cut, as in the 1234 above; with them 1234.50 is rounded
    // to 1235.
    EXPECT_EQ(shown(amount, 4, RoundForDisplay | RoundHalfUp), "1235");
    // Plain text drops separators and right alignment but still fills the width.
    EXPECT_EQ(FVValueToPlainText(field_of(amount), FieldFormat(9, AlignRight | Separators)), "1234,50  ");
}

TEST(FieldDisplay, DatesTimesTextsAndSamples) {
    const FieldFormat full(10, Separators | FourDigitYear);
    EXPECT_EQ(FVValueToText(field_of(new_year_2017), full), "01/01/2017");
    EXPECT_EQ(FVValueToPlainText(field_of(new_year_2017), full), "01012017  ");
    EXPECT_EQ(shown(DayNumber(), 6), "      ");
    EXPECT_EQ(FVValueToText(as_time(lunch_time), FieldFormat(8, Separators | Seconds)), "12:34:56");
    EXPECT_EQ(FVValueToText(as_time(lunch_time), FieldFormat(5, Separators)), "12:34");
    EXPECT_EQ(FVValueToText(as_time(no_time), FieldFormat(4)), "    ");
    // The trailing blanks of the stored text do not count for the alignment, whereas its leading
    // blank is kept.
    EXPECT_EQ(shown(Text<8>(" ab c"), 6, AlignRight), "  ab c");

    // The digit of the pattern fills an integer; a date shows a fixed sample instead.
    EXPECT_EQ(FVSampleText("a5", FieldType::Integer, FieldFormat(9, Separators | DebitCreditMark)), "D.555.555");
    EXPECT_EQ(FVSampleText("a5", FieldType::Date, FieldFormat(8, Separators)), "15/03/80");
    EXPECT_EQ(FVSampleText(sample_pattern, FieldType::Time, FieldFormat(5, Separators)), "12:34");
}

TEST(FieldDisplay, ConsecutiveFieldsStayWithinTheText) {
    const FormField fields[] = {{"CODE"_cc, FieldType::Text, 2}, {"SIZE"_cc, FieldType::Integer, 1}};
    const FieldFormat formats[] = {FieldFormat(3), FieldFormat(4, AlignRight)};
    std::string text = "........";
    // The fields lie one after the other in the bytes and take three and four columns, so the
    // eighth character stays a point.
    FVFieldsToText(bytes_of("AB\x07"), fields, text, formats);
    EXPECT_EQ(text, "AB    7.");
    // Only five characters are offered: the number gets the two columns left after the first
    // field, and the rest of the text is untouched.
    FVFieldsToText(bytes_of("CD\x09"), fields, std::span(text).first(5), formats);
    EXPECT_EQ(text, "CD  9 7.");
}

TEST(FieldParsing, ANumberTooLargeIsRefusedAndTheOldValueStays) {
    const FieldFormat two_decimals = FieldFormat(12).with_decimals(2);
    Percent percent = 1.00_dec;
    // 167772,16 is 16777216 hundredths, one more than three magnitude bytes hold; 167772,15 below
    // is the largest that fits.
    EXPECT_EQ(parse(field_of(percent), "167772,16", two_decimals), -16777222);
    EXPECT_EQ(parse(field_of(percent), "1,2,3", two_decimals), -3);
    EXPECT_EQ(percent, 1.00_dec);
    EXPECT_EQ(parse(field_of(percent), "167772,15", two_decimals), ok);
    EXPECT_EQ(percent, 167772.15_dec);

    Int16 integer = 7;
    EXPECT_EQ(parse(field_of(integer), "32768"), ER_VALUE_TOO_LARGE);
    // Cut to its low twelve bytes this number would read as 1, so the size must be checked before
    // anything is dropped.
    EXPECT_EQ(parse(field_of(integer), "79228162514264337593543950337"), ER_VALUE_TOO_LARGE) << "2^96 + 1";
    EXPECT_EQ(parse(field_of(integer), "4x"), -1);
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(parse(field_of(integer), " -32768 "), ok);
    EXPECT_EQ(integer, -32768);
}

TEST(FieldParsing, TheFormatChoosesTheDecimalsAndTheTextIsRewritten) {
    // Preset3 takes its number of decimals from this setting, so 1012,345 is rounded to 1.012,35.
    // KeepTypedDecimals overrides it and keeps all three.
    ASSERT_OK(TXIntlSet("pcl3"_cc, 2));
    const FieldFormat format(10, AlignRight | Separators | Preset3 | RoundHalfUp);
    Amount amount;
    std::string text = "1012,345  ";
    EXPECT_EQ(FVParseText(field_of(amount), text, format), ok);
    EXPECT_EQ(text, "  1.012,35");
    EXPECT_EQ(parse(field_of(amount), "12,345", format.with(KeepTypedDecimals)), ok);
    EXPECT_EQ(DNToText(amount), "12,345");
    // The setting is shared, so it must not reach other tests.
    TXIntlInit();
}

TEST(FieldParsing, ADateComesFromTheTextAndNotFromTheClock) {
    DayNumber day;
    // The clock is set to another day, so a date filled in from it would show.
    DTClockFromDay(DayNumber(100));
    EXPECT_EQ(parse(field_of(day), "010117"), ok);
    EXPECT_EQ(parse(field_of(day), "310217"), ER_PARAM);
    // The procedure's answer becomes the answer of the parse, and day is not changed. It stays
    // installed until the empty one replaces it.
    FVSetDateProcedure([](std::string_view, int) { return ErrorCode(-77); });
    EXPECT_EQ(parse(field_of(day), "020117"), -77);
    FVSetDateProcedure({});
    EXPECT_EQ(day, new_year_2017);
    // A blank text is accepted and unsets the day.
    EXPECT_EQ(parse(field_of(day), "      "), ok);
    EXPECT_FALSE(day.is_set());

    TimeOfDay time = 0;
    EXPECT_EQ(parse({writable_bytes_of(time), FieldType::Time}, ""), ok);
    EXPECT_EQ(time, no_time);
}

TEST(FieldParsing, CodedTypesGoToTheApplication) {
    AmountPair pair;
    const FieldFormat format = FieldFormat(3).with_pool_offset(40);
    // Without a procedure of the application, a coded field accepts its text.
    EXPECT_EQ(parse(field_of(pair), "abc", format), ok);
    const auto previous = set_coded_field_procedures({.parse = [](FieldRef, std::span<char> text, FieldFormat given) {
        // Encodes what arrived: offset 40 and three characters give -43, so "abcdef" was cut to
        // the width of the format.
        return ErrorCode(-given.pool_offset() - static_cast<int>(text.size()));
    }});
    EXPECT_EQ(parse(field_of(pair), "abcdef", format), -43);
    set_coded_field_procedures(previous);
}

TEST(FieldConversion, DatesToAndFromText) {
    EXPECT_EQ(converted<DayNumber>(field_of(" 31/12/1999 ")), day_from_calendar({1999, 12, 31}));
    EXPECT_EQ(converted<DayNumber>(field_of("01-01-1920")), day_from_calendar({1920, 1, 1}));
    // A year of two digits is taken as 20 here; 1920 has to be written in full.
    EXPECT_EQ(converted<DayNumber>(field_of("01/01/20")), day_from_calendar({2020, 1, 1}));
    EXPECT_EQ(converted<DayNumber>(field_of("01012040")), day_from_calendar({2040, 1, 1}));
    EXPECT_EQ(converted<Text<6>>(field_of(new_year_2017)), "010117");
    // The year stays at two digits although ten characters would hold four. Six characters, as
    // above, leave no room for separators.
    EXPECT_EQ(converted<Text<10>>(field_of(new_year_2017)), "01/01/17");
    EXPECT_EQ(converted<Text<8>>(as_time(lunch_time)), "12:34:56");

    DayNumber day = new_year_2017;
    // Refused for being empty, for seven digits, mixed separators, one-digit parts and a day 32.
    // Parsing, in contrast, takes a blank text as no date.
    for (const std::string_view text : {"", "3112999", "01/01-20", "1/1/2020", "321299"})
        EXPECT_EQ(FVConvertValue(field_of(text), field_of(day)), ER_PARAM) << text;
    EXPECT_EQ(FVConvertValue(field_of(Amount(1_dec)), field_of(day)), ER_PARAM);
    EXPECT_EQ(day, new_year_2017);
}

TEST(FieldConversion, Numbers) {
    EXPECT_EQ(converted<Int32>(field_of(Int16(-2))), -2);
    EXPECT_EQ(converted<Int32>(field_of(new_year_2017)), 42'675);
    // Decimals are cut towards zero, not rounded.
    EXPECT_EQ(converted<Int32>(field_of(Amount(-12.99_dec))), -12);
    EXPECT_EQ(converted<Int16>(field_of(" -42 ")), -42);
    EXPECT_EQ(DNToText(converted<Quantity>(field_of(Int16(-42)))), "-42");
    EXPECT_EQ(DNToText(converted<Quantity>(field_of("1.50"))), "1,50");
    // A number too long for a text gives stars and still counts as a success, while one too large
    // for a number field is an error, as below.
    EXPECT_EQ(converted<Text<3>>(field_of(Int16(1234))), "***");

    Percent percent = 5_dec;
    EXPECT_EQ(FVConvertValue(field_of(Amount(167772.16_dec)), field_of(percent)), ER_VALUE_TOO_LARGE);
    EXPECT_EQ(percent, 5_dec);
}

} // namespace
