/*
 * Turns the declared records, layouts and enumerations into dictionary resources and list items.
 * All the work happens in `resolve`: it takes the enumerations, then the records, then the plain
 * layouts, and derives the import templates last. Layout blocks, cards and templates go straight
 * into the dictionary, while titles and choices are handed to `TextLists`, which writes them in
 * its own `emit`. The additions to the lists therefore have to be made before that `emit` runs.
 */
#include "tools/rescomp/record_resources.h"

#include "tools/rescomp/coded_field_pool.h"
#include "tools/rescomp/dictionary.h"
#include "tools/rescomp/import_templates.h"
#include "tools/rescomp/item_sets.h"
#include "tools/rescomp/text_lists.h"

#include <algorithm>

namespace rescomp {

// `substr(2)` drops the first two characters, so a prefix of two letters gives a code of four
// again.
FourCharCode archive_resource(const std::string& prefix, FourCharCode archive) {
    return code_from_text(prefix + code_to_text(archive).substr(2));
}

namespace {

struct LayoutHeader {
    UInt16 field_count;
    UInt16 record_size;
    std::array<std::uint8_t, 8> reserved{};
};

// The block is one header and then the entries in the order of `entries()`; `field_count` is the
// number of entries that follow.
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

// The record's title has no fixed place in `VARS`, but an index title must stand at the number of
// its key.
void add_archive(const recgen::Record& record, Compilation& compilation) {
    TextLists& lists = compilation.kind<TextLists>();
    lists.append("VARS"_cc, record.code, record.title, record.where);
    for (const recgen::Key& key : record.keys)
        if (!key.title.empty())
            lists.put(archive_resource("KS", record.code), key.number, key.code, key.title, key.where);
}

// A number that `ItemSets` already has is skipped, so an existing set takes precedence over the
// derived template.
void add_templates(Compilation& compilation) {
    for (const ImportTemplate& made : import_templates(compilation.records()))
        if (!compilation.kind<ItemSets>().has(made.id))
            compilation.dictionary().add(item_set_resource, made.id, build_item_set_block(made.item_set()),
                                         made.record->where);
}

// List positions start at 1, so members with a value of zero or less get no text. Values 1 and 3
// fill items 1 and 3 and leave item 2 to others.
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
    add_templates(compilation);
}

} // namespace rescomp
