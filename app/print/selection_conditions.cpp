// The list of selection queries, and the compiling of their texts into packed conditions.
#include "app/print/selection_conditions.h"

#include "app/archives/program_helpers.h"
#include "app/print/selection_categories.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/program_state.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/forms/form_def.h"
#include "records/schema.h"
#include "resources/print/conditions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

using Operator = ConditionOperator;

/// The queries of the open report windows; a window's code finds its own.
struct OpenQueries {
    std::vector<SelectionQuery> list;
};

// The list lives in the program state, not in a static of this module. Adding or deleting an entry
// can move the others, so keep no reference into it across such a call.
std::vector<SelectionQuery>& queries() { return program_state().part<OpenQueries>().list; }

/// Without the blanks on either side.
std::string_view trim_blanks(std::string_view text) {
    // The right side is cut first, and the count of leading blanks is then limited to what
    // remains, because substr throws when it starts beyond the end.
    text.remove_suffix(text.size() - static_cast<std::size_t>(TXTrimmedLength(text)));
    return text.substr(std::min(text.size(), static_cast<std::size_t>(TXLeadingSpaces(text))));
}

// Copies the value's bytes as they lie in memory, so the layout of the structures passed here is
// also the layout of the packed conditions.
template <PlainBytes T>
void append_bytes(ByteVector& buffer, const T& value) {
    const ByteView bytes = bytes_of(value);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

bool is_text_type(FieldType type) { return type == FieldType::Text || type == FieldType::CodedText; }

bool is_digits(std::string_view text) {
    // An empty text is no number. The cast is needed because isdigit is undefined for negative
    // char values, which accented letters can have.
    return !text.empty() &&
           std::ranges::all_of(text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Takes off one sign only: "--5" leaves "-5", which is_digits then refuses.
std::string_view without_sign(std::string_view text) {
    return !text.empty() && (text.front() == '-' || text.front() == '+') ? text.substr(1) : text;
}

/// A number as the user writes it: a sign, digits and, for a decimal, one comma or point between them. The field
/// conversion reads anything as digits, so what is not a number must be refused before it.
std::optional<std::string> readable_number(std::string_view typed, bool decimal) {
    std::string text(trim_blanks(typed));
    // The conversion knows the minus sign only.
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    const std::string_view digits = without_sign(text);
    if (!decimal)
        return is_digits(digits) ? std::optional(text) : std::nullopt;
    // Only the first separator splits the number, so a grouped "1.234,5" leaves "234,5" as its
    // fraction and is refused.
    const std::size_t separator = digits.find_first_of(",.");
    if (separator == std::string_view::npos)
        return is_digits(digits) ? std::optional(text) : std::nullopt;
    const std::string_view whole = digits.substr(0, separator);
    const std::string_view fraction = digits.substr(separator + 1);
    // One side may be empty but not both: ",5" and "5," pass, a lone "," does not.
    if ((!whole.empty() && !is_digits(whole)) || (!fraction.empty() && !is_digits(fraction)) ||
        whole.size() + fraction.size() == 0)
        return std::nullopt;
    // Both separators end up as a point: "-12,50" becomes "-12.50".
    std::ranges::replace(text, ',', '.');
    return text;
}

/// Whether an integer of that text fits a field of so many bytes, with a sign or without one (a flags word); the
/// conversion would cut it to some other number.
bool fits_integer(std::string_view text, std::size_t size, bool no_sign) {
    std::int64_t number = 0;
    // from_chars takes a minus sign but no plus, so the plus has to go first.
    const std::string_view digits = !text.empty() && text.front() == '+' ? text.substr(1) : text;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    // Two bytes give 16 bits: -32768 to 32767 with a sign, 0 to 65535 without. Eight bytes are
    // answered apart, because shifting by 64 is undefined and the parsed number already fits.
    const int bits = static_cast<int>(std::min(size, sizeof number)) * 8;
    if (no_sign)
        return number >= 0 && (bits == 64 || number < (std::int64_t{1} << bits));
    return bits == 64 || (number >= -(std::int64_t{1} << (bits - 1)) && number < (std::int64_t{1} << (bits - 1)));
}

/// A time of day as the user writes it, 9:30, 09:30, 0930, 09:30:15 or 093015, in the digits that the field
/// conversion reads; none for an hour, a minute or a second out of its range, which it would carry into another time.
std::optional<std::string> readable_time(std::string_view typed) {
    std::string text(trim_blanks(typed));
    // "9:30" becomes "09:30" here, so that the next step finds its separator in third place. Only
    // this short form gets the zero: "9:30:15" has seven characters and is refused below.
    if (text.size() == 4 && (text[1] == ':' || text[1] == '.'))
        text.insert(0, 1, '0');
    // Both separators of a time with seconds must be the same: "09:30:15" becomes "093015", while
    // "09:30.15" stays as it is and fails the digit check.
    if ((text.size() == 5 || text.size() == 8) && (text[2] == ':' || text[2] == '.') &&
        (text.size() == 5 || text[5] == text[2]))
        text = text.substr(0, 2) + text.substr(3, 2) + (text.size() == 8 ? text.substr(6, 2) : "");
    if ((text.size() != 4 && text.size() != 6) || !is_digits(text))
        return std::nullopt;
    const auto two_digits = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    if (two_digits(0) > 23 || two_digits(2) > 59 || (text.size() == 6 && two_digits(4) > 59))
        return std::nullopt;
    return text;
}

/// The types that a condition can compare; a text typed for a field of another kind gives no condition.
bool is_comparable(FieldType type) {
    switch (type) {
        case FieldType::Text:
        case FieldType::CodedText:
        case FieldType::Integer:
        case FieldType::CodedNumber:
        case FieldType::Decimal:
        case FieldType::Date:
        case FieldType::Time: return true;
        default: return false;
    }
}

ErrorCode unreadable(FieldType type) {
    return type == FieldType::Date || type == FieldType::Time ? msg::selection_date_unreadable
                                                              : msg::selection_number_unreadable;
}

/// The value in the field's stored form, and its length.
ErrorCode store_value(std::string_view text, const FormField& field, bool no_sign, SelectionCondition::Value& value,
                      Int32& length) {
    // The blanks give the bytes behind a short value a fixed content; sel_write_packed later
    // copies the whole condition, those bytes included.
    value.fill(' ');
    const ByteSpan target(value);
    if (is_text_type(field.type)) {
        const ErrorCode copied = convert_text_to_field(text, target, field);
        // For text the length is what the conversion returns, so a comparison can work with part
        // of a field; the other types take the field's full size.
        length = copied.value();
        return ok;
    }
    // The conversion writes as many bytes as the field has, so a field larger than the value's
    // buffer must be refused before it.
    if (field.size > value.size())
        return unreadable(field.type);
    std::string readable(trim_blanks(text));
    if (field.type == FieldType::Integer || field.type == FieldType::CodedNumber || field.type == FieldType::Decimal) {
        const bool decimal = field.type == FieldType::Decimal;
        const std::optional<std::string> number = readable_number(readable, decimal);
        // Only whole numbers are checked against the field's size; a decimal is checked for its
        // form alone.
        if (!number || (!decimal && !fits_integer(*number, field.size.get(), no_sign)))
            return unreadable(field.type);
        readable = *number;
    } else if (field.type == FieldType::Time) {
        const std::optional<std::string> time = readable_time(readable);
        if (!time)
            return unreadable(field.type);
        readable = *time;
    } else if (readable.empty()) {
        return unreadable(field.type);
    }
    // Dates are read by the field conversion itself, which refuses what is none.
    const FormField source{
        .id = field.id, .type = FieldType::Text, .size = static_cast<std::uint16_t>(readable.size()), .offset = 0};
    // The value goes to the start of the buffer, not to the place the field has in its record.
    FormField destination = field;
    destination.offset = 0;
    if (FVConvertField(source, bytes_of(readable), destination, target).failed())
        return unreadable(field.type);
    length = field.size.get();
    return ok;
}

bool no_sign(const SelectionCondition& condition) { return (condition.options & condition_unsigned) != 0; }

/// condition_unsigned where the archive declares the field as an integer without sign, such as a flags word.
std::uint16_t field_options(FourCharCode archive, const FormField& field) {
    const ArchiveSchema* schema = program_schema().find(archive);
    if (!schema || (field.type != FieldType::Integer && field.type != FieldType::CodedNumber))
        return 0;
    // The declared field is matched by offset and size, not by code, so the field passed in must
    // already be the part that is compared.
    const bool no_sign = std::ranges::any_of(schema->fields, [&](const ArchiveField& declared) {
        return declared.offset == field.offset.get() && declared.size == field.size.get() &&
               declared.kind == ValueKind::Unsigned;
    });
    return no_sign ? condition_unsigned : 0;
}

SelectionCondition condition_on(const FormField& field, std::uint16_t options) {
    // Operator and values stay zeroed here; the caller sets them. The offset kept is the one in
    // the archive's record, unlike the offset 0 used to store the value.
    SelectionCondition condition{};
    condition.field_type = field.type;
    condition.options = options;
    condition.field_offset = field.offset.get();
    condition.field_size = field.size.get();
    condition.field_code = field.id.get();
    return condition;
}

/// The pieces of `text` between `separator`s (`a|b|c`, `a~b~c`); a separator at the end belongs to the last piece.
std::vector<std::string_view> pieces_between(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // A separator counts only when something follows it: "a|b|" gives "a" and "b|". Two in a row
    // give an empty piece between them, so "a||b" has three pieces.
    for (std::size_t found = text.find(separator); found != std::string_view::npos && found + 1 < text.size();
         found = text.find(separator, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Turns one typed text into one or more conditions. Bars make a list of alternatives, whose pieces
// are plain values without operators or ranges; without such a list, "~" separates conditions that
// sel_parse_condition reads one by one. On a refusal the conditions already added stay in the
// vector, and the caller discards it.
ErrorCode compile_text(std::string_view text, const FormField& field, std::uint16_t options,
                       std::vector<SelectionCondition>& conditions) {
    // Bars at the start do not make a list: "|abc" has no further bar, so it goes on whole, its
    // bar included. "a|b" does make one.
    const std::size_t first_other = text.find_first_not_of('|');
    const std::string_view rest = first_other == std::string_view::npos ? std::string_view() : text.substr(first_other);
    const std::size_t bar = rest.find('|');
    if (bar != std::string_view::npos && bar + 1 < rest.size()) {
        const std::vector<std::string_view> pieces = pieces_between(rest, '|');
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            SelectionCondition condition = condition_on(field, options);
            condition.operation = Operator::OneOf;
            TRY(store_value(pieces[i], field, no_sign(condition), condition.first, condition.first_length));
            // The first condition of a list carries the number of pieces and the others 0:
            // "10|20|30" gives 3, 0, 0. The conditions of one list must therefore stay together
            // and in order.
            condition.second_length = i == 0 ? static_cast<std::int32_t>(pieces.size()) : 0;
            conditions.push_back(condition);
        }
        return ok;
    }
    for (const std::string_view piece : pieces_between(text, '~')) {
        SelectionCondition condition;
        TRY(sel_parse_condition(piece, field, condition, options));
        conditions.push_back(condition);
    }
    return ok;
}

// The square brackets stand for the comparisons that include the value: "[100" is at most 100,
// "]100" at least 100. A text that begins with one of these characters is always read as an
// operator, also in a text field.
std::optional<Operator> prefix_operator(char character) {
    switch (character) {
        case '<': return Operator::Less;
        case '[': return Operator::LessOrEqual;
        case '>': return Operator::Greater;
        case ']': return Operator::GreaterOrEqual;
        case '=': return Operator::Equal;
        case '!': return Operator::NotEqual;
        case '&': return Operator::BeginsWith;
        default: return std::nullopt;
    }
}

} // namespace

// A coded number of 16 bytes is a pair of amounts, of which the second is compared, as a decimal:
// a pair at offset 40 becomes 8 bytes at offset 48. Other fields pass unchanged.
FormField compared_part(FormField field) {
    constexpr std::uint16_t pair_size = 16;
    constexpr std::uint16_t amount_size = 8;
    if (field.type == FieldType::CodedNumber && field.size == pair_size) {
        field.type = FieldType::Decimal;
        field.offset = static_cast<std::uint16_t>(field.offset + amount_size);
        field.size = amount_size;
    }
    return field;
}

std::string_view SelectionArchive::text(std::size_t field) const {
    // The texts lie end to end in slots of equal length, in the order of the archive's fields.
    // Without a buffer, or with one too short for the slot, the text is empty.
    const std::size_t start = field * selection_text_length;
    if (!texts || start + selection_text_length > texts->size())
        return {};
    return std::string_view(texts->data() + start, selection_text_length);
}

void sel_init_queries() { queries().clear(); }

// Swapping with an empty vector gives the memory back as well, which clear() does not do.
void sel_free_queries() { std::vector<SelectionQuery>().swap(queries()); }

// On an unknown category it returns -1 and leaves the query untouched. Otherwise it replaces the
// archives, which have no texts until sel_create_query makes them.
int sel_get_category_archives(int category, SelectionQuery& query) {
    const SelectionCategory* found = selection_category(category);
    if (!found)
        return -1;
    query.category = category;
    query.chooser_menu = found->chooser_menu;
    query.archives.clear();
    for (const SelectionCategoryArchive& entry : found->archives) {
        // The used archives stand at the front, so the first empty one ends the list.
        if (entry.archive == FourCharCode::None)
            break;
        SelectionArchive archive{.archive = entry.archive, .form = entry.form};
        // The form lists the fields that the archive's record declares, so that the two never disagree.
        if (const FormDef* form = FMGetFormDef(entry.form))
            for (const FormField& field : form->fields)
                archive.fields.push_back(field.id.get());
        query.archives.push_back(std::move(archive));
    }
    return 0;
}

// Appends without looking for an entry of the same code; where there are several, sel_find_query
// takes the newest.
int sel_create_query(FourCharCode code, std::uint32_t second) {
    SelectionQuery query{.code = code};
    if (sel_get_category_archives(sel_find_category(code, second), query) < 0)
        return -1;
    for (SelectionArchive& archive : query.archives)
        archive.texts = std::make_shared<std::vector<char>>(archive.fields.size() * selection_text_length, ' ');
    queries().push_back(std::move(query));
    return static_cast<int>(queries().size()) - 1;
}

int sel_find_query(FourCharCode code, SelectionQuery& query) {
    const auto& list = queries();
    // Runs from the end, so that the entry added last wins: with the code at 0 and 2, the result
    // is 2.
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i].code == code) {
            query = list[i];
            return static_cast<int>(i);
        }
    return -1;
}

// Writes to all entries of the code and returns the index of the last, or -1 when there is none.
int sel_update_query(const SelectionQuery& query) {
    int last = -1;
    auto& list = queries();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].code == query.code) {
            list[i] = query;
            last = static_cast<int>(i);
        }
    return last;
}

