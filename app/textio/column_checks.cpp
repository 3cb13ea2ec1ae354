// The checks of each column of an imported line as the item-set reader meets it.
#include "app/textio/column_checks.h"

#include "app/shell/dictionary.h"
#include "app/textio/text_export.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text_tools.h"
#include "records/rules/amounts.h"
#include "records/schema.h"
#include "resources/textio/textio.h"

#include <algorithm>
#include <cstring>

namespace {

// Strips spaces only, not tabs, and returns a view into the caller's text, which must outlive it.
// Text of nothing but spaces gives an empty view.
std::string_view without_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Compares the characters directly, since std::isdigit is undefined for the negative values that a
// char beyond ASCII may have.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// An optional minus and decimal digits, within the signed range of a field of that many bytes.
ErrorCode check_integer_text(std::string_view text, std::size_t size) {
    const bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::ranges::all_of(digits, is_digit))
        return msg::import_number_malformed;
    // Leading zeros do not count towards the length. For "000" the search gives npos, std::min
    // turns it into the size, and the empty rest yields the value 0.
    digits = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    // Nineteen digits always fit in 64 unsigned bits, so the loop below cannot overflow, and any
    // longer number is beyond the signed range anyway.
    if (digits.size() > 19)
        return msg::import_number_too_large;
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // For a field of 2 bytes the shift is 15 and the limit 32768: "-32768" passes and "32768" is
    // refused. Keeping the size within 1 to 8 keeps the shift within 7 to 63.
    const std::uint64_t limit = std::uint64_t{1} << (std::min<std::size_t>(std::max<std::size_t>(size, 1), 8) * 8 - 1);
    if (negative ? value > limit : value > limit - 1)
        return msg::import_number_too_large;
    return ok;
}

/// An optional minus, digits, and at most one decimal comma or point with digits after it.
bool is_decimal_text(std::string_view text) {
    if (text.starts_with('-'))
        text.remove_prefix(1);
    // Only the first separator splits the text; a second stays in the fraction and fails the digit
    // test. So ",5" passes, while "5," and "1.234,5" are refused.
    const std::size_t point = text.find_first_of(",.");
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return false;
    if (point != std::string_view::npos && fraction.empty())
        return false;
    return std::ranges::all_of(whole, is_digit) && std::ranges::all_of(fraction, is_digit);
}

ErrorCode check_decimal_text(std::string_view text, std::size_t size) {
    if (!is_decimal_text(text))
        return msg::import_number_malformed;
    // The conversion goes to a scratch buffer of the field's size, so the range is tested without
    // touching the record.
    ByteVector scratch(size, 0);
    const ErrorCode converted = FVConvertValue(field_of(text), FieldRef{scratch, FieldType::Decimal});
    if (converted == ER_VALUE_TOO_LARGE)
        return msg::import_number_too_large;
    return converted.failed() ? msg::import_number_malformed : ErrorCode(ok);
}

ErrorCode check_date_text(std::string_view text, std::size_t size) {
    ByteVector scratch(size, 0);
    return FVConvertValue(field_of(text), FieldRef{scratch, FieldType::Date}).failed() ? msg::import_date_malformed
                                                                                       : ErrorCode(ok);
}

// A coded number counts as a pair only when its size is exactly that of AmountPair.
bool is_amount_pair(const FieldRef& field) {
    return field.type == FieldType::CodedNumber && field.bytes.size() == sizeof(AmountPair);
}

} // namespace

ColumnChecks::ColumnChecks(const ItemSet& set, CompanyRules rules) : set_(set), rules_(std::move(rules)) {}

// Must run before the line's columns are read, because fail() and column() rely on these values.
void ColumnChecks::begin_line(const SourceLine& line, bool typed, FourCharCode key_archive) {
    line_ = line.number;
    typed_ = typed;
    key_archive_ = key_archive;
}

void ColumnChecks::check_line(const SourceLine& line) {
    // The first failure of a line is the one reported, here and in the other methods that record
    // one.
    if (failure_)
        return;
    if (line.too_long)
        failure_ = ReadFailure{msg::import_line_too_long, {line.number, 0, {}}};
    else if (line.bad_character) {
        const std::string_view before = std::string_view(line.text).substr(0, *line.bad_character);
        // The column is one more than the tabs before the character: two tabs make it column 3. A
        // leading type column is counted by its own tab, so fail()'s correction is not needed
        // here.
        const int column = static_cast<int>(std::ranges::count(before, '\t')) + 1;
        failure_ = ReadFailure{msg::import_character_unknown, {line.number, column, {}}};
    }
}

