/*
 * Finds fields in a flat table of entries, turns them into references to a record's bytes, clears
 * records and walks them element by element. A lookup runs from FVFieldRef through FVFieldRefPath
 * to FVFindFieldPath, which adds up the offset; only then is the result held against the record's
 * real size. Clearing and walking recurse into groups instead, and step over a group's members
 * once the group is done, so that these are not taken for fields of the outer level. Nothing is
 * kept between calls.
 */
#include "framework/runtime/fields/record_descriptor.h"

#include "framework/runtime/fields/elements.h"

#include <algorithm>
#include <limits>

namespace {

/// The entries that follow the header at `index`; none for a plain field.
FieldTable members_of(FieldTable fields, std::size_t index) {
    if (!is_group(fields[index].type))
        return {};
    const FieldTable rest = fields.subspan(index + 1);
    // A group may announce more members than the table has left; 5 announced with 3 entries
    // remaining give 3.
    return rest.first(std::min(group_number(fields[index].type), rest.size()));
}

/// Also tells in `offset` where the element lies, which a damaged table may put beyond the reach of an entry.
ErrorCode resolve_path(FieldTable fields, std::span<const FieldKey> steps, FormField& entry, std::size_t& offset) {
    if (steps.empty())
        return ER_NOT_FOUND;
    const int position = TRY_VALUE(FVFindField(fields, steps.front(), &entry));
    steps = steps.subspan(1);

    // Only an entry with two or more elements takes a step as an element number. For a count of 0
    // or 1 the next step already names a member.
    if (entry.count >= 2 && !steps.empty()) {
        const std::int32_t element = steps.front().element_number();
        if (element < 1 || element > entry.count)
            return ER_RANGE;
        // Member offsets are those of the first instance, so a group on the way to a member adds
        // its shift but not its own offset. Element 3 of a group of size 20 adds 40, and a member
        // at offset 6 ends up at 46.
        offset += std::size_t{entry.size} * (element - 1);
        steps = steps.subspan(1);
    }
    if (is_group(entry.type) && !steps.empty())
        TRY(resolve_path(members_of(fields, position - 1), steps, entry, offset));
    else
        offset += entry.offset;
    return position;
}

template <class Ref, class Descriptor>
ErrorCode refer_by_path(Ref& field, const Descriptor& descriptor, const FieldPath& path) {
    FormField entry;
    if (FVFindFieldPath(descriptor.fields, path, entry).failed())
        return ER_PARAM;
    const Ref found = entry.in(descriptor.record);
    // A field outside the record comes back without bytes, so its size differs from the entry's.
    // `field` is assigned only after this test and keeps its old value on failure.
    if (found.bytes.size() != entry.size)
        return ER_PARAM;
    field = found;
    return ok;
}

/// The instances that begin within `room` bytes, which bounds the work that a damaged table can cause.
std::size_t instances_within(const FormField& group, std::size_t room) {
    if (group.size == 0)
        return std::min<std::size_t>(group.count, 1);
    // Rounded up, so that an instance cut off by the end still counts: in 50 bytes, instances of
    // size 20 begin at 0, 20 and 40, and (50 + 19) / 20 gives 3.
    return std::min<std::size_t>(group.count, (room + group.size - 1) / group.size);
}

void clear_fields(FieldTable fields, ByteSpan record, int depth) {
    for (std::size_t index = 0; index < fields.size() && depth <= deepest_group; ++index) {
        const Elements elements(fields[index], record);
        if (!is_group(elements.type)) {
            clear_field({elements.bytes, elements.type});
            continue;
        }
        const FieldTable members = members_of(fields, index);
        clear_fields(members, record, depth + 1);
        // The first instance, nested groups included, has been cleared by now and serves as the
        // pattern. Copying before the recursion would spread its old values.
        for (std::size_t instance = 1; instance < elements.count; ++instance)
            std::ranges::copy(elements[0], elements[instance].begin());
        index += members.size();
    }
}

struct FieldWalk {
    const RecordDescriptor& descriptor;
    const std::function<ErrorCode(const FieldVisit&)>& visit;

    /// `base` is the record, less the instances that come before the one being walked.
    ErrorCode over(FieldTable fields, ByteSpan base, const FieldVisit* group, int depth) const {
        for (std::size_t index = 0; index < fields.size() && depth <= deepest_group; ++index) {
            const FormField& entry = fields[index];
            const FieldTable members = members_of(fields, index);
            const ErrorCode answer = is_group(entry.type) ? over_instances(entry, members, base, group, depth)
                                                          : over_elements(entry, base, group);
            if (answer != ok)
                return answer;
            index += members.size();
        }
        return ok;
    }

