/*
 * Converts coded record fields to text and typed text back to stored values, as told by
 * descriptors in the dictionary's "pool" resource. A field's format carries an offset into the
 * pool; descriptor_at decodes the bytes there, and both directions branch on the kind found: a
 * code looked up in archives, a position in a pop-up list, or a pair of amounts in two currencies.
 * The pool must be loaded before a conversion, which otherwise ends in a fatal report. Archive
 * layouts are cached beside it and dropped whenever it is loaded or freed. register_coded_fields
 * hooks both directions into the field code.
 */
#include "app/shell/coded_fields.h"

#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/text_tools.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"

#include <charconv>
#include <cstring>
#include <map>
#include <optional>

namespace {

// These are the numbers stored in the pool, and common_pool_kind casts them straight to CodedKind,
// so the two enumerations must keep the same values.
enum class DescriptorKind : std::int16_t { Lookup = 1, List = 2, Pair = 3 };

/// The first currency's price formats have this bit of their upper half, the second currency's that one.
constexpr std::uint16_t first_price_bit = 0x80;
constexpr std::uint16_t second_price_bit = 0x200;
/// A record whose head flags have it is no longer in use.
constexpr std::uint16_t not_in_use_flag = 0x4000;
constexpr std::size_t head_flags_offset = 10;

// The kind decides which members count: `lookups` for Lookup, `list` for List, the two formats for
// Pair. The others keep their defaults.
struct Descriptor {
    DescriptorKind kind = DescriptorKind::Lookup;
    ErrorCode missing = ok; ///< the result for a code that is not found
    std::vector<PoolLookup> lookups;
    FourCharCode list = FourCharCode::None;
    std::uint16_t first_format = 0;
    std::uint16_t second_format = 0;
};

// An optional without a value means that no pool is loaded, which differs from a loaded pool of no
// bytes.
std::optional<ByteVector>& pool() {
    static std::optional<ByteVector> bytes;
    return bytes;
}

// Gives nothing when the value would run past the end, so a truncated descriptor is noticed field
// by field. The bytes are copied out because an offset in the pool need not be aligned for T.
template <typename T>
std::optional<T> read_at(const ByteVector& bytes, std::size_t offset) {
    if (offset + sizeof(Stored<T>) > bytes.size())
        return std::nullopt;
    Stored<T> value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value.get();
}

// Used by the conversions and by get_common_pool_lookups. The queries common_pool_kind and
// common_pool_list test pool() themselves and answer None without one.
const ByteVector& loaded_pool() {
    if (!pool())
        report_fatal("CommonPool non inizializzato");
    return *pool();
}

/// Offset 0 is a code whose tables are not known: it is taken as typed.
std::optional<Descriptor> descriptor_at(const ByteVector& bytes, int offset) {
    Descriptor descriptor;
    // The default descriptor is a Lookup with no archives and `missing` ok, so describe accepts
    // the code without reading a record.
    if (offset <= 0)
        return descriptor;
    // The lowest bit of the offset is not part of the place: 43 and 42 both lead to byte 42.
    const auto place = static_cast<std::size_t>(offset & ~1);
    const std::optional<std::int16_t> kind = read_at<std::int16_t>(bytes, place);
    const std::optional<std::int16_t> missing = read_at<std::int16_t>(bytes, place + 2);
    if (!kind || !missing)
        return std::nullopt;
    descriptor.kind = static_cast<DescriptorKind>(*kind);
    descriptor.missing = ErrorCode(*missing);
    switch (descriptor.kind) {
        case DescriptorKind::Lookup: {
            const std::optional<std::int16_t> count = read_at<std::int16_t>(bytes, place + 4);
            if (!count)
                return std::nullopt;
            // Entries of 12 bytes follow the count: archive, key, field. For a descriptor at 100
            // the first is at 106 and the second at 118, with its key at 122 and its field at 126.
            // One entry that runs past the pool makes the whole descriptor invalid.
            for (int entry = 0; entry < *count; ++entry) {
                const std::size_t at = place + 6 + static_cast<std::size_t>(entry) * 12;
                const auto archive = read_at<FourCharCode>(bytes, at);
                const auto key = read_at<std::int32_t>(bytes, at + 4);
                const auto field = read_at<std::int32_t>(bytes, at + 8);
                if (!archive || !key || !field)
                    return std::nullopt;
                descriptor.lookups.push_back({*archive, *key, *field});
            }
            return descriptor;
        }
        case DescriptorKind::List:
            if (const auto list = read_at<FourCharCode>(bytes, place + 4)) {
                descriptor.list = *list;
                return descriptor;
            }
            return std::nullopt;
        case DescriptorKind::Pair: {
            const auto first = read_at<std::uint16_t>(bytes, place + 4);
            const auto second = read_at<std::uint16_t>(bytes, place + 6);
            if (!first || !second)
                return std::nullopt;
            descriptor.first_format = *first;
            descriptor.second_format = *second;
            return descriptor;
        }
    }
    // Reached for a stored kind that is none of the three; callers treat it like a truncated
    // descriptor.
    return std::nullopt;
}

// Removes spaces only, and returns a view into the caller's text, which must outlive it. Text of
// nothing but spaces gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The success value is the number of characters that fitted: 12 characters into a field of 8 give
// 8.
ErrorCode fitted(std::string_view text, std::span<char> output, int flags) {
    TXPadCopy(text, output, (flags & coded_flag::align_right) != 0);
    return ErrorCode(static_cast<std::int32_t>(std::min(text.size(), output.size())));
}

ErrorCode blanks(std::span<char> output) {
    std::ranges::fill(output, ' ');
    return ok;
}

/// Read once for each pool that is loaded.
std::map<FourCharCode, std::optional<ArchiveLayout>>& archive_layouts() {
    static std::map<FourCharCode, std::optional<ArchiveLayout>> layouts;
    return layouts;
}

// A layout that could not be loaded is remembered as well, so it is not tried again until the pool
// changes. The returned reference stays valid while other archives are added, since map entries
// don't move, but not after the cache is cleared.
const std::optional<ArchiveLayout>& archive_layout(FourCharCode archive) {
    auto& layouts = archive_layouts();
    if (const auto known = layouts.find(archive); known != layouts.end())
        return known->second;
    return layouts[archive] = load_archive_layout(archive);
}

std::string field_text(const FormField& field, ByteView record) {
    const ConstFieldRef value = field.in(record);
    if (value.type == FieldType::Text)
        return std::string(trimmed(text_of(value.bytes)));
    // The width allows three characters for each stored byte, and at least one: a 4-byte number
    // gets 12.
    return FVValueToPlainText(value, FieldFormat(std::max<std::size_t>(value.bytes.size() * 3, 1)));
}

// Finds the description of a code. An empty code gives blanks, and one that begins with '#' gives
// the session's text for various items without a lookup.
ErrorCode describe(const Descriptor& descriptor, ByteView code, std::span<char> output, int flags) {
    if (code.empty())
        return blanks(output);
    if (code.front() == std::uint8_t{'#'})
        return fitted(session().various_text, output, flags);
    // The result starts as the not-found code, and the archives are tried in order while it is a
    // failure. A descriptor whose `missing` is ok therefore leaves the loop before the first
    // lookup.
    ErrorCode result = descriptor.missing;
    for (const PoolLookup& lookup : descriptor.lookups) {
        if (!result.failed())
            break;
        const std::optional<ArchiveLayout>& layout = archive_layout(lookup.archive);
        // Field numbers count from 1. An entry with an unknown layout or a field outside it is
        // passed over, and the next archive gets its turn.
        if (!layout || lookup.field < 1 || static_cast<std::size_t>(lookup.field) > layout->fields.size())
            continue;
        ByteVector record(layout->record_size);
        if (QRMDBDecode(lookup.archive, lookup.key, code, record).failed())
            continue;
        result = fitted(field_text(layout->fields[static_cast<std::size_t>(lookup.field - 1)], record), output, flags);
        // The description is already in the output when this result replaces the length, so a
        // caller can show the text and still learn that the record is out of use.
        if ((read_at<std::uint16_t>(record, head_flags_offset).value_or(0) & not_in_use_flag) != 0)
            result = code_not_in_use;
    }
    return result;
}

std::int64_t integer_of(ConstFieldRef value) {
    if (value.bytes.size() == 2) {
        Int16 number;
        std::memcpy(&number, value.bytes.data(), sizeof number);
        return number.get();
    }
    Int32 number;
    std::memcpy(&number, value.bytes.data(), std::min(sizeof number, value.bytes.size()));
    return number.get();
}

// Writes 2 bytes for a 2-byte field and the first 4 for one of 4 or more; other widths are left
// untouched.
void store_integer(FieldRef value, std::int64_t number) {
    if (value.bytes.size() == 2) {
        const Int16 stored(static_cast<std::int16_t>(number));
        std::memcpy(value.bytes.data(), &stored, sizeof stored);
    } else if (value.bytes.size() >= 4) {
        const Int32 stored(static_cast<std::int32_t>(number));
        std::memcpy(value.bytes.data(), &stored, sizeof stored);
    }
}

bool is_numeric_code(ConstFieldRef value) { return value.type == FieldType::CodedNumber; }

/// The key bytes of a numeric code are those of its stored number.
ByteVector number_key(std::int64_t number) {
    const Int32 stored(static_cast<std::int32_t>(number));
    ByteVector key(sizeof stored);
    std::memcpy(key.data(), &stored, sizeof stored);
    return key;
}

/// The format of the amount a pair shows: the field's width and alignment, the currency's decimals.
FieldFormat shown_amount_format(const Descriptor& descriptor, FieldFormat format, bool second) {
    const std::uint16_t upper = second ? descriptor.second_format : descriptor.first_format;
    return FieldFormat::from_word((std::uint32_t{upper} << 16) | (format.word() & 0xFFFF));
}

// The first currency's amount lies at the start of the pair and the second's right behind it.
std::span<std::uint8_t> amount_bytes(std::span<std::uint8_t> pair, bool second) {
    return pair.subspan(second ? sizeof(Amount) : 0, sizeof(Amount));
}

Amount amount_at(std::span<const std::uint8_t> bytes) {
    Amount amount;
    std::memcpy(&amount, bytes.data(), sizeof amount);
    return amount;
}

// The length is tested first, so an entry shorter than the typed text cannot match.
bool starts_without_case(std::string_view text, std::string_view beginning) {
    return text.size() >= beginning.size() && TXToUpper(text.substr(0, beginning.size())) == TXToUpper(beginning);
}

} // namespace