void ColumnChecks::fail_line(ErrorCode code, const SourceLine& line) {
    if (!failure_)
        failure_ = ReadFailure{code, {line.number, 0, {}}};
}

// Clears the last line's failure, tests the line as a whole, and only then lets the reader fill
// the record. A failed column does not stop the reading, so after a failure the record may be
// partly changed and must not be stored. If the reader itself fails, that is reported in place of
// any column's failure.
std::optional<ReadFailure> ColumnChecks::read_over(RecordDescriptor record, const SourceLine& line,
                                                   const TextFieldProcedure& procedure, FourCharCode key_archive,
                                                   std::optional<int> type) {
    clear();
    begin_line(line, type.has_value(), key_archive);
    check_line(line);
    if (!failure_ && FMReadTextLine(set_, line.text, record, procedure, type).failed())
        return ReadFailure{msg::import_record_unreadable, {line.number, 0, {}}};
    return failure_;
}

TextFieldProcedure ColumnChecks::procedure(const TextFieldProcedure& caller) {
    // Keeps a copy of the caller's procedure but only a pointer to this object, which must neither
    // move nor end while the result is in use.
    return [this, caller](const TextRecordEvent& event) {
        // The caller's procedure goes first, and a column that it handles skips the checks here.
        if (caller && caller(event))
            return true;
        return event.path && event.field ? column(event) : false;
    };
}

void ColumnChecks::fail(ErrorCode code, int position, const FieldPath* path) {
    if (failure_)
        return;
    // In a typed line the type takes the first column, so position 3 is reported as column 4.
    RecordPlace place{line_, position + (typed_ ? 1 : 0), {}, {}};
    if (path) {
        place.field = path->to_text();
        place.title = field_heading_text(*path, {}).value_or("");
    }
    failure_ = ReadFailure{code, std::move(place)};
}

// Finds out by trial instead of from the key's description, since keys are built by a function.
// The answer is kept by archive and offset, so the first size asked for at an offset decides.
bool ColumnChecks::is_key_field(FourCharCode archive, std::size_t offset, std::size_t size) {
    const auto known = key_fields_.find({archive, offset});
    if (known != key_fields_.end())
        return known->second;
    bool in_key = false;
    const ArchiveSchema* schema = program_schema().find(archive);
    const ArchiveKey* key = schema ? schema->find_key(1) : nullptr;
    // The bound keeps the fill below inside the record. Without a schema or a first key the field
    // counts as not in the key.
    if (key && key->build && offset + size <= schema->size) {
        // A field belongs to key 1 when the key changes with it.
        const ByteVector cleared = schema->cleared_record();
        ByteVector marked = cleared;
        std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(offset), size, static_cast<std::uint8_t>('X'));
        ByteVector before(key->size, 0);
        ByteVector after(key->size, 0);
        // Both keys are built from records that differ only in this field, into buffers zeroed
        // alike, so any difference comes from the field.
        key->build(cleared, 0, before);
        key->build(marked, 0, after);
        in_key = before != after;
    }
    key_fields_[{archive, offset}] = in_key;
    return in_key;
}

namespace {

bool is_table(FourCharCode archive) { return code_to_text(archive).starts_with("TB"); }

} // namespace

std::vector<CodeLookup> ColumnChecks::lookups_of(FourCharCode archive, std::size_t offset, std::size_t size) {
    const auto known = lookups_.find({archive, offset});
    if (known != lookups_.end())
        return known->second;
    std::vector<CodeLookup> found;
    if (const ArchiveSchema* schema = program_schema().find(archive))
        for (const CodeLookup& lookup : schema->lookups) {
            // The field must match in both offset and size, so a part of a longer field does not
            // set off its lookup.
            const ArchiveField* field = schema->find_field(lookup.field);
            const ArchiveSchema* target = program_schema().find(lookup.archive);
            const ArchiveKey* key = target ? target->find_key(lookup.key) : nullptr;
            // Only a code that is the whole key can be looked up from the text alone. The tables are loaded first
            // and are what the other archives' codes are asked in; tables name each other, and cards, customers and
            // documents name each other, in no order that every file could follow.
            if (field && field->offset == offset && field->size == size && key && key->segments.size() == 1 &&
                key->segments[0].kind == ValueKind::Text && is_table(lookup.archive) && !is_table(archive))
                found.push_back(lookup);
        }
    // An empty list is kept too, so a field without lookups is searched for only once.
    lookups_[{archive, offset}] = found;
    return found;
}

