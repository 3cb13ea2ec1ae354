/*
 * Looks fields up in layouts with 32-bit sizes and turns what it finds into stretches of a
 * record's bytes. A search follows a path of keys: each step picks an entry, an array uses up the
 * next step as its element number, and a group hands the rest of the path to its own layout. The
 * full walk goes through the same tree without a path and hands out a reference per element. Both
 * count a member's offset from the start of the record, not of its group, so they add the distance
 * between instances alone.
 */
#include "framework/runtime/fields/wide_descriptor.h"

#include "framework/runtime/fields/elements.h"
#include "framework/runtime/fields/field_value.h"

#include <limits>

namespace {

// A binary search, so `sorted` must list the places in ascending order of code. The position
// returned counts in that order: with the codes C, A, B, `sorted` is 1, 2, 0, and a search for C
// gives position 3 and copies fields[0].
ErrorCode find_sorted(const WideLayout& layout, FourCharCode code, WideField& entry) {
    const auto code_at = [&](std::uint32_t place) {
        return place < layout.fields.size() ? layout.fields[place].id.get() : FourCharCode::None;
    };
    const auto found = std::ranges::lower_bound(layout.sorted, code, {}, code_at);
    if (found == layout.sorted.end() || code_at(*found) != code)
        return ER_NOT_FOUND;
    entry = layout.fields[*found];
    return static_cast<std::int32_t>(found - layout.sorted.begin() + 1);
}

// A number is compared with the position, from 1. A code in an unsorted layout is searched from
// the front, so the first of two equal codes wins.
ErrorCode find_entry(const WideLayout& layout, FieldKey key, WideField& entry) {
    if (key.is_code() && !layout.sorted.empty())
        return find_sorted(layout, key.code(), entry);
    for (int position = 1; const WideField& field : layout.fields) {
        if (key == (key.is_code() ? FieldKey(field.id) : FieldKey(position))) {
            entry = field;
            return position;
        }
        ++position;
    }
    return ER_NOT_FOUND;
}

// Returns the position of the path's first field in the outermost layout, however deep the walk
// ends. `entry` is overwritten at each level, even when a later step fails. `shift` holds the
// bytes skipped by element numbers so far: element 3 of a group of size 20 adds 40, and a member
// at offset 14 ends up at 54.
ErrorCode resolve_path(const WideLayout& layout, std::span<const FieldKey> steps, std::uint64_t shift,
                       WideField& entry) {
    if (steps.empty())
        return ER_NOT_FOUND;
    const int position = TRY_VALUE(find_entry(layout, steps.front(), entry));
    steps = steps.subspan(1);

    if (entry.count >= 2) {
        if (steps.empty())
            return ER_PARAM;
        const std::int64_t element = steps.front().element_number();
        if (element < 1 || element > entry.count)
            return ER_RANGE;
        // Worked out in 64 bits, because a size times an element number can exceed 32 bits; the
        // check below then makes the narrowing cast lossless.
        shift += std::uint64_t{entry.size} * (element - 1);
        steps = steps.subspan(1);
    }
    if (shift + entry.offset > std::numeric_limits<std::uint32_t>::max())
        return ER_RANGE;
    // A field that is no group ends the walk, whatever steps remain. A path that stops at a group
    // gives the group's own entry.
    if (!is_group(entry.type) || steps.empty()) {
        entry.offset += static_cast<std::uint32_t>(shift);
        return position;
    }
    const WideLayout* members = FVSubDescriptor(layout, entry);
    if (!members)
        return ER_NOT_FOUND;
    TRY(resolve_path(*members, steps, shift, entry));
    return position;
}

// For each instance of a group the base moves on by one group size, which puts the members'
// offsets into that instance. The depth limit ends the recursion even if a layout contains itself.
void visit_elements(const WideLayout& layout, ByteSpan base, const std::function<void(FieldRef)>& visit, int depth) {
    for (const WideField& entry : layout.fields) {
        const Elements elements(entry, base);
        const WideLayout* members = FVSubDescriptor(layout, entry);
        for (std::size_t i = 0; i < elements.count; ++i) {
            if (!is_group(entry.type))
                visit({elements[i], entry.type});
            else if (members && depth < deepest_group)
                visit_elements(*members, base.subspan(i * entry.size), visit, depth + 1);
        }
    }
}

} // namespace

const WideLayout* FVSubDescriptor(const WideLayout& layout, const WideField& group) {
    const std::size_t place = group_number(group.type);
    return is_group(group.type) && place < layout.groups.size() ? layout.groups[place] : nullptr;
}

// Searches into a local entry, so that the caller's stays as it was after a failure.
ErrorCode FVFindFieldWide(const WideLayout& layout, const FieldPath& path, WideField& entry) {
    WideField found;
    const int position = TRY_VALUE(resolve_path(layout, path.steps(), 0, found));
    entry = found;
    return position;
}

// Each failure of the search becomes ER_PARAM here, and `field` is set only on success.
ErrorCode FVFieldRefWide(FieldRef& field, WideDescriptor descriptor, const FieldPath& path, std::int16_t slot) {
    WideField entry;
    if (FVFindFieldWide(descriptor.layout, path, entry).failed())
        return ER_PARAM;
    // A stretch shorter than the entry means that the field reaches past the record's end.
    const ByteSpan bytes = stretch_of(descriptor.record, entry.offset, entry.size);
    if (bytes.size() != entry.size)
        return ER_PARAM;
    field = {bytes, entry.type, slot};
    return ok;
}

void FVClearRecordWide(WideDescriptor descriptor) { for_each_wide_element(descriptor, clear_field); }

ErrorCode FVConvertFieldWide(const WideField& source, ByteView source_record, const WideField& destination,
                             ByteSpan destination_record) {
    return convert_entry(source, source_record, destination, destination_record);
}

// Matches the outermost entries by code, and passes over those without one. With 5 elements on one
// side and 3 on the other, the first 3 are converted and the rest keep their values.
void FVCopyMatchingFieldsWide(WideDescriptor source, WideDescriptor destination) {
    for (const WideField& entry : source.layout.fields) {
        WideField match;
        if (!FieldKey(entry.id).is_code() || find_entry(destination.layout, entry.id, match).failed())
            continue;
        const Elements from(entry, source.record);
        const Elements to(match, destination.record);
        for (std::size_t i = 0; i < std::min(from.count, to.count); ++i)
            (void)FVConvertValue({from[i], from.type}, {to[i], to.type}); // What is refused is passed over.
    }
}

// Narrows the record to the layout's size first, so bytes beyond it are left alone.
ErrorCode FVSetRecordBytes(ByteView bytes, WideDescriptor descriptor) {
    if (descriptor.record.size() < descriptor.layout.record_size)
        return ER_PARAM;
    return FVSetFieldBytes(bytes, {descriptor.record.first(descriptor.layout.record_size)});
}

void FVFieldsToTextWide(ByteView values, std::span<const WideField> fields, std::span<char> text,
                        std::span<const FieldFormat> formats) {
    fields_to_text(values, fields, text, formats);
}

void for_each_wide_element(WideDescriptor descriptor, const std::function<void(FieldRef)>& visit) {
    visit_elements(descriptor.layout, descriptor.record, visit, 0);
}
