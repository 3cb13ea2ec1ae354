/*
 * Turns field values into the text shown for them, and typed text back into values, as a
 * FieldFormat asks. FVValueToText makes the text by type and fills the place with blanks;
 * FVParseText goes the other way, then shows the stored value again in the same place. Coded types
 * go to procedures set by the application, kept with the date procedure in variables that all
 * calls share. Numbers too wide for their place are shown as asterisks, except that decimals after
 * the point may be cut.
 */
#include "framework/runtime/big_integer.h"
#include "framework/runtime/bits.h"
#include "framework/runtime/fields/checks.h"
#include "framework/runtime/fields/elements.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/value_text.h"
#include "framework/runtime/international.h"

#include <utility>

using namespace fields;

namespace {

/// Shown as the date in the clock fields.
constexpr DayNumber clock_date(65535);

constexpr FormatFlag mark_flags = FormatFlag::DebitCreditMark | FormatFlag::SignColumn;

// Empty until set. It is asked about a date before the date is read, and may refuse it.
DateProcedure date_procedure;
CodedFieldProcedures coded_procedures;

bool is_coded(FieldType type) { return type == FieldType::CodedText || type == FieldType::CodedNumber; }

std::span<char> within_width(std::span<char> text, FieldFormat format) {
    return text.first(std::min(text.size(), format.width()));
}

int decimals_of(FieldFormat format) {
    constexpr std::array presets = {FormatFlag::Preset1, FormatFlag::Preset2, FormatFlag::Preset3,
                                    FormatFlag::Preset4, FormatFlag::Preset5, FormatFlag::Preset6};
    // The first preset found wins over the later ones and over the format's explicit decimals.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (format.has(presets[i]))
            return international().preset_decimals[i];
    return format.explicit_decimals();
}

Rounding rounding_of(FieldFormat format) {
    return format.has(FormatFlag::RoundHalfUp) ? Rounding::HalfUp : Rounding::Cut;
}

std::string grouped(std::string number, FieldFormat format) {
    if (!format.has(FormatFlag::Separators))
        return number;
    const std::size_t first_digit = number.starts_with('-') ? 1 : 0;
    // Without a decimal point find gives the largest size, and the lesser of the two is then the
    // end of the number.
    std::size_t end = std::min(number.find(international().decimal_point), number.size());
    // Works from the right, so an insertion does not move the places still to come: "-1234567.89"
    // becomes "-1234,567.89", then "-1,234,567.89". Counting from the first digit keeps a
    // separator from following the minus in "-123".
    for (; end > first_digit + 3; end -= 3)
        number.insert(end - 3, 1, international().thousands_separator);
    return number;
}

/// Dare or avere.
char mark_for(int sign, FieldFormat format) {
    // Zero gets a blank in either style, as it is on neither side.
    if (sign != 0 && format.has(FormatFlag::DebitCreditMark))
        return sign > 0 ? 'D' : 'A';
    return sign < 0 ? '-' : ' ';
}

std::string integer_text(ByteView value, FieldFormat format) {
    const int sign = DNBigIntSign(value);
    if (sign == 0 && !format.has(FormatFlag::ShowZero))
        return {};
    // The minus is taken off after grouping and comes back as the mark, so that filling can go
    // between the two.
    std::string digits = grouped(DNBigIntToText(value), format).substr(sign < 0 ? 1 : 0);
    const std::string mark(sign < 0 || format.has(mark_flags) ? 1 : 0, mark_for(sign, format));
    // This test also keeps the subtraction below from wrapping.
    if (mark.size() + digits.size() > format.width())
        return std::string(format.width(), '*');
    // Zeros go between the sign and the digits whatever the alignment: anywhere else they would show another number.
    if (format.has(mark_flags | FormatFlag::ZeroFill))
        digits.insert(0, format.width() - mark.size() - digits.size(), format.has(FormatFlag::ZeroFill) ? '0' : ' ');
    return mark + digits;
}

std::string decimal_text(ByteView bytes, FieldFormat format) {
    const std::string unreadable(format.width(), '*');
    // Rounding works on this copy, so the field keeps all its decimals.
    Decimal<16> value;
    if (!DecimalView::is_valid_size(bytes.size()) || DNResize(DecimalView(bytes), value).failed())
        return unreadable;
    if (value.is_zero() && !format.has(FormatFlag::ShowZero))
        return {};
    if (format.has(FormatFlag::RoundForDisplay | FormatFlag::Preset1 | FormatFlag::Preset2) &&
        DNRound(decimals_of(format), rounding_of(format), value).failed())
        return unreadable;
    // Fitted after grouping, because the separators take up width too.
    return fitted_number(grouped(DNToText(value), format), format.width());
}

std::string date_text(DayNumber day, FieldFormat format) {
    // The day is looked up each time the field is shown, so the stored value stays the mark and
    // not a date.
    if (day == clock_date)
        day = DTClockDay();
    DateText style = DateText::Digits;
    set_bits(style, DateText::Separators, format.has(FormatFlag::Separators));
    set_bits(style, DateText::FullYear, format.has(FormatFlag::FourDigitYear));
    return day.is_set() ? DTDateToText(day, style) : "";
}

std::string time_text(TimeOfDay time, FieldFormat format) {
    TimeText style = TimeText::Digits;
    set_bits(style, TimeText::Separators, format.has(FormatFlag::Separators));
    set_bits(style, TimeText::Seconds, format.has(FormatFlag::Seconds));
    return time != no_time ? DTTimeToText(time, style) : "";
}

std::string text_before_filling(ConstFieldRef value, FieldFormat format) {
    switch (value.type) {
        case FieldType::Text: return std::string(without_blanks(text_of(value.bytes)));
        case FieldType::Integer: return integer_text(value.bytes, format);
        case FieldType::Date: return date_text(day_in(value.bytes), format);
        case FieldType::Time: return time_text(time_in(value.bytes), format);
        case FieldType::Decimal: return decimal_text(value.bytes, format);
        // Coded types do not come this way, as FVValueToText handles them first. Any other type is
        // shown blank.
        default: return {};
    }
}

FieldFormat plain_format(FieldType type, FieldFormat format) {
    constexpr FormatFlag display_flags{0xFF00};
    // A date keeps its FourDigitYear flag, so that its plain text does not lose the century.
    return format.without(type == FieldType::Date ? display_flags & ~FormatFlag::FourDigitYear : display_flags);
}

ErrorCode check_syntax(int number, std::string_view text, FieldFormat format) {
    const ErrorCode answer = CKFieldSyntax(number, text, FVFormatHigh(format));
    // A positive answer is also a refusal, and becomes an error here because TRY in the callers
    // would let it pass.
    return answer.value() > 0 ? ER_PARAM : answer;
}

ErrorCode parse_integer(std::string_view text, ByteSpan field, FieldFormat format) {
    TRY(check_syntax(syntax_check::signed_integer, text, format));
    BigInt<FieldFormat::max_width / 2> value{}; // A byte holds more than two digits, so this cannot wrap.
    DNBigIntFromText(text, value);
    // Without this test a large number would lose its high bytes: 300 needs two bytes, and is
    // refused for a field of one.
    if (std::cmp_greater(DNBigIntSignificantBytes(value), field.size()))
        return ER_VALUE_TOO_LARGE;
    BOWidenSigned(value, field);
    return ok;
}

ErrorCode parse_decimal(std::string_view text, ByteSpan field, FieldFormat format) {
    TRY(check_syntax(syntax_check::signed_amount, text, format));
    // With two decimals, a typed 2.345 is stored as 2.35 under RoundHalfUp and as 2.34 otherwise.
    const int scale = format.has(FormatFlag::KeepTypedDecimals) ? own_scale : decimals_of(format);
    return store_decimal_text(scale, rounding_of(format), text, field);
}

ErrorCode parse_date(std::string_view text, ByteSpan field, FieldFormat format) {
    // The procedure is asked about an empty text too, so it can demand a date. Its failures are
    // passed on, and a positive answer becomes ER_PARAM.
    if (const ErrorCode answer = date_procedure ? date_procedure(text, FVFormatHigh(format)) : ok; answer != ok)
        return answer.failed() ? answer : ER_PARAM;
    if (!text.empty())
        return store_date_text(text, field);
    clear_field({field, FieldType::Date});
    return ok;
}

ErrorCode parse_time(std::string_view text, ByteSpan field) {
    if (!text.empty())
        return store_time_text(text, field);
    // An empty text is stored as no_time, the value for which time_text gives an empty text.
    BOWidenSigned(bytes_of(no_time), field);
    return ok;
}

ErrorCode parse_value(std::string_view text, FieldRef value, FieldFormat format) {
    switch (value.type) {
        case FieldType::Text: return put_text(text, characters_of(value.bytes));
        case FieldType::Integer: return parse_integer(text, value.bytes, format);
        case FieldType::Date: return parse_date(text, value.bytes, format);
        case FieldType::Time: return parse_time(text, value.bytes);
        case FieldType::Decimal: return parse_decimal(text, value.bytes, format);
        default: return ER_PARAM;
    }
}

std::string sample_number(char digit, FieldType type, FieldFormat format) {
    std::string text(format.width(), digit);
    // Every fourth place from the right becomes a separator, so ten nines turn into "99,999,999"
    // and the width stays the same.
    for (std::size_t place = 4; place <= text.size() && format.has(FormatFlag::Separators); place += 4)
        text[text.size() - place] = international().thousands_separator;
    // The mark replaces the first character, where integer_text would put it. The sample counts as
    // positive, so it shows D or a blank.
    if (type != FieldType::Decimal && format.has(mark_flags) && !text.empty())
        text.front() = mark_for(1, format);
    return text;
}

/// Pairs of digits but for the last part, which may be longer.
std::string with_separators(std::string digits, char separator, FieldFormat format) {
    if (!format.has(FormatFlag::Separators))
        return digits;
    // The later place goes first, so the earlier one does not move: "123199" becomes "1231/99",
    // then "12/31/99". Four digits get one separator.
    if (digits.size() > 4)
        digits.insert(4, 1, separator);
    return digits.insert(2, 1, separator);
}

} // namespace