ErrorCode load_common_pool(ResFile& dictionary) {
    ByteVector bytes;
    // Loaded into a local buffer first: if this fails, the old pool and its layouts remain in use.
    TRY(RFLoadIntoBuffer(dictionary, "pool"_cc, 0, bytes));
    pool() = std::move(bytes);
    // The cached layouts belong to the earlier pool and would otherwise outlive it.
    archive_layouts().clear();
    return ok;
}

void free_common_pool() {
    pool().reset();
    archive_layouts().clear();
}

bool common_pool_loaded() { return pool().has_value(); }

CodedKind common_pool_kind(int offset) {
    if (!pool() || offset <= 0)
        return CodedKind::None;
    const std::optional<Descriptor> descriptor = descriptor_at(*pool(), offset);
    return descriptor ? static_cast<CodedKind>(descriptor->kind) : CodedKind::None;
}

FourCharCode common_pool_list(int offset) {
    if (!pool() || offset <= 0)
        return FourCharCode::None;
    const std::optional<Descriptor> descriptor = descriptor_at(*pool(), offset);
    return descriptor && descriptor->kind == DescriptorKind::List ? descriptor->list : FourCharCode::None;
}

std::vector<PoolLookup> get_common_pool_lookups(int offset, std::size_t maximum) {
    const std::optional<Descriptor> descriptor = descriptor_at(loaded_pool(), offset);
    if (!descriptor || descriptor->kind != DescriptorKind::Lookup)
        return {};
    std::vector<PoolLookup> lookups = descriptor->lookups;
    // Bounded by the present size, so the resize can only shorten the list and never adds empty
    // entries.
    lookups.resize(std::min(lookups.size(), maximum));
    return lookups;
}

