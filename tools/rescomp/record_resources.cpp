#include "tools/rescomp/record_resources.h"

#include "tools/rescomp/coded_field_pool.h"
#include "tools/rescomp/dictionary.h"
#include "tools/rescomp/item_sets.h"
#include "tools/rescomp/text_lists.h"

#include <algorithm>

namespace rescomp {

namespace {

struct LayoutHeader {
    UInt16 field_count;
    UInt16 record_size;
    std::array<std::uint8_t, 8> reserved{};
};

/// `KS` and `DBCF` give `KSCF`.
FourCharCode archive_resource(const std::string& prefix, FourCharCode archive) {
    return code_from_text(prefix + code_to_text(archive).substr(2));
}

void add_layout(const recgen::Layout& layout, Dictionary& dictionary) {
    const std::vector<recgen::LayoutEntry> entries = layout.entries();
    ByteVector bytes;
    append(bytes, LayoutHeader{static_cast<std::uint16_t>(entries.size()), static_cast<std::uint16_t>(layout.size)});
    for (const recgen::LayoutEntry& entry : entries)
        append(bytes, entry.entry);
    dictionary.add("qrmc"_cc, layout.id, std::move(bytes), layout.where);
}

bool is_titled(const recgen::Value& value) { return !value.path.empty() && !value.title.empty(); }

void add_cards(const recgen::Layout& layout, Compilation& compilation) {
    for (const recgen::Value& value : layout.values()) {
        if (!is_titled(value))
            continue;
        ByteVector card;
        append(card, compilation.kind<CodedFieldPool>().format_of(*value.field));
        append_text(card, value.title);
        compilation.dictionary().add_card(value.path.to_text(), std::move(card), value.field->where);
    }
}

/// Those of its `import` lines; without any, every titled field but what the database stamps.
ColumnList columns_of(const recgen::Layout* layout) {
    if (!layout)
        return {};
    const std::vector<recgen::Value> values = layout->values();
    ColumnList columns;
    for (const source::Node& node : layout->import_lines) {
        source::LineReader line(node);
        line.accept("import");
        for (const FieldPath& path : read_columns(line)) {
            if (std::ranges::find(values, path, &recgen::Value::path) == values.end())
                line.fail(path.to_text() + " is not one value of this record");
            columns.push_back(path);
        }
    }
    if (layout->import_lines.empty())
        for (const recgen::Value& value : values)
            if (is_titled(value) && (!value.name.starts_with("head.") || value.name == "head.number"))
                columns.push_back(value.path);
    return columns;
}

/// The heads of kind k are lines of type 2k - 1 and their rows of type 2k; an archive without kinds counts as kind 1.
ItemSet import_set(const recgen::Record& record, const recgen::Declarations& records) {
    ItemSet set{.default_columns = columns_of(&record)};
    set.record_types = {set.default_columns};
    const auto put = [&set](std::size_t type, const recgen::Layout* layout) {
        if (layout) {
            set.record_types.resize(std::max(set.record_types.size(), type + 1));
            set.record_types[type] = columns_of(layout);
        }
    };
    put(1, &record);
    put(2, records.find_record(record.rows));
    for (const recgen::Layout& layout : records.layouts()) {
        if (layout.kind_of == record.code) {
            put(2 * layout.kind - 1, &layout);
            put(2 * layout.kind, records.find_kind(record.rows, layout.kind));
        }
    }
    return set;
}

void add_archive(const recgen::Record& record, Compilation& compilation) {
    TextLists& lists = compilation.kind<TextLists>();
    lists.append("VARS"_cc, record.code, record.title, record.where);
    for (const recgen::Key& key : record.keys)
        if (!key.title.empty())
            lists.put(archive_resource("KS", record.code), key.number, key.code, key.title, key.where);

    const FourCharCode set_id = archive_resource("IM", record.code);
    if (record.master != FourCharCode::None || compilation.kind<ItemSets>().has(set_id))
        return;
    if (const ItemSet set = import_set(record, compilation.records()); !set.default_columns.empty())
        compilation.dictionary().add(item_set_resource, set_id, build_item_set_block(set), record.where);
}

void add_choices(const recgen::Enum& enumeration, TextLists& lists) {
    for (const recgen::Enum::Member& member : enumeration.members)
        if (enumeration.list != FourCharCode::None && member.value > 0)
            lists.put(enumeration.list, static_cast<int>(member.value), FourCharCode::None, member.text,
                      enumeration.where);
}

} // namespace

void RecordResources::resolve(Compilation& compilation) {
    const recgen::Declarations& records = compilation.records();
    for (const recgen::Enum& enumeration : records.enums())
        add_choices(enumeration, compilation.kind<TextLists>());
    for (const recgen::Record& record : records.records()) {
        add_layout(record, compilation.dictionary());
        add_cards(record, compilation);
        add_archive(record, compilation);
    }
    for (const recgen::Layout& layout : records.layouts()) {
        add_layout(layout, compilation.dictionary());
        add_cards(layout, compilation);
    }
}

} // namespace rescomp
