/*
 * Builds the fixed-length lines of a telematic file in memory and writes them out. There are two
 * routes: fill_telematic_record lays named values over a table of columns, while the add_nsp
 * functions collect self-naming slots that nsp_slot_records then packs into lines. Both use the
 * same small field writers, which fill a span first and then place the text in it. The finished
 * lines of either route can go to write_telematic_file, which adds nothing to them.
 */
#include "records/rules/telematic_records.h"

#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/text.h"
#include "resources/fiscal/telematic.h"

#include <algorithm>
#include <cassert>

namespace {

using Kind = TelematicKind;

constexpr std::size_t nsp_value_length = nsp_slot_length - nsp_code_length;
/// What follows the first slot of a long text: "+" and 15 characters.
constexpr std::size_t nsp_continued_length = nsp_value_length - 1;

// Has static storage because the lookup of a name that was never set returns a reference to it.
const TelematicValue no_value{};

/// Blanks in place of control characters, which would break a fixed-length line.
char printable(char character) {
    // Where char is signed, an accented letter such as 0xE0 is negative; without the cast it would
    // count as below 0x20 and become a blank.
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F ? ' ' : character;
}

/// Windows-1252 capitals: the Latin letters, the accented ones from 0xE0 (but the division sign), and the four of the
/// block from 0x80.
char upper_1252(char character) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 'a' && byte <= 'z')
        return static_cast<char>(byte - 0x20);
    // Subtracting 0x20 would turn the division sign 0xF7 into the multiplication sign 0xD7, and
    // 0xFF into 0xDF, another letter. The first is left as it is and the second has its own case
    // below.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<char>(byte - 0x20);
    switch (byte) {
        case 0x9A: return static_cast<char>(0x8A); // š
        case 0x9C: return static_cast<char>(0x8C); // œ
        case 0x9E: return static_cast<char>(0x8E); // ž
        case 0xFF: return static_cast<char>(0x9F); // ÿ
        default: return character;
    }
}

/// Copies the text so that it ends at the field's end, over what the field holds; false when it is wider.
bool place_right(std::span<char> field, std::string_view text) {
    // Checked before anything is copied, so a text that is too wide leaves the field with the fill
    // it had.
    if (text.size() > field.size())
        return false;
    std::ranges::copy(text, field.end() - static_cast<std::ptrdiff_t>(text.size()));
    return true;
}

void place_left(std::span<char> field, std::string_view text) {
    const std::size_t length = std::min(text.size(), field.size());
    std::ranges::copy(text.substr(0, length), field.begin());
}

/// The amount as it is written: whole units or as stored, and never a minus before nothing but zeros.
std::string amount_text(::Amount& amount, AmountWriting writing) {
    // The sign is set aside so that rounding works on the absolute value: -1234,50 rounded half up
    // goes through 1234,50 and 1235 to -1235.
    if (writing != AmountWriting::Stored) {
        const Rounding mode = writing == AmountWriting::Cut ? Rounding::Cut : Rounding::HalfUp;
        const bool negative = amount.is_negative();
        ::Amount magnitude = amount.abs();
        (void)DNRound(0, mode, magnitude); // fewer decimals always fit
        amount = negative ? -magnitude : magnitude;
    }
    // Cutting -0,50 leaves a zero that may still carry its sign; a new zero of the same scale
    // drops it.
    if (amount.is_zero())
        amount = ::Amount::from_units(0, amount.scale());
    return DNToText(amount);
}

void put_text(std::span<char> field, std::string_view text) {
    std::ranges::fill(field, ' ');
    place_left(field, text);
    std::ranges::transform(field, field.begin(), printable);
}

// In a field of 5, "123" becomes "00123" on the right and "12300" on the left. The code is cut to
// the width first, so place_right cannot fail and its result is ignored.
void put_code_over_zeros(std::span<char> field, std::string_view code, bool right) {
    std::ranges::fill(field, '0');
    code = without_padding(code).substr(0, field.size());
    if (right)
        (void)place_right(field, code);
    else
        place_left(field, code);
}