ErrorCode lookup_code_description(int offset, std::string_view code, std::span<char> output, int flags) {
    const std::optional<Descriptor> descriptor = descriptor_at(loaded_pool(), offset);
    if (!descriptor)
        return ER_PARAM;
    return describe(*descriptor, bytes_of(trimmed(code)), output, flags);
}

// Writes the text of a stored value. For a code, coded_flag::description chooses between its
// description and the code itself.
ErrorCode coded_value_to_text(ConstFieldRef value, std::span<char> output, FieldFormat format, int offset, int flags) {
    const std::optional<Descriptor> descriptor = descriptor_at(loaded_pool(), offset);
    if (!descriptor)
        return ER_PARAM;
    switch (descriptor->kind) {
        case DescriptorKind::Lookup:
            if (is_numeric_code(value)) {
                const std::int64_t number = integer_of(value);
                // A numeric code of 0 means no code and is shown as blanks, not as "0".
                if (number == 0)
                    return blanks(output);
                if ((flags & coded_flag::description) != 0)
                    return describe(*descriptor, number_key(number), output, flags);
                return fitted(std::to_string(number), output, flags);
            } else {
                const std::string_view code = trimmed(text_of(value.bytes));
                if ((flags & coded_flag::description) != 0)
                    return describe(*descriptor, bytes_of(code), output, flags);
                return fitted(code, output, flags);
            }
        case DescriptorKind::List: {
            const std::int64_t position = integer_of(value);
            const std::vector<std::string> entries = popup_list_entries(descriptor->list);
            // Positions count from 1, so 0 and numbers past the end of the list show blanks.
            if (position <= 0 || static_cast<std::size_t>(position) > entries.size())
                return blanks(output);
            std::string_view entry = entries[static_cast<std::size_t>(position - 1)];
            // A zero at the end of an entry is not part of the text to show.
            if (!entry.empty() && entry.back() == '\0')
                entry.remove_suffix(1);
            return fitted(entry, output, flags);
        }
        case DescriptorKind::Pair: {
            if (value.bytes.size() < sizeof(AmountPair))
                return ER_PARAM;
            // Only the amount of the currency now shown is formatted, with that currency's upper
            // format half.
            const bool second = shows_second_currency();
            return FVValueToText({value.bytes.subspan(second ? sizeof(Amount) : 0, sizeof(Amount)), FieldType::Decimal},
                                 output, shown_amount_format(*descriptor, format, second));
        }
    }
    return ER_PARAM;
}

