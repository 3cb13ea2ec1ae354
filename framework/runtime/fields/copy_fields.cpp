// FVCopyMatchingFields runs once for each printed row, so the codes of two layouts are matched once and the plan kept.
#include "framework/runtime/fields/elements.h"
#include "framework/runtime/fields/field_value.h"

#include <cstring>
#include <list>

namespace {

// One value in a record, by its distance in bytes from the record's start, so that a step fits any
// record of the same layout.
struct Place {
    std::uint32_t offset;
    std::uint32_t size;
    FieldType type;
};

struct CopyStep {
    enum class Method : std::uint8_t {
        Bytes,
        Text, ///< As Bytes, unless there are leading blanks to remove.
        Convert,
    };

    Method method;
    Place from;
    Place to;
};

// Equal type and size allow a plain copy. A 2-byte integer going to a 4-byte one is converted, and
// so is a type that can_convert refuses, which leaves the decision to FVConvertValue.
CopyStep::Method method_for(const Place& from, const Place& to) {
    if (from.type != to.type || from.size != to.size || !can_convert(from.type, to.type))
        return CopyStep::Method::Convert;
    return from.type == FieldType::Text ? CopyStep::Method::Text : CopyStep::Method::Bytes;
}

bool same_entries(FieldTable a, FieldTable b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

// The steps for one pair of layouts, with copies of both field tables and the record sizes to
// recognise the pair by.
class CopyPlan {
public:
    CopyPlan(ConstRecordDescriptor source, ConstRecordDescriptor destination)
        : source_fields_(source.fields.begin(), source.fields.end()),
          destination_fields_(destination.fields.begin(), destination.fields.end()), source_size_(source.record.size()),
          destination_size_(destination.record.size()) {
        // Each source field goes to the first destination entry with its code. If two source
        // fields share a code, both write there and the later one stays.
        for (const FormField& from : source.fields) {
            if (const auto match = std::ranges::find(destination.fields, from.id.get(), id_of);
                match != destination.fields.end())
                add_steps(from, Elements(from, source.record).count, *match,
                          Elements(*match, destination.record).count);
        }
    }

    /// Compares the entries themselves: another layout may have come to lie where a freed one did.
    bool serves(ConstRecordDescriptor source, ConstRecordDescriptor destination) const {
        // The sizes must agree too, because the steps were cut to fit them and run() tests no
        // bounds.
        return source.record.size() == source_size_ && destination.record.size() == destination_size_ &&
               same_entries(source.fields, source_fields_) && same_entries(destination.fields, destination_fields_);
    }

    void run(const std::uint8_t* source, std::uint8_t* destination) const {
        for (const auto& [method, from, to] : steps_) {
            const std::uint8_t* value = source + from.offset;
            // Reading the first byte is possible because a field of size 0 has no elements and so
            // gets no step.
            if (method == CopyStep::Method::Bytes || (method == CopyStep::Method::Text && *value != ' '))
                std::memmove(destination + to.offset, value, to.size);
            else // What is refused is passed over.
                (void)FVConvertValue({{value, from.size}, from.type}, {{destination + to.offset, to.size}, to.type});
        }
    }

private:
    static FourCharCode id_of(const FormField& field) { return field.id; }

    /// The counts are of the elements that lie inside the records.
    void add_steps(const FormField& from, std::size_t from_count, const FormField& to, std::size_t to_count) {
        if (from_count == 0 || to_count == 0)
            return;
        // The same numbers under another division, as an amount pair and an array of two amounts are.
        const auto total = static_cast<std::uint32_t>(from.size * from_count);
        // One entry of 16 bytes against two of 8 gives 16 == 8 * 2 and a single copy of 16 bytes.
        // The loop below would copy one element at most and leave out the second number.
        if (from.count != to.count && is_numeric(from.type) && is_numeric(to.type) && total == to.size * to_count) {
            steps_.push_back({CopyStep::Method::Bytes, {from.offset, total, from.type}, {to.offset, total, to.type}});
            return;
        }
        // With 12 elements against 10, ten are copied. Destination elements beyond the shorter
        // count keep what they held.
        for (std::uint32_t i = 0; i < std::min(from_count, to_count); ++i) {
            const Place source{from.offset + i * from.size, from.size, from.type};
            const Place destination{to.offset + i * to.size, to.size, to.type};
            steps_.push_back({method_for(source, destination), source, destination});
        }
    }

    std::vector<FormField> source_fields_;
    std::vector<FormField> destination_fields_;
    std::size_t source_size_;
    std::size_t destination_size_;
    std::vector<CopyStep> steps_;
};

const CopyPlan& plan_for(ConstRecordDescriptor source, ConstRecordDescriptor destination) {
    constexpr std::size_t plans_kept = 32;
    // One list for each thread, so no lock is needed. The most recently used plan is in front,
    // where the next row finds it at the first comparison.
    thread_local std::list<CopyPlan> recent;

    const auto known =
        std::ranges::find_if(recent, [&](const CopyPlan& plan) { return plan.serves(source, destination); });
    if (known != recent.end())
        recent.splice(recent.begin(), recent, known);
    else
        recent.emplace_front(source, destination);
    // The 33rd plan pushes out the one unused for longest. The plan returned is in front and
    // stays, but later calls on this thread may remove it, so use the reference at once.
    if (recent.size() > plans_kept)
        recent.pop_back();
    return recent.front();
}

} // namespace

void FVCopyMatchingFields(ConstRecordDescriptor source, RecordDescriptor destination) {
    if (!source.fields.empty() && !destination.fields.empty())
        plan_for(source, destination).run(source.record.data(), destination.record.data());
}
