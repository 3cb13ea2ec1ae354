#include "framework/runtime/fields/item_set.h"

#include <algorithm>

namespace {

/// Offsets count from the end of the header.
struct BlockHeader {
    std::array<std::uint8_t, 20> reserved{};
    UInt32 last_record_type;
    UInt32 record_type_table;
    UInt32 default_columns;
    SeparatorClasses classes{};
};

static_assert(sizeof(BlockHeader) == 288);

constexpr std::size_t record_type_table_reserve = 34;

struct RecordTypeEntry {
    UInt32 reserved;
    UInt32 columns;
};

/// A list ends with an entry of no steps.
struct ColumnEntry {
    UInt32 step_count;
    std::array<FieldKey, FieldPath::capacity> steps;
    UInt16 flags;
};

/// A column whose text the import passes over. Blocks written before the flag had 0 here.
constexpr std::uint16_t column_import_ignored = 0x1;

static_assert(sizeof(ColumnEntry) == 42);

/// Record types may share a list, so a small damaged block could otherwise ask for gigabytes.
constexpr std::size_t most_columns = 100'000;

void append(ByteVector& block, ByteView bytes) { block.insert(block.end(), bytes.begin(), bytes.end()); }

/// Returns where the list begins.
std::uint32_t append_columns(ByteVector& data, const ColumnList& columns, const ItemSet& set) {
    const auto start = static_cast<std::uint32_t>(data.size());
    for (const FieldPath& path : columns) {
        ColumnEntry entry{static_cast<std::uint32_t>(path.size())};
        std::ranges::copy(path.steps(), entry.steps.begin());
        entry.flags = set.is_import_ignored(path) ? column_import_ignored : 0;
        if (path.empty()) // It must not end the list: field 0 is a column that no record has.
            entry.step_count = 1;
        append(data, bytes_of(entry));
    }
    append(data, bytes_of(ColumnEntry{}));
    return start;
}

template <PlainBytes T>
ErrorCode read_at(ByteView data, std::size_t offset, T& value) {
    if (offset > data.size() || data.size() - offset < sizeof value)
        return ER_RANGE;
    std::ranges::copy(data.subspan(offset, sizeof value), writable_bytes_of(value).begin());
    return ok;
}

ErrorCode read_columns(ByteView data, std::size_t offset, ColumnList& columns, std::size_t& total,
                       std::vector<FieldPath>& ignored) {
    for (; ++total <= most_columns; offset += sizeof(ColumnEntry)) {
        ColumnEntry entry;
        TRY(read_at(data, offset, entry.step_count));
        if (entry.step_count == 0)
            return ok;
        if (entry.step_count > FieldPath::capacity)
            return ER_PARAM;
        TRY(read_at(data, offset, entry));
        FieldPath& path = columns.emplace_back();
        for (const FieldKey step : std::span(entry.steps).first(entry.step_count))
            path.append(step);
        if ((entry.flags & column_import_ignored) && std::ranges::find(ignored, path) == ignored.end())
            ignored.push_back(path);
    }
    return ER_RANGE;
}

ErrorCode read_lists(const BlockHeader& header, ByteView data, ItemSet& set) {
    std::size_t total = 0;
    TRY(read_columns(data, header.default_columns, set.default_columns, total, set.import_ignored));
    for (std::size_t type = 0; type <= header.last_record_type; ++type) {
        RecordTypeEntry entry;
        TRY(read_at(data, header.record_type_table + record_type_table_reserve + type * sizeof entry, entry));
        TRY(read_columns(data, entry.columns, set.record_types.emplace_back(), total, set.import_ignored));
    }
    return ok;
}

} // namespace

SeparatorClasses separator_classes(std::string_view field_ends, std::string_view record_ends,
                                   std::string_view ignored) {
    SeparatorClasses classes{};
    const auto mark = [&](std::string_view characters, SeparatorClass bit) {
        for (const std::uint8_t character : bytes_of(characters))
            classes[character] |= bit;
    };
    mark(field_ends, SeparatorClass::EndsField);
    mark(record_ends, SeparatorClass::EndsRecord);
    mark(ignored, SeparatorClass::Ignored);
    return classes;
}

ByteVector build_item_set_block(const ItemSet& set) {
    BlockHeader header;
    header.classes = set.classes;
    ByteVector data;
    header.default_columns = append_columns(data, set.default_columns, set);

    std::vector<RecordTypeEntry> table;
    for (const ColumnList& columns : set.record_types)
        table.push_back({0, append_columns(data, columns, set)});
    if (table.empty()) // The format always has a type 0.
        table.push_back({0, append_columns(data, {}, set)});

    header.last_record_type = static_cast<std::uint32_t>(table.size() - 1);
    header.record_type_table = static_cast<std::uint32_t>(data.size());
    data.resize(data.size() + record_type_table_reserve);
    for (const RecordTypeEntry& entry : table)
        append(data, bytes_of(entry));

    ByteVector block;
    append(block, bytes_of(header));
    append(block, data);
    return block;
}

ErrorCode parse_item_set_block(ByteView block, ItemSet& set) {
    BlockHeader header;
    TRY(read_at(block, 0, header));
    ItemSet parsed{header.classes};
    if (block.size() > sizeof header)
        TRY(read_lists(header, block.subspan(sizeof header), parsed));
    set = std::move(parsed);
    return ok;
}

bool ItemSet::is_import_ignored(const FieldPath& path) const {
    return std::ranges::find(import_ignored, path) != import_ignored.end();
}