namespace {

/// The description of a looked-up code goes over the typed text only when the field asks for it.
void show_description(std::span<char> text, const std::vector<char>& description, int flags) {
    if ((flags & coded_flag::description) != 0)
        std::ranges::copy(description, text.begin());
}

/// A code looked up in its archive: a number, 0 or blank for none, or a text stored as typed.
ErrorCode lookup_text_to_value(const Descriptor& descriptor, FieldRef value, std::span<char> text,
                               const std::string& typed, int flags) {
    // The description is looked up into a buffer of its own, so the typed text stays as it is when
    // the code is refused or the field does not ask for a description.
    std::vector<char> description(text.size());
    if (is_numeric_code(value)) {
        std::int64_t number = 0;
        if (!typed.empty()) {
            const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
            // The whole text has to be a number: "12a" stops before its end and is refused. Empty
            // text skips this and counts as 0.
            if (error != std::errc{} || end != typed.data() + typed.size())
                return ER_PARAM;
        }
        if (number == 0) {
            store_integer(value, 0);
            return blanks(text);
        }
        // The lookup comes before the store, so a code that fails it leaves the field's value
        // unchanged.
        TRY(describe(descriptor, number_key(number), description, flags));
        store_integer(value, number);
        show_description(text, description, flags);
        return ok;
    }
    if (!typed.empty()) {
        TRY(describe(descriptor, bytes_of(typed), description, flags));
        show_description(text, description, flags);
    }
    // An empty text skips the lookup and still comes here, which clears the stored code.
    TXPadCopy(typed, std::span(reinterpret_cast<char*>(value.bytes.data()), value.bytes.size()));
    return ok;
}

/// The first entry of the pop-up list that begins with what was typed, by its number from 1; blank for none.
ErrorCode list_text_to_value(const Descriptor& descriptor, FieldRef value, std::span<char> text,
                             const std::string& typed, int flags) {
    if (typed.empty()) {
        store_integer(value, 0);
        return blanks(text);
    }
    const std::vector<std::string> entries = popup_list_entries(descriptor.list);
    // The first match wins. With the entries "Contanti" and "Conto", typing "cont" stores 1 and
    // typing "conto" stores 2. The full entry then replaces the typed text.
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        if (!starts_without_case(entries[entry], typed))
            continue;
        store_integer(value, static_cast<std::int64_t>(entry + 1));
        (void)fitted(entries[entry], text, flags);
        return ok;
    }
    // No entry matches: the field keeps its value and the descriptor's own code is the result.
    return descriptor.missing;
}