// The lookups are alternatives: the code passes if any one of them has it, either as written or in
// capitals.
void ColumnChecks::check_code(const CodeLookupList& lookups, std::string_view text, int position,
                              const FieldPath& path) {
    if (lookups.empty() || failure_)
        return;
    const auto exists = [](const CodeLookup& lookup, std::string_view code) {
        // Neither pointer is tested, because lookups_of keeps only lookups whose archive and key
        // were both found.
        const ArchiveKey* key = program_schema().find(lookup.archive)->find_key(lookup.key);
        if (code.size() > key->size)
            return false;
        std::string bytes(code);
        // Keys are compared at full width, so "AB" for a key of 4 is looked up as "AB" and two
        // spaces.
        bytes.resize(key->size, ' ');
        const ErrorCode id = QRMKey2RecID(lookup.archive, lookup.key, bytes_of(std::string_view(bytes)));
        // Only a code that is surely missing is refused: a failure of the database is the store's to tell.
        return id.value() > 0 || (id.failed() && id != ER_NO_KEY && id != ER_NOT_FOUND);
    };
    const std::string upper = TXToUpper(text);
    for (const CodeLookup& lookup : lookups)
        if (exists(lookup, text) || exists(lookup, upper))
            return;
    // Comes before the note, which is written into the failure that this call creates. The test at
    // the top ensures that no earlier failure is there to receive it.
    fail(msg::import_code_unknown, position, &path);
    std::string names;
    for (const CodeLookup& lookup : lookups)
        names +=
            (names.empty() ? "" : ", ") + archive_title(lookup.archive) + " (" + code_to_text(lookup.archive) + ")";
    failure_->place.note = "Codice " + std::string(text) + " cercato in: " + names;
}

// True means that the field has been dealt with here; false leaves the column to the reader,
// whether or not a failure was recorded.
bool ColumnChecks::column(const TextRecordEvent& event) {
    const FieldPath& path = *event.path;
    if (set_.is_import_ignored(path))
        return false;
    FieldRef field;
    if (FVFieldRefPath(field, event.record, path).failed() || field.bytes.empty())
        return false;
    const std::string_view text = without_blanks(event.field->text);
    const std::size_t size = field.bytes.size();
    if (field.type == FieldType::Text || field.type == FieldType::CodedText) {
        const auto offset = static_cast<std::size_t>(field.bytes.data() - event.record.record.data());
        // The length is tested as well as the text, so a column longer than TextField::longest
        // counts as too long too. Only a key field is refused for this, since a shortened key
        // would name another record.
        const bool too_long = text.size() > size || event.field->length > TextField::longest;
        if (too_long && key_archive_ != FourCharCode::None && is_key_field(key_archive_, offset, size))
            fail(msg::import_key_too_long, event.position, &path);
        else if (!text.empty() && key_archive_ != FourCharCode::None)
            check_code(lookups_of(key_archive_, offset, size), text, event.position, path);
        return false;
    }
    if (!is_numeric(field.type) || field.type == FieldType::Time)
        return false;
    if (text.empty()) {
        // A blank column sets the number to its cleared value, so no old amount survives when the
        // line is read over a stored record.
        clear_field(field);
        return true;
    }
    if (is_amount_pair(field)) {
        AmountPair pair{};
        if (const ErrorCode checked = check_decimal_text(text, sizeof(Amount)); checked.failed()) {
            fail(checked, event.position, &path);
            return true;
        }
        (void)FVConvertValue(field_of(text), field_of(pair.second));
        // The text gives only the second amount and the first is worked out from it by the
        // company's rules, so the two are written together.
        pair.first = convert_amount_to_c1(rules_, pair.second);
        std::memcpy(field.bytes.data(), &pair, sizeof pair);
        return true;
    }
    ErrorCode checked = ok;
    switch (field.type) {
        case FieldType::Date: checked = check_date_text(text, size); break;
        case FieldType::Decimal: checked = check_decimal_text(text, size); break;
        // Takes the remaining numeric types, including coded numbers that are not amount pairs, as
        // plain integers.
        default: checked = check_integer_text(text, size); break;
    }
    if (checked.failed())
        fail(checked, event.position, &path);
    return false;
}