void put_date(std::span<char> field, DayNumber day) {
    std::ranges::fill(field, '0');
    if (!day.is_set())
        return;
    const CalendarDate date = calendar_date(day);
    std::array<char, 8> digits{};
    // Writes the digits from the last to the first, so that a day of 5 keeps its leading zero as
    // "05".
    const auto put = [&](std::size_t at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            digits[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, date.day, 2);
    put(2, date.month, 2);
    put(4, date.year, 4);
    (void)place_right(field, std::string_view(digits.data(), digits.size()));
}

// Number and Amount are the only kinds that can fail; the others cut their value or have a set
// form.
ErrorCode put_cell(std::span<char> field, const TelematicColumn& column, const TelematicValue& value) {
    switch (column.kind) {
        case Kind::Fixed: place_left(field, column.field); return ok;
        case Kind::Text: put_text(field, value.text); return ok;
        case Kind::Upper:
            put_text(field, value.text);
            upcase_field(field);
            return ok;
        case Kind::Number: return put_zero_padded_int(field, value.number);
        case Kind::Digits: put_code_over_zeros(field, value.text, true); return ok;
        case Kind::LeftDigits: put_code_over_zeros(field, value.text, false); return ok;
        case Kind::Date: put_date(field, value.day); return ok;
        case Kind::Flag:
            // A flag wider than one character is zeros with the mark at the end: "001" in a field
            // of 3.
            std::ranges::fill(field, '0');
            field.back() = value.flag ? '1' : '0';
            return ok;
        // The writer changes the amount it is given, so it works on a copy and the record's values
        // stay as they were set.
        case Kind::Amount: {
            ::Amount amount = value.amount;
            return put_decimal_text_right(field, amount, value.writing, ' ');
        }
    }
    return ok;
}

/// A slot with its code and a blank value.
NSPSlot named_slot(std::string_view quadro, int row, std::string_view column) {
    NSPSlot slot;
    slot.bytes.fill(' ');
    const std::string code = make_nsp_field_code(quadro, row, column);
    std::ranges::copy(code, slot.bytes.begin());
    return slot;
}

// The reference holds only until the next slot is added, since the vector may then move its slots.
// Callers fill the value at once.
NSPSlot& new_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column) {
    return slots.emplace_back(named_slot(quadro, row, column));
}

std::span<char> value_of(NSPSlot& slot) { return std::span(slot.bytes).subspan(nsp_code_length); }

} // namespace

// A name that nobody set is no error: its column shows the blank, zero or empty date of its kind.
// The reference holds until a setter adds a new name.
const TelematicValue& TelematicValues::operator[](std::string_view field) const {
    const auto found = std::ranges::find(values_, field, &std::pair<std::string, TelematicValue>::first);
    return found == values_.end() ? no_value : found->second;
}

// Creates the entry on first use. Setting the same name again changes only the member concerned,
// so the last value of each kind stands.
TelematicValue& TelematicValues::at(std::string_view field) {
    const auto found = std::ranges::find(values_, field, &std::pair<std::string, TelematicValue>::first);
    if (found != values_.end())
        return found->second;
    return values_.emplace_back(std::string(field), TelematicValue{}).second;
}

// The line is built apart and handed over at the end, so a failure leaves the caller's record as
// it was and sets only the fault.
ErrorCode fill_telematic_record(std::span<const TelematicColumn> columns, const TelematicValues& values,
                                std::string_view record_name, std::string& record, TelematicFault& fault,
                                std::size_t length) {
    assert(length > telematic_record_end.size());
    std::string result(length, ' ');
    result.replace(length - telematic_record_end.size(), telematic_record_end.size(), telematic_record_end);
    const std::size_t content = length - telematic_record_end.size();
    for (const TelematicColumn& column : columns) {
        const auto position = static_cast<std::size_t>(column.position);
        const auto width = static_cast<std::size_t>(column.width);
        // Columns must end before the closing three characters: in a record of 1900 the last
        // usable position is 1896.
        assert(position + width <= content);
        const std::span<char> field = std::span(result).subspan(position, width);
        // For a fixed column the field is its text and not a name, so it is not looked up.
        const ErrorCode written = put_cell(field, column, column.kind == Kind::Fixed ? no_value : values[column.field]);
        if (written.failed()) {
            fault = {std::string(record_name), std::string(column.field)};
            return written;
        }
    }
    record = std::move(result);
    return ok;
}

ErrorCode put_zero_padded_int(std::span<char> field, std::int64_t number) {
    return put_right_aligned_int(field, number, '0');
}

// On failure the field holds nothing but the fill character.
ErrorCode put_right_aligned_int(std::span<char> field, std::int64_t number, char fill) {
    std::ranges::fill(field, fill);
    return place_right(field, std::to_string(number)) ? ok : ErrorCode(msg::telematic_value_too_long);
}

void upcase_field(std::span<char> field) { std::ranges::transform(field, field.begin(), upper_1252); }