/// An amount typed in the currency shown: the other currency's amount is converted from it.
ErrorCode pair_text_to_value(const Descriptor& descriptor, FieldRef value, std::span<char> text, FieldFormat format) {
    if (value.bytes.size() < sizeof(AmountPair))
        return ER_PARAM;
    const bool second = shows_second_currency();
    // Parses straight into the half of the currency shown. If that fails, the other half is not
    // touched.
    TRY(FVParseText({amount_bytes(value.bytes, second), FieldType::Decimal}, text,
                    shown_amount_format(descriptor, format, second)));
    const CompanyRules rules = company_rules();
    const Amount shown = amount_at(amount_bytes(value.bytes, second));
    // The bit is looked for in the format of the currency shown. It selects the price conversion
    // rather than the amount conversion.
    const bool is_price =
        second ? (descriptor.second_format & second_price_bit) != 0 : (descriptor.first_format & first_price_bit) != 0;
    const Amount other = second ? (is_price ? convert_price_to_c1(rules, shown) : convert_amount_to_c1(rules, shown))
                                : (is_price ? convert_price_to_c2(rules, shown) : convert_amount_to_c2(rules, shown));
    // The converted amount goes into the opposite half, so both currencies are set by one entry.
    std::memcpy(amount_bytes(value.bytes, !second).data(), &other, sizeof other);
    return ok;
}

} // namespace

ErrorCode coded_text_to_value(FieldRef value, std::span<char> text, FieldFormat format, int offset, int flags) {
    const std::optional<Descriptor> descriptor = descriptor_at(loaded_pool(), offset);
    if (!descriptor)
        return ER_PARAM;
    // A copy, not a view: the converters overwrite `text` with blanks, a description or a list
    // entry while they still need what was typed.
    const std::string typed(trimmed(std::string_view(text.data(), text.size())));
    switch (descriptor->kind) {
        case DescriptorKind::Lookup: return lookup_text_to_value(*descriptor, value, text, typed, flags);
        case DescriptorKind::List: return list_text_to_value(*descriptor, value, text, typed, flags);
        case DescriptorKind::Pair: return pair_text_to_value(*descriptor, value, text, format);
    }
    return ER_PARAM;
}

bool shows_second_currency() { return shell_state().second_currency_shown; }
void set_shows_second_currency(bool shown) { shell_state().second_currency_shown = shown; }

void register_coded_fields() {
    // Only the alignment is taken from the format. The description flag is not set here, so fields
    // converted through these procedures show the code and not its description.
    const auto flags_of = [](FieldFormat format) {
        return format.has(FormatFlag::AnyAlignment) ? coded_flag::align_right : 0;
    };
    // The lambdas copy flags_of because they are kept and called after this function has returned.
    set_coded_field_procedures({
        .to_text = [flags_of](ConstFieldRef value, std::span<char> text, FieldFormat format) -> ErrorCode {
            return coded_value_to_text(value, text, format, format.pool_offset(), flags_of(format));
        },
        .parse = [flags_of](FieldRef value, std::span<char> text, FieldFormat format) -> ErrorCode {
            return coded_text_to_value(value, text, format, format.pool_offset(), flags_of(format));
        },
    });
}

// Uses the same layout cache as the lookups and needs no loaded pool. An archive without a layout
// gives an empty table.
FieldTable dictionary_record_fields(FourCharCode archive) {
    const std::optional<ArchiveLayout>& layout = archive_layout(archive);
    return layout ? FieldTable(layout->fields) : FieldTable{};
}
