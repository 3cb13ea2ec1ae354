/*
 * Packs descriptors of lookups, choice lists and pairs into one run of bytes and hands back the
 * offset of each, which `format_of` puts into a field's format. The three builders share one
 * start, the kind and then the result for a missing value, and all end in `add`, which alone
 * extends the pool. List codes are remembered on the way and checked only in `emit`, when the
 * declarations of all files have been read.
 */
#include "tools/rescomp/coded_field_pool.h"

#include "tools/rescomp/dictionary.h"
#include "tools/rescomp/text_lists.h"

namespace rescomp {

namespace {

enum class DescriptorKind : std::int16_t { Lookup = 1, List = 2, Pair = 3 };

/// The message for a code that is in none of the archives, or a text that is not in the list.
constexpr std::int16_t code_not_found = -2014;

ByteVector begin_descriptor(DescriptorKind kind, std::int16_t result_when_missing) {
    ByteVector descriptor;
    append(descriptor, Stored(kind));
    append(descriptor, Int16(result_when_missing));
    return descriptor;
}

} // namespace

// Entries are gathered apart because their count stands before them in the descriptor. An archive
// for which no shown field is found is left out, so three lookups of which one has none give a
// count of 2, in the order declared.
std::uint16_t CodedFieldPool::add_lookup(std::span<const recgen::Lookup> lookups, const source::Location& where) {
    ByteVector entries;
    std::int16_t count = 0;
    for (const recgen::Lookup& lookup : lookups) {
        if (const std::optional<int> shown = records_.shown_field_number(lookup, where)) {
            append(entries, Stored(lookup.archive));
            append(entries, Int32(lookup.key));
            append(entries, Int32(*shown));
            ++count;
        }
    }
    if (count == 0)
        return 0;
    ByteVector descriptor = begin_descriptor(DescriptorKind::Lookup, code_not_found);
    append(descriptor, Int16(count));
    descriptor.insert(descriptor.end(), entries.begin(), entries.end());
    return add(descriptor, where);
}

std::uint16_t CodedFieldPool::add_list(FourCharCode list, const source::Location& where) {
    if (!code_to_text(list).starts_with('l'))
        source::fail(where, "the code of a list of choices begins with l, unlike " + code_to_text(list));
    // Keeps the place of the first use only, so a list that turns out to be missing is reported
    // there, however many fields name it.
    lists_.try_emplace(list, where);
    ByteVector descriptor = begin_descriptor(DescriptorKind::List, code_not_found);
    append(descriptor, Stored(list));
    return add(descriptor, where);
}

std::uint16_t CodedFieldPool::add_pair(FieldFormat first, FieldFormat second, const source::Location& where) {
    // A pair has nothing to look up, so its result for a missing value is 0 instead of a message.
    ByteVector descriptor = begin_descriptor(DescriptorKind::Pair, 0);
    append(descriptor, Int16(static_cast<std::int16_t>(FVFormatHigh(first))));
    append(descriptor, Int16(static_cast<std::int16_t>(FVFormatHigh(second))));
    return add(descriptor, where);
}

// The first match wins: a field with lookups is coded by them even if it also has a list, and a
// list goes before a pair. A field with none of these keeps its format unchanged.
FieldFormat CodedFieldPool::format_of(const recgen::Field& field) {
    if (!field.lookups.empty())
        return field.format.with_pool_offset(add_lookup(field.lookups, field.where));
    if (field.list != FourCharCode::None)
        return field.format.with_pool_offset(add_list(field.list, field.where));
    if (recgen::is_pair(field.type))
        return field.format.with_pool_offset(
            add_pair(field.format, recgen::second_currency_format(field.type), field.where));
    return field.format;
}

// The pool starts with two reserved bytes, so the first descriptor gets offset 2; if it is 8 bytes
// long, the next new one gets 10. The size is checked after each insertion, so the cast to 16 bits
// never cuts off an offset.
std::uint16_t CodedFieldPool::add(const ByteVector& descriptor, const source::Location& where) {
    const auto [place, is_new] = offsets_.try_emplace(descriptor, static_cast<std::uint16_t>(pool_.size()));
    if (is_new)
        pool_.insert(pool_.end(), descriptor.begin(), descriptor.end());
    // An offset travels as a signed 16-bit number.
    if (pool_.size() > std::numeric_limits<std::int16_t>::max())
        source::fail(where, "the pool of coded fields is full");
    return place->second;
}

void CodedFieldPool::emit(Compilation& compilation) {
    for (const auto& [list, where] : lists_)
        if (!compilation.kind<TextLists>().texts(list))
            source::fail(where, "there is no list " + code_to_text(list));
    compilation.dictionary().add("pool"_cc, 0, pool_, {"the pool of coded fields"});
}

} // namespace rescomp