// The amount is brought to its written form before the width is checked, so the caller's amount
// has changed even when this fails.
ErrorCode put_decimal_text_right(std::span<char> field, ::Amount& amount, AmountWriting writing, char fill) {
    std::ranges::fill(field, fill);
    return place_right(field, amount_text(amount, writing)) ? ok : ErrorCode(msg::telematic_value_too_long);
}

std::string make_nsp_field_code(std::string_view quadro, int row, std::string_view column) {
    // Two letters, three digits and three characters make exactly the 8 that named_slot copies
    // before the value. The first digit is a constant zero, hence the limit of 99.
    assert(quadro.size() == 2 && column.size() == 3 && row >= 1 && row <= 99);
    std::string code(quadro);
    code += '0';
    code += static_cast<char>('0' + row / 10 % 10);
    code += static_cast<char>('0' + row % 10);
    code += column;
    return code;
}

void add_nsp_flag_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column) {
    value_of(new_slot(slots, quadro, row, column)).back() = '1';
}

void add_nsp_text_slots(NSPSlots& slots, std::string_view quadro, int row, std::string_view column,
                        std::string_view text) {
    text = without_padding(text);
    if (text.empty())
        return;
    // A text of 40 characters takes three slots: 16, then "+" and 15, then "+" and the last 9.
    std::size_t taken = std::min(text.size(), nsp_value_length);
    put_text(value_of(new_slot(slots, quadro, row, column)), text.substr(0, taken));
    while (taken < text.size()) {
        const std::size_t next = std::min(text.size() - taken, nsp_continued_length);
        const std::span<char> value = value_of(new_slot(slots, quadro, row, column));
        value[0] = '+';
        put_text(value.subspan(1), text.substr(taken, next));
        taken += next;
    }
}

void add_nsp_date_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column, DayNumber day) {
    if (!day.is_set())
        return;
    // Only the last 8 characters are passed on, because put_date fills all it gets with zeros; the
    // 8 before them stay blank.
    put_date(value_of(new_slot(slots, quadro, row, column)).last(8), day);
}

ErrorCode add_nsp_amount_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column,
                              ::Amount& amount, AmountWriting writing) {
    // Made apart and added only once the amount fits, so a failure leaves the list without a
    // half-made slot.
    NSPSlot slot = named_slot(quadro, row, column);
    TRY(put_decimal_text_right(value_of(slot), amount, writing, ' '));
    slots.push_back(slot);
    return ok;
}

void add_nsp_int_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column, std::int32_t number) {
    (void)put_right_aligned_int(value_of(new_slot(slots, quadro, row, column)), number, ' '); // 11 characters at most
}

void add_nsp_country_slot(NSPSlots& slots, std::string_view quadro, int row, std::string_view column,
                          std::string_view text) {
    const std::span<char> value = value_of(new_slot(slots, quadro, row, column));
    // Unlike a blank text or an unset date, a blank code still makes a slot, with "000".
    put_code_over_zeros(value.last(3), text, true);
    // The code writer copies characters as they are, so control characters are replaced here.
    std::ranges::transform(value, value.begin(), printable);
}

std::vector<std::string> nsp_slot_records(std::span<const NSPSlot> slots, std::string_view head, std::size_t per_record,
                                          std::size_t length) {
    // The head, a full set of slots and the closing characters must fit together: a head of 90
    // with 75 slots takes 90 + 1800 + 3 = 1893.
    assert(per_record > 0 && head.size() + per_record * nsp_slot_length + telematic_record_end.size() <= length);
    std::vector<std::string> records;
    // With 75 slots a record, 160 slots make three records, of 75, 75 and 10.
    for (std::size_t first = 0; first < slots.size(); first += per_record) {
        std::string record(length, ' ');
        record.replace(0, head.size(), head);
        const std::size_t count = std::min(per_record, slots.size() - first);
        for (std::size_t i = 0; i < count; ++i)
            record.replace(head.size() + i * nsp_slot_length, nsp_slot_length, slots[first + i].view());
        record.replace(length - telematic_record_end.size(), telematic_record_end.size(), telematic_record_end);
        records.push_back(std::move(record));
    }
    return records;
}

ErrorCode write_telematic_file(const FileSpec& target, std::span<const std::string> records) {
    AtomicFile file;
    TRY(file.open(target));
    // The records carry their own line ends, so they are written one after another with no
    // separator.
    for (const std::string& record : records)
        TRY(FAWriteExact(file.file(), record));
    // Reached only when every write succeeded; a failure returns earlier, before the commit.
    return file.commit();
}
