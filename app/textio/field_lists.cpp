#include "app/textio/field_lists.h"

#include "app/archives/column_chooser.h"
#include "app/shell/dictionary.h"
#include "records/core/tbpu.h"
#include "records/record_head.h"
#include "records/schema.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr FourCharCode prices = "DBLP"_cc;
constexpr FourCharCode change_file = "FIGE"_cc;

/// What the database writes in the head of every record, whatever a file says.
constexpr std::array head_stamps = {"DTCR"_cc, "ORCR"_cc, "USFL"_cc, "WHOC"_cc, "DTUM"_cc, "ORUM"_cc, "WHOM"_cc};

/// Fields that no file may carry out or bring in.
struct Secret {
    FourCharCode archive;
    FourCharCode field;
};
constexpr Secret secrets[] = {{TBPURecord::archive_code, "PUKW"_cc}};

/// Whether key 1 is the record's internal number: then the number names the record, and a file may carry it.
bool is_keyed_by_number(FourCharCode archive) {
    const ArchiveSchema* schema = program_schema().find(archive);
    const ArchiveKey* key = schema ? schema->find_key(1) : nullptr;
    if (!key || !key->build || schema->head != HeadKind::Record || key->segments.size() != 1 ||
        key->size != sizeof(RecordHead::number))
        return false;
    // The key follows the number, and nothing else of a cleared record.
    ByteVector record = schema->cleared_record();
    ByteVector first(key->size), second(key->size);
    key->build(record, 0, first);
    const std::int32_t number = 0x01020304;
    std::memcpy(record.data() + offsetof(RecordHead, number), &number, sizeof number);
    key->build(record, 0, second);
    return first != second && std::memcmp(second.data(), &number, sizeof number) == 0;
}

/// The internal number is the first field of the record's head.
bool is_head_number(const FormField& entry) {
    return entry.offset.get() == offsetof(RecordHead, number) && entry.size.get() == sizeof(RecordHead::number);
}

bool is_offered(FourCharCode archive, const FormField& entry, bool keyed_by_number, bool has_head) {
    const FourCharCode code = entry.id.get();
    if (std::ranges::find(head_stamps, code) != head_stamps.end())
        return false;
    if (has_head && is_head_number(entry) && !keyed_by_number)
        return false;
    return std::ranges::none_of(secrets, [&](const Secret& s) { return s.archive == archive && s.field == code; });
}

/// What the walk over an archive's layout gathers: the fields that a file may carry.
struct FieldWalk {
    FourCharCode archive;
    bool keyed_by_number;
    bool has_head;
    std::vector<FieldListEntry>& entries;
};

/// The walk's visitor: 1 for a field added to the list, 0 for one that no file carries.
int add_dictionary_field_entry(FieldWalk& walk, const FormField& entry, const DictionaryPath& path,
                               std::string_view title) {
    if (!is_offered(walk.archive, entry, walk.keyed_by_number, walk.has_head))
        return 0;
    FieldListEntry& added = walk.entries.emplace_back();
    added.set_title(title);
    added.path = path;
    return 1;
}

} // namespace

std::vector<FieldListEntry> archive_field_list(FourCharCode archive) {
    const FourCharCode described = archive == change_file ? prices : archive;
    const std::optional<ArchiveLayout> layout = load_archive_layout(described);
    if (!layout)
        return {};
    const ArchiveSchema* schema = program_schema().find(described);
    const bool has_head = schema && schema->head == HeadKind::Record;
    const bool keyed_by_number = is_keyed_by_number(described);
    std::vector<FieldListEntry> entries;
    FieldWalk walk{.archive = described, .keyed_by_number = keyed_by_number, .has_head = has_head, .entries = entries};
    (void)walk_dictionary_fields(
        layout->layout(), [&](const FormField& entry, const DictionaryPath& path, FieldFormat, std::string_view title) {
            return add_dictionary_field_entry(walk, entry, path, title);
        });
    return entries;
}

ItemSet build_import_field_map(std::span<const FieldListEntry> entries, int count) {
    ItemSet map{.classes = separator_classes("\t", "\r\v")};
    const std::size_t taken = count < 0 ? entries.size() : std::min(entries.size(), static_cast<std::size_t>(count));
    for (const FieldListEntry& entry : entries.first(taken))
        map.default_columns.push_back(entry.path.field_path());
    return map;
}
