/*
 * Describes the program's archives and finds out how a stored database differs from them. The
 * constructor builds layouts and field sets from the definition; compare then reads the stored
 * facts, gives each archive its number and lists what has to be added, converted or re-indexed.
 * record_change writes the new state back in the same format. Numbers are known only after
 * compare, and the key facts are named by them, so it has to come before anything that uses them.
 */
#include "database/core/catalogue.h"

#include "framework/runtime/windows_1252.h"

#include <algorithm>

namespace db {
namespace {

/// Followed by the runs of the company part, then by those of the warehouse part.
struct StoredLayout {
    UInt16 archive_number;
    UInt16 version;
    UInt16 size;
    UInt16 company_runs;
};

ByteVector layout_to_bytes(const Archive& archive) {
    const Layout& layout = archive.layout;
    ByteVector bytes =
        copy_of(bytes_of(StoredLayout{archive.number, layout.version, layout.size, layout.company_part.runs().size()}));
    // The company part must come first: layout_from_bytes assigns runs to the parts by their
    // position alone. With company_runs at 2, runs 0 and 1 are the company's and the rest the
    // warehouse's.
    for (const FieldSet* part : {&layout.company_part, &layout.warehouse_part})
        for (const FieldSet::Run& run : part->runs())
            std::ranges::copy(bytes_of(run), std::back_inserter(bytes));
    return bytes;
}

/// Returns the archive's number.
ErrorCode layout_from_bytes(ByteView bytes, Layout& layout) {
    if (bytes.size() < sizeof(StoredLayout))
        return ER_DATA_DAMAGED;
    const auto stored = record_in<StoredLayout>(bytes);
    layout = {.version = stored.version, .size = stored.size};
    bytes = bytes.subspan(sizeof stored);
    for (std::size_t i = 0; i < bytes.size() / sizeof(FieldSet::Run); ++i) {
        const auto run = record_in<FieldSet::Run>(bytes.subspan(i * sizeof(FieldSet::Run)));
        // A run that reaches past the record would make later copies read or write outside it, so
        // the whole layout is refused.
        if (run.offset + run.size > stored.size)
            return ER_DATA_DAMAGED;
        (i < stored.company_runs ? layout.company_part : layout.warehouse_part).add(run.offset, run.size);
    }
    return stored.archive_number <= last_archive_number ? stored.archive_number.get() : ER_DATA_DAMAGED;
}

std::string key_fact(const Archive& archive, int key_number) {
    return fact_name(Fact::KeyDefinition,
                     {static_cast<std::uint32_t>(archive.number), static_cast<std::uint32_t>(key_number)});
}

// Needs the archive's number and change.old_layout to be set already. A key whose definition has
// changed ends up in both lists, to be dropped and built anew.
void compare_keys(const Storage::Facts& definitions, ArchiveChange& change) {
    const Archive& archive = *change.archive;
    const auto is_current = [&](const ArchiveKey* key) {
        const auto stored = key ? definitions.find(key_fact(archive, key->number)) : definitions.end();
        // With a changed layout no key counts as current, so all stored ones are dropped and all
        // of the schema's are built.
        return !change.old_layout && stored != definitions.end() && text_of(stored->second) == key->definition;
    };
    for (const auto& [name, definition] : definitions) {
        const int key_number = static_cast<int>(fact_number(name, 1));
        // The facts hold the keys of every archive. Rebuilding the name from this archive's number
        // and comparing it passes over the others.
        if (name == key_fact(archive, key_number) && !is_current(archive.schema.find_key(key_number)))
            change.keys_to_drop.push_back(key_number);
    }
    for (const ArchiveKey& key : archive.schema.keys)
        if (!is_current(&key))
            change.keys_to_build.push_back(&key);
}

ErrorCode newer_database(std::string_view what) {
    return failure(ER_NEWER_DATABASE, to_utf8(what) + ": è di una versione più recente del programma");
}

} // namespace

ErrorCode check_format(ByteView format) {
    if (format.size() != sizeof(Int32))
        return failure(ER_DATA_DAMAGED, "manca il numero del formato");
    return record_in<Int32>(format) == storage_format ? ok : newer_database("il formato");
}

// Joins a field to the last run when it follows it directly: fields at 0 and 4 of sizes 4 and 2
// make one run of 6 bytes, and one at 10 starts a second. Only the last run is looked at, so
// fields added out of order stay apart.
void FieldSet::add(std::size_t offset, std::size_t size) {
    if (!runs_.empty() && runs_.back().offset + runs_.back().size == static_cast<int>(offset))
        runs_.back().size += size;
    else
        runs_.push_back({offset, size});
}

std::size_t FieldSet::packed_size() const {
    std::size_t size = 0;
    for (const Run& run : runs_)
        size += run.size;
    return size;
}

void FieldSet::copy(ByteView from_record, ByteSpan to_record) const {
    for (const Run& run : runs_)
        std::ranges::copy(from_record.subspan(run.offset, run.size), to_record.subspan(run.offset, run.size).begin());
}

// Puts the runs one after the other without gaps, in run order. unpack relies on that order, so
// the same set must be used for both.
ByteVector FieldSet::pack(ByteView record) const {
    ByteVector packed(packed_size());
    auto end = packed.begin();
    for (const Run& run : runs_)
        end = std::ranges::copy(record.subspan(run.offset, run.size), end).out;
    return packed;
}

// Bytes of the record outside the runs are left alone. The packed bytes must be at least
// packed_size() long.
void FieldSet::unpack(ByteView packed, ByteSpan record) const {
    for (const Run& run : runs_) {
        std::ranges::copy(packed.first(run.size), record.subspan(run.offset, run.size).begin());
        packed = packed.subspan(run.size);
    }
}

// With 3 companies, an archive of scope Company gives 1, 2 and 3, one of scope Common only the
// shared owner, and one of any other scope the shared owner and then all three.
std::vector<int> Archive::owners(int company_count) const {
    std::vector<int> owners;
    if (schema.scope != ArchiveScope::Company)
        owners.push_back(shared_owner);
    for (int company = 1; schema.scope != ArchiveScope::Common && company <= company_count; ++company)
        owners.push_back(company);
    return owners;
}

Catalogue::Catalogue(const Definition& definition) {
    for (const ArchiveSchema* schema : definition.schema.archives()) {
        Archive archive{.schema = *schema,
                        .rules = definition.rules.of(schema->code),
                        .layout = {.version = schema->version, .size = schema->size},
                        .cleared = schema->cleared_record()};
        for (const ArchiveField& field : schema->fields) {
            if (field.owner == FieldOwner::Company)
                archive.layout.company_part.add(field.offset, field.size);
            if (field.owner == FieldOwner::Warehouse)
                archive.layout.warehouse_part.add(field.offset, field.size);
            if (field.posted)
                archive.posted.add(field.offset, field.size);
        }
        archives_.push_back(std::move(archive));
    }
    // Pointers into archives_ are taken only now that it is full: a push_back could move the
    // elements and leave them dangling.
    for (const Archive& archive : archives_)
        by_code_[archive.code()] = &archive;
    // A pass of its own, since rows and master may name an archive that comes later in the
    // definition.
    for (Archive& archive : archives_) {
        archive.rows = find(archive.schema.rows);
        archive.master = find(archive.schema.master);
    }
}

ErrorCode Catalogue::compare(Storage& storage, std::vector<ArchiveChange>& changes) {
    const Storage::Snapshot snapshot(storage);
    ByteVector format;
    TRY(storage.read_fact(fact_name(Fact::Format), format));
    TRY(check_format(format));
    Storage::Facts layouts;
    Storage::Facts key_definitions;
    TRY(storage.list_facts(fact_name(Fact::Layout), layouts));
    TRY(storage.list_facts(fact_name(Fact::KeyDefinition), key_definitions));
    // A stored archive that this program does not know can only be refused; going on would leave
    // its data unattended.
    for (const auto& [name, layout] : layouts)
        if (const FourCharCode code{fact_number(name, 0)}; !find(code))
            return newer_database(code_to_text(code));

    // No archive is ever dropped, so the numbers in use are 1 to the count.
    int last_number = static_cast<int>(layouts.size());
    for (Archive& archive : archives_) {
        const auto stored = layouts.find(fact_name(Fact::Layout, {code_value(archive.code())}));
        ArchiveChange change{.archive = &archive, .is_new = stored == layouts.end()};
        // Starts as the program's own layout, so a new archive compares equal below and gets no
        // old_layout.
        Layout layout = archive.layout;
        // With 5 stored layouts, the first two new archives get 6 and 7, in the order of the
        // definition.
        archive.number = change.is_new ? ++last_number : TRY_VALUE(layout_from_bytes(stored->second, layout));
        assert(archive.number <= last_archive_number);
        if (layout.version > archive.layout.version)
            return newer_database(code_to_text(archive.code()));
        if (layout != archive.layout)
            change.old_layout = layout;
        compare_keys(key_definitions, change);
        if (change.is_new || change.old_layout || !change.keys_to_drop.empty() || !change.keys_to_build.empty())
            changes.push_back(std::move(change));
    }
    return ok;
}

ErrorCode Catalogue::record_change(Storage& storage, const ArchiveChange& change) {
    const Archive& archive = *change.archive;
    // Dropped keys are cleared before the built ones are recorded. The other way round, a key in
    // both lists would lose its new definition.
    for (const int key_number : change.keys_to_drop)
        TRY(storage.set_fact(key_fact(archive, key_number), {}));
    for (const ArchiveKey* key : change.keys_to_build)
        TRY(storage.set_fact(key_fact(archive, key->number), bytes_of(key->definition)));
    return storage.set_fact(fact_name(Fact::Layout, {code_value(archive.code())}), layout_to_bytes(archive));
}

const Archive* Catalogue::find(FourCharCode code) const {
    const auto found = by_code_.find(code);
    return found == by_code_.end() ? nullptr : found->second;
}

const Archive* Catalogue::find_by_number(int number) const {
    const auto found = std::ranges::find(archives_, number, &Archive::number);
    return found == archives_.end() ? nullptr : &*found;
}

} // namespace db
