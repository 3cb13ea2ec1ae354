// Converts a field's value to another type or size, shows it as text, and parses typed text back into it.
#pragma once

#include "framework/runtime/fields/field_format.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <string>

/// The typed number does not fit its field.
inline constexpr ErrorCode ER_VALUE_TOO_LARGE = package_error(ErrorPackage::Check, 6);

/// Whether FVConvertValue takes this pair of types at all.
bool can_convert(FieldType source, FieldType destination);

/// A text source is trimmed on both sides. Texts and integers too large for the destination are cut; a decimal is
/// refused with ER_VALUE_TOO_LARGE. ER_PARAM for types that do not convert and for a text that is no date or no time.
/// What is refused leaves the destination as it was.
ErrorCode FVConvertValue(ConstFieldRef source, FieldRef destination);
ErrorCode FVConvertField(const FormField& source, ByteView source_record, const FormField& destination,
                         ByteSpan destination_record);

/// A record's field found by its code, written from a value of another type: a band's field, which a user's copy of a
/// layout may have moved or retyped. Nothing happens when the record has no such field or the value does not fit.
template <class Value>
void set_value_by_code(RecordDescriptor record, FourCharCode code, const Value& value) {
    FieldRef field;
    if (FVFieldRef(field, record, code).succeeded())
        (void)FVConvertValue(field_of(value), field);
}

/// The value of a record's field found by its code, converted; an empty value when there is no such field.
template <class Value>
Value value_by_code(ConstRecordDescriptor record, FourCharCode code) {
    Value value{};
    ConstFieldRef field;
    if (FVFieldRef(field, record, code).succeeded())
        (void)FVConvertValue(field, field_of(value));
    return value;
}

/// Fills the format's width (or all of `text`, if that is shorter) and returns the length before filling. A number
/// whose integer digits do not fit shows as asterisks.
ErrorCode FVValueToText(ConstFieldRef value, std::span<char> text, FieldFormat format);
std::string FVValueToText(ConstFieldRef value, FieldFormat format);

/// As it is edited: aligned left, without separators, marks or filling zeros.
ErrorCode FVValueToPlainText(ConstFieldRef value, std::span<char> text, FieldFormat format);
std::string FVValueToPlainText(ConstFieldRef value, FieldFormat format);

/// Parses the format's width of `text` into the field and rewrites the text as it is displayed. A failure changes
/// neither.
ErrorCode FVParseText(FieldRef value, std::span<char> text, FieldFormat format);

/// Shows fields that lie one after another from the start of `values`; the entries' offsets are not used.
void FVFieldsToText(ByteView values, FieldTable fields, std::span<char> text, std::span<const FieldFormat> formats);
void FVBlankTexts(std::span<char> text, std::span<const FieldFormat> formats);

/// A pattern holds a sample letter, a sample digit, a date as ddmmyyyy and a time as hhmmss.
inline constexpr std::string_view sample_pattern = "a915031980123456";

/// What a value of the format looks like, for measuring a field. What a short pattern lacks comes from the one above.
std::string FVSampleText(std::string_view pattern, FieldType type, FieldFormat format);

/// May refuse a typed date before it is parsed. `parameter` is FVFormatHigh of the format.
using DateProcedure = std::function<ErrorCode(std::string_view text, int parameter)>;
void FVSetDateProcedure(DateProcedure procedure);

/// The application's side of FVValueToText and FVParseText for the coded types; `text` has the display width. A missing
/// procedure answers 0.
struct CodedFieldProcedures {
    std::function<ErrorCode(ConstFieldRef value, std::span<char> text, FieldFormat format)> to_text;
    std::function<ErrorCode(FieldRef value, std::span<char> text, FieldFormat format)> parse;
};

/// Returns the previous ones.
CodedFieldProcedures set_coded_field_procedures(CodedFieldProcedures procedures);