int sel_delete_query(FourCharCode code) {
    auto& list = queries();
    const auto found = std::ranges::find(list, code, &SelectionQuery::code);
    if (found == list.end())
        return -1;
    // Entries behind the deleted one move down by one, so indexes returned earlier for them no
    // longer hold.
    list.erase(found);
    list.shrink_to_fit();
    return 0;
}

void sel_clear_conditions(SelectionQuery& query) { query.conditions.clear(); }

// Reads one condition: an operator in front comes first, then a range with a backslash, then the
// plain value, which a text field must contain and any other field must equal. After an operator a
// backslash is part of the value.
ErrorCode sel_parse_condition(std::string_view text, const FormField& field, SelectionCondition& condition,
                              std::uint16_t options) {
    condition = condition_on(field, options);
    const bool unsigned_field = no_sign(condition);
    if (const std::optional<Operator> prefix = text.empty() ? std::nullopt : prefix_operator(text.front())) {
        condition.operation = *prefix;
        return store_value(text.substr(1), field, unsigned_field, condition.first, condition.first_length);
    }
    condition.operation = is_text_type(field.type) ? Operator::Contains : Operator::Equal;
    const std::size_t backslash = text.find('\\');
    if (backslash == std::string_view::npos)
        return store_value(text, field, unsigned_field, condition.first, condition.first_length);
    // "10\20" stores 10 as the first value and 20 as the second. Both sides must be readable, so
    // "10\" is refused for a number.
    condition.operation = Operator::Between;
    TRY(store_value(text.substr(0, backslash), field, unsigned_field, condition.first, condition.first_length));
    return store_value(text.substr(backslash + 1), field, unsigned_field, condition.second, condition.second_length);
}