ErrorCode FVValueToText(ConstFieldRef value, std::span<char> text, FieldFormat format) {
    text = within_width(text, format);
    // The format takes the width that is really there, so asterisks and filling are made for the
    // place and not for a wider format.
    format = format.with_width(text.size());
    if (!is_coded(value.type))
        return put_text(text_before_filling(value, format), text, format.has(FormatFlag::AnyAlignment));
    // Blanks go in first, so a missing procedure leaves an empty text, and one that writes less
    // than the width leaves no old characters.
    put_text({}, text);
    return coded_procedures.to_text ? coded_procedures.to_text(value, text, format) : ok;
}

std::string FVValueToText(ConstFieldRef value, FieldFormat format) {
    std::string text(format.width(), ' ');
    (void)FVValueToText(value, text,
                        format); // A code that the application no longer finds is shown as well as it can be.
    return text;
}

ErrorCode FVValueToPlainText(ConstFieldRef value, std::span<char> text, FieldFormat format) {
    return FVValueToText(value, text, plain_format(value.type, format));
}

std::string FVValueToPlainText(ConstFieldRef value, FieldFormat format) {
    return FVValueToText(value, plain_format(value.type, format));
}

ErrorCode FVParseText(FieldRef value, std::span<char> text, FieldFormat format) {
    text = within_width(text, format);
    if (is_coded(value.type))
        return coded_procedures.parse ? coded_procedures.parse(value, text, format.with_width(text.size())) : ok;
    // The view passed here lies in the same characters that the next step overwrites, so the value
    // must be stored first. When the text is refused it stays as typed.
    TRY(parse_value(without_blanks({text.data(), text.size()}), value, format));
    // Shows the value as stored, so the user sees what rounding and formatting made of the typed
    // text. The length it answers is dropped, and success is plain ok.
    TRY(FVValueToText(value, text, format));
    return ok;
}

