// The records of the telematic fiscal files sent to the revenue agency: fixed-length lines of positional fields, and
// the self-naming slots of 24 characters that their detail records carry. Each kind of record is a table of named
// columns that one writer fills from plain values, so that the files are built and checked with no window and no
// database. The files stay Windows-1252, one byte a position, each line ending in "A" CR LF.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The relevant operations and the VAT returns; the VAT list's records are 1800.
inline constexpr std::size_t telematic_record_length = 1900;
/// The "A" CR LF that closes every record.
inline constexpr std::string_view telematic_record_end = "A\r\n";

/// How an amount becomes whole units, or not, before it is written.
enum class AmountWriting : std::uint8_t {
    Cut,    ///< the decimals dropped: 1234,99 is "1234", -0,50 is "0"
    HalfUp, ///< rounded half up on the absolute value: 1234,50 is "1235", -1234,50 is "-1235"
    Stored, ///< as stored, with the program's decimal separator: "1234,50"
};

/// How a column shows its value. Every column is exactly its width; a number or an amount that does not fit stops
/// the file rather than being cut.
enum class TelematicKind : std::uint8_t {
    Fixed,      ///< the column's own text
    Text,       ///< from the left, blank-padded, cut to the width; control characters become blanks
    Upper,      ///< as a text, in capitals
    Number,     ///< decimal, right-aligned and zero-filled
    Digits,     ///< a code without its trailing blanks, at most the width, right-aligned over zeros (a protocol)
    LeftDigits, ///< a code without its trailing blanks, at most the width, left-aligned over zeros (a postcode)
    Date,       ///< ddmmyyyy; "00000000" for no date
    Flag,       ///< "1" when set, else "0"
    Amount,     ///< right-aligned in blanks, as its value says
};

struct TelematicColumn {
    int position; ///< from 0
    int width;
    TelematicKind kind;
    /// The value's name, which a failure reports; for a fixed column its text.
    std::string_view field;
};

constexpr TelematicColumn fixed_column(int position, std::string_view text) {
    return {position, static_cast<int>(text.size()), TelematicKind::Fixed, text};
}

/// One value of a record. Only the member of the column's kind is read; a value that nobody set is blank, zero, no
/// date, not set.
struct TelematicValue {
    std::string text;
    std::int64_t number = 0;
    DayNumber day;
    ::Amount amount;
    AmountWriting writing = AmountWriting::Cut;
    bool flag = false;
};

/// The values of one record by name. The texts are copied.
class TelematicValues {
public:
    void set_text(std::string_view field, std::string_view text) { at(field).text = std::string(text); }
    void set_number(std::string_view field, std::int64_t number) { at(field).number = number; }
    void set_date(std::string_view field, DayNumber day) { at(field).day = day; }
    void set_flag(std::string_view field, bool flag) { at(field).flag = flag; }
    void set_amount(std::string_view field, const ::Amount& amount, AmountWriting writing) {
        TelematicValue& value = at(field);
        value.amount = amount;
        value.writing = writing;
    }

    const TelematicValue& operator[](std::string_view field) const;

private:
    TelematicValue& at(std::string_view field);

    std::vector<std::pair<std::string, TelematicValue>> values_;
};

/// Which value stopped a record, for the message that names it.
struct TelematicFault {
    std::string record;
    std::string field;
};

/// The record of `length` characters that the columns make of the values, blank where no column is, ending in "A"
/// CR LF. Fails with a message of telematic.res, and names the record and the field in `fault`, when a number or an
/// amount does not fit its column.
ErrorCode fill_telematic_record(std::span<const TelematicColumn> columns, const TelematicValues& values,
                                std::string_view record_name, std::string& record, TelematicFault& fault,
                                std::size_t length = telematic_record_length);

// The positional writers that the columns use; each writes the whole field.

/// Right-aligned and zero-filled. Fails when the digits are wider than the field.
ErrorCode put_zero_padded_int(std::span<char> field, std::int64_t number);
/// Right-aligned over the fill character. Fails when the digits are wider than the field.
ErrorCode put_right_aligned_int(std::span<char> field, std::int64_t number, char fill);
/// Capitals as Windows-1252 has them, accented letters included.
void upcase_field(std::span<char> field);
/// Right-aligned over the fill character, brought to whole units first as `writing` says; the caller's amount takes
/// the value written. Fails when the text is wider than the field. Zero is "0" whatever its sign.
ErrorCode put_decimal_text_right(std::span<char> field, ::Amount& amount, AmountWriting writing, char fill);

// Non-positional fields: a slot of 24 characters, the field code (quadro letters, row in three digits, column in
// three characters) and a value of 16 characters.

inline constexpr std::size_t nsp_slot_length = 24;
inline constexpr std::size_t nsp_code_length = 8;

struct NSPSlot {
    std::array<char, nsp_slot_length> bytes{};

    std::string_view view() const { return {bytes.data(), bytes.size()}; }
    std::string_view code() const { return view().substr(0, nsp_code_length); }
    std::string_view value() const { return view().substr(nsp_code_length); }
};

/// The slots of a module or of a pass, in the order they were made.
using NSPSlots = std::vector<NSPSlot>;

/// "FE007010" for row 7 of the quadro FE, column "010". Rows run from 1 to 99.
std::string make_nsp_field_code(std::string_view quadro, int row, std::string_view column);

/// "1" at the end of the value.
void add_nsp_flag_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column);
/// The text without its trailing blanks: 16 characters in the first slot, then "+" and 15 in each further slot of the
/// same code; nothing for a blank text. Control characters become blanks.
void add_nsp_text_slots(NSPSlots& slots, std::string_view quadro, int row, std::string_view column,
                        std::string_view text);
/// ddmmyyyy at the end of the value; nothing for no date.
void add_nsp_date_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column, DayNumber day);
/// Right-aligned in blanks, brought to whole units as `writing` says; the caller's amount takes the value written.
/// Fails when it needs more than 16 characters.
ErrorCode add_nsp_amount_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column,
                              ::Amount& amount, AmountWriting writing = AmountWriting::Cut);
/// Right-aligned in blanks.
void add_nsp_int_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column, std::int32_t number);
/// A state's code without its trailing blanks, at most 3 characters, right-aligned over "000": "39" is "039".
void add_nsp_country_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column,
                          std::string_view text);

/// The records that carry the slots: each the head, then `per_record` slots in order (blank ones after the last),
/// blanks, and "A" CR LF, `length` characters in all. No slot gives no record.
std::vector<std::string> nsp_slot_records(std::span<const NSPSlot> slots, std::string_view head, std::size_t per_record,
                                          std::size_t length = telematic_record_length);

/// Writes the records as the file, beside it first and under its name once every record is written: a failure leaves
/// the file that was there as it was.
ErrorCode write_telematic_file(const FileSpec& target, std::span<const std::string> records);