ErrorCode sel_compile_conditions(SelectionQuery& query, SelectionRefusal* refusal) {
    // Collected apart and moved into the query only at the end, so that a refused text leaves the
    // earlier conditions as they were.
    std::vector<ArchiveConditions> compiled;
    for (std::size_t i = 0; i < query.archives.size(); ++i) {
        const SelectionArchive& archive = query.archives[i];
        const std::optional<ArchiveLayout> layout = load_archive_layout(archive.archive);
        if (!layout)
            continue;
        ArchiveConditions conditions{.archive = archive.archive};
        for (std::size_t k = 0; k < archive.fields.size(); ++k) {
            const std::string_view typed = archive.text(k);
            // Only the blanks at the end go. A blank in front stays, and an operator behind it is
            // then not recognised as one.
            const std::string_view text = typed.substr(0, static_cast<std::size_t>(TXTrimmedLength(typed)));
            FormField field;
            // Empty texts, fields that the layout does not have and types that cannot be compared
            // are passed over without a refusal.
            if (text.empty() || FVFindField(layout->fields, archive.fields[k], &field).failed() ||
                !is_comparable(field.type))
                continue;
            const FormField compared = compared_part(field);
            if (const ErrorCode refused =
                    compile_text(text, compared, field_options(archive.archive, compared), conditions.conditions);
                refused.failed()) {
                // Both positions count from 0, the archive within the query and the field within
                // its form, so the caller can point at the text that was refused.
                if (refusal)
                    *refusal = {static_cast<int>(i), static_cast<int>(k)};
                return refused;
            }
        }
        // An archive without conditions gets no entry, so a query with only empty texts ends up
        // with none at all.
        if (!conditions.conditions.empty())
            compiled.push_back(std::move(conditions));
    }
    query.conditions = std::move(compiled);
    return ok;
}