    ErrorCode over_elements(const FormField& entry, ByteSpan base, const FieldVisit* group) const {
        const Elements elements(entry, base);
        for (std::size_t i = 0; i < elements.count; ++i) {
            const ErrorCode answer =
                visit({descriptor, entry, static_cast<int>(i + 1), {elements[i], entry.type}, group});
            if (answer != ok)
                return answer;
        }
        return ok;
    }

    ErrorCode over_instances(const FormField& entry, FieldTable members, ByteSpan base, const FieldVisit* group,
                             int depth) const {
        // A nested group is held to one instance of the group around it; otherwise it could run on
        // into the next outer instance.
        const std::size_t room = group ? std::min<std::size_t>(group->entry.size, base.size()) : base.size();
        for (std::size_t i = 0; i < instances_within(entry, room); ++i) {
            // Moving the base lets members keep their first-instance offsets: with a size of 20, a
            // member at 14 is found at 34 for the second instance. The shift cannot pass the end
            // of `base`, because instances_within admits no instance that begins beyond `room`.
            const ByteSpan shifted = base.subspan(i * entry.size);
            const FieldVisit instance{descriptor, entry, static_cast<int>(i + 1), entry.in(shifted), group};
            // Members are visited with a pointer to `instance`, which lives for one turn of this
            // loop, so a visitor must not keep it.
            if (const ErrorCode answer = over(members, shifted, &instance, depth + 1); answer != ok)
                return answer;
        }
        return ok;
    }
};

} // namespace

FieldRef FormField::in(ByteSpan record) const { return {stretch_of(record, offset, size), type}; }

ConstFieldRef FormField::in(ByteView record) const { return {stretch_of(record, offset, size), type}; }

ErrorCode FVFindField(FieldTable fields, FieldKey key, FormField* entry) {
    // Position 0 wraps round to the largest std::size_t and so fails the range test below, as does
    // an unknown code, whose index equals the table's size.
    std::size_t index = std::size_t{key.value()} - 1;
    if (key.is_code())
        index = std::ranges::find_if(fields, [&](const FormField& field) { return field.id == key.code(); }) -
                fields.begin();
    if (index >= fields.size())
        return ER_NOT_FOUND;
    if (entry)
        *entry = fields[index];
    return static_cast<std::int32_t>(index + 1);
}

ErrorCode FVFindFieldPath(FieldTable fields, const FieldPath& path, FormField& entry) {
    FormField found;
    std::size_t offset = 0;
    const int position = TRY_VALUE(resolve_path(fields, path.steps(), found, offset));
    // The entry holds 16 bits. Element 3 of size 40000 at offset 2 lies at 80002, which the cast
    // would turn into 14466.
    if (offset > std::numeric_limits<std::uint16_t>::max())
        return ER_RANGE;
    found.offset = static_cast<std::uint16_t>(offset);
    entry = found;
    return position;
}

ErrorCode FVFindFieldPathEx(FieldTable fields, FieldKey key, FormField& entry, std::span<const FieldKey> further) {
    FieldPath path{key};
    for (const FieldKey step : further)
        if (!path.append(step))
            return ER_PARAM;
    return FVFindFieldPath(fields, path, entry);
}

ErrorCode FVFieldRef(FieldRef& field, RecordDescriptor descriptor, FieldKey key, std::int16_t slot) {
    return FVFieldRefPath(field, descriptor, {key}, slot);
}

ErrorCode FVFieldRef(ConstFieldRef& field, ConstRecordDescriptor descriptor, FieldKey key) {
    return FVFieldRefPath(field, descriptor, {key});
}

ErrorCode FVFieldRefPath(FieldRef& field, RecordDescriptor descriptor, const FieldPath& path, std::int16_t slot) {
    TRY(refer_by_path(field, descriptor, path));
    // Set last, since refer_by_path replaces the whole reference, slot included.
    field.slot = slot;
    return ok;
}

ErrorCode FVFieldRefPath(ConstFieldRef& field, ConstRecordDescriptor descriptor, const FieldPath& path) {
    return refer_by_path(field, descriptor, path);
}

void FVClearRecord(RecordDescriptor descriptor) { clear_fields(descriptor.fields, descriptor.record, 0); }

ErrorCode FVForEachField(RecordDescriptor descriptor, const std::function<ErrorCode(const FieldVisit&)>& visit) {
    return FieldWalk{descriptor, visit}.over(descriptor.fields, descriptor.record, nullptr, 0);
}