void FVFieldsToText(ByteView values, FieldTable fields, std::span<char> text, std::span<const FieldFormat> formats) {
    fields_to_text(values, fields, text, formats);
}

void FVBlankTexts(std::span<char> text, std::span<const FieldFormat> formats) {
    std::size_t width = 0;
    for (const FieldFormat format : formats)
        width += format.width();
    // Blanks the places of all the formats together, as far as the text reaches. What lies beyond
    // them is left alone.
    put_text({}, text.first(std::min(width, text.size())));
}

std::string FVSampleText(std::string_view pattern, FieldType type, FieldFormat format) {
    std::string samples(sample_pattern);
    // The pattern replaces the start of the standard one, so a short pattern leaves the rest at
    // its standard characters. The places are one for text, one for digits, eight for a date and
    // six for a time.
    samples.replace(0, pattern.size(), pattern);
    const std::string date = samples.substr(2, 8);
    const std::string time = samples.substr(10, 6);

    if (type == FieldType::Date)
        return with_separators(format.has(FormatFlag::FourDigitYear) ? date : date.substr(0, 4) + date.substr(6),
                               international().date_separator, format);
    if (type == FieldType::Time)
        return with_separators(format.has(FormatFlag::Seconds) ? time : time.substr(0, 4),
                               international().time_separator, format);
    return is_numeric(type) ? sample_number(samples[1], type, format) : std::string(format.width(), samples[0]);
}

// An empty procedure takes the check away, and parse_date then goes by the text alone.
void FVSetDateProcedure(DateProcedure procedure) { date_procedure = std::move(procedure); }

CodedFieldProcedures set_coded_field_procedures(CodedFieldProcedures procedures) {
    // Gives back the earlier procedures, so that the caller can restore them later.
    return std::exchange(coded_procedures, std::move(procedures));
}