// Writes the number of archives, then one entry for each, then all the conditions. Offsets count
// from the start of this block, so the buffer should be empty on entry. With two archives of 3 and
// 1 conditions, the first offset is the size of count and entries together, the second lies three
// conditions further.
void sel_write_packed(const SelectionQuery& query, ByteVector& buffer) {
    const auto count = static_cast<std::int32_t>(query.conditions.size());
    append_bytes(buffer, Int32(count));
    std::int32_t offset = static_cast<std::int32_t>(sizeof(Int32) + count * sizeof(PackedConditionsEntry));
    for (const ArchiveConditions& archive : query.conditions) {
        const auto conditions = static_cast<std::int32_t>(archive.conditions.size());
        append_bytes(buffer, PackedConditionsEntry{archive.archive, conditions, offset});
        offset += conditions * static_cast<std::int32_t>(sizeof(SelectionCondition));
    }
    // Must follow the same order as the entries above, whose offsets were worked out from it.
    for (const ArchiveConditions& archive : query.conditions)
        for (const SelectionCondition& condition : archive.conditions)
            append_bytes(buffer, condition);
}

// The view returned points into the caller's buffer and holds only until that changes. It is empty
// when the code has no query or the query no conditions.
ByteView sel_pack_conditions(FourCharCode code, ByteVector& buffer) {
    buffer.clear();
    SelectionQuery query;
    if (sel_find_query(code, query) < 0 || !query.has_conditions())
        return {};
    sel_write_packed(query, buffer);
    return buffer;
}

void sel_free_packed(ByteVector& buffer) { ByteVector().swap(buffer); }

int sel_count_conditions(FourCharCode archive, ByteView packed) {
    return static_cast<int>(archive_conditions(archive, packed).size());
}
