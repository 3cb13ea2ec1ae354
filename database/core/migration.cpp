/*
 * Compares the stored catalogue with the program's archives and carries out the differences. The
 * conversion steps are looked up first, so that a missing one is reported before other clients are
 * shut out or a copy is made. Then a single write goes through each changed store: it drops old
 * keys, converts the records, builds new keys and notes the change in the catalogue. New archives
 * get their seeds at the end. An empty database only has its format and its archives recorded.
 */
#include "database/core/migration.h"

#include "database/core/seeds.h"

namespace db {
namespace {

using Steps = std::vector<const MigrationStep*>;

ErrorCode missing_step(const Archive& archive) {
    return failure(ER_NO_MIGRATION_STEP, code_to_text(archive.code()) + ": i record non possono essere convertiti");
}

// Collects one step for each version in between: from layout 3 to 5, the step from 3 and then the
// step from 4. A gap is an error, and so is a changed layout whose version is not below the
// program's, since no step would then convert it.
ErrorCode find_steps(const Definition& definition, const ArchiveChange& change, Steps& steps) {
    const Archive& archive = *change.archive;
    for (int version = change.old_layout->version; version < archive.layout.version; ++version) {
        const auto step = std::ranges::find_if(definition.migration_steps, [&](const MigrationStep& candidate) {
            return candidate.archive == archive.code() && candidate.from_version == version;
        });
        if (step == definition.migration_steps.end())
            return missing_step(archive);
        // Points into the definition, which must outlive the migration.
        steps.push_back(&*step);
    }
    return steps.empty() ? missing_step(archive) : ok;
}

// check_steps() has to come before run(): a record is converted with the steps it stored, and an
// archive without any would fail the size check or pass unconverted.
class Migration {
public:
    Migration(Session& session, const std::vector<ArchiveChange>& changes) : session_(session), changes_(changes) {}

    /// Before anything is touched.
    ErrorCode check_steps() {
        for (const ArchiveChange& change : changes_)
            if (change.old_layout)
                TRY(find_steps(session_.definition, change, steps_[change.archive]));
        return ok;
    }

    ErrorCode run() {
        // Set before the first call of stores_of(), which needs it to list the owners.
        company_count_ = TRY_VALUE(session_.count_companies());
        int total = 0;
        for (const ArchiveChange& change : changes_)
            for (const Store& store : stores_of(change))
                total += TRY_VALUE(store.count());
        session_.notify(ClientNotice::OpenProgress, migration_progress, total);
        // The result is kept instead of returned at once, so that the progress is closed after a
        // failure as well.
        const ErrorCode result = session_.write([&] { return apply(); });
        session_.notify(ClientNotice::CloseProgress, migration_progress);
        return result;
    }

private:
    std::vector<Store> stores_of(const ArchiveChange& change) const {
        std::vector<Store> stores;
        for (const int owner : change.archive->owners(company_count_))
            stores.emplace_back(session_.storage, *change.archive, owner, owner);
        return stores;
    }

    ErrorCode apply() {
        std::vector<const Archive*> new_archives;
        for (const ArchiveChange& change : changes_) {
            for (const Store& store : stores_of(change))
                TRY(migrate(change, store));
            TRY(Catalogue::record_change(session_.storage, change));
            if (change.is_new)
                new_archives.push_back(change.archive);
        }
        // Waits until every change is made and recorded. With no companies yet, nothing is
        // planted.
        for (int company = 1; company <= company_count_; ++company)
            TRY(plant_seeds(session_, new_archives, company));
        return ok;
    }

    ErrorCode migrate(const ArchiveChange& change, const Store& store) {
        Storage& storage = session_.storage;
        // Dropping comes before building: if a number stood in both lists, the reverse order would
        // erase the entries just made.
        for (const int key_number : change.keys_to_drop) {
            TRY(storage.erase_keys(NameRange::with_prefix(key_prefix(store.id(), key_number))));
            // No entry passes through this object, only clear(), so it is given 0 as the entry
            // size.
            TRY(CountedRanges(storage, store.id(), key_number, 0).clear());
        }
        return store.for_each([&](Hit& hit) {
            // A record has the size of the old layout if there is one to convert from, else that
            // of the current schema. It is checked first because the conversion and the key
            // building read fields at fixed places.
            if (hit.record.size() != (change.old_layout ? change.old_layout->size : store.schema().size))
                return storage.damaged(code_to_text(store.schema().code) + ": un record è incompleto");
            if (change.old_layout)
                TRY(convert_record(*change.old_layout, store, hit));
            // Entries are built after the conversion, from the record in its new layout.
            for (const ArchiveKey* key : change.keys_to_build)
                TRY(file_record(Index(store, *key), hit));
            // done_ runs on through all stores and archives, as the total does.
            if (constexpr int records_per_step = 256; ++done_ % records_per_step == 0)
                session_.notify(ClientNotice::StepProgress, migration_progress, done_);
            return storage.relieve();
        });
    }

    static ErrorCode file_record(const Index& index, const Hit& hit) {
        for (int filing = 0; filing < index.key().filings; ++filing) {
            const std::string entry = index.entry_of(hit.record, hit.id, filing);
            // Each record is compared with the entries filed so far, so of two records with the
            // same key the later one is reported.
            const ErrorCode result = index.key().unique ? index.check_unique(entry) : ok;
            // Only a taken key gets the message that names the record; other failures pass
            // unchanged through the next check.
            if (result == index.store().key_taken())
                return failure(result, code_to_text(index.store().schema().code) + ": il record " +
                                           std::to_string(hit.id) + " ha la chiave di un altro");
            TRY(result);
            TRY(index.add(entry));
        }
        return ok;
    }

    // Each step works on the result of the one before. The final size is compared with the
    // program's layout, which catches steps that do not lead there.
    ErrorCode run_steps(const Archive& archive, ByteVector& record) {
        for (const MigrationStep* step : steps_[&archive])
            record = step->convert(record);
        return record.size() == archive.layout.size ? ok : missing_step(archive);
    }

    // Converts the parts and then the record itself. The steps know only whole records, so each
    // part is unpacked into a copy of the old record, converted with it, and packed again from the
    // new layout under the same name.
    ErrorCode convert_record(const Layout& old, const Store& store, Hit& hit) {
        const Archive& archive = store.archive();
        Storage::Facts parts;
        if (!old.company_part.empty() || !old.warehouse_part.empty())
            TRY(session_.storage.list_facts(store.parts_prefix(hit.id), parts));
        for (const auto& [name, packed] : parts) {
            const auto part = is_warehouse_part(name) ? &Layout::warehouse_part : &Layout::company_part;
            if (packed.size() != (old.*part).packed_size())
                return session_.storage.damaged(code_to_text(archive.code()) + ": un record è incompleto");
            ByteVector whole = hit.record;
            (old.*part).unpack(packed, whole);
            TRY(run_steps(archive, whole));
            TRY(session_.storage.set_fact(name, (archive.layout.*part).pack(whole)));
        }
        // Has to follow the loop, which needs hit.record in the old layout for each part.
        TRY(run_steps(archive, hit.record));
        // The hit is changed too, not just the stored record, because the caller builds the key
        // entries from it.
        hit.record = store.without_parts(hit.record);
        return session_.storage.rewrite_record(store.id().ref(hit.id), hit.record);
    }

    Session& session_;
    const std::vector<ArchiveChange>& changes_;
    std::map<const Archive*, Steps> steps_;
    int company_count_ = 0;
    int done_ = 0;
};

} // namespace

ErrorCode bring_up_to_date(Session& session) {
    std::vector<ArchiveChange> changes;
    TRY(session.catalogue.compare(session.storage, changes));
    if (changes.empty())
        return ok;
    // Keeps a reference to `changes`, which must therefore live until run() returns.
    Migration migration(session, changes);
    TRY(migration.check_steps());
    TRY(session.presence->exclude_others());
    TRY(session.storage.engine().keep_copy_aside());
    // The copy is made while nobody else is connected and before the first write, so it holds the
    // state from before the migration.
    TRY(migration.run());
    return session.presence->admit_others();
}

ErrorCode install_archives(Session& session) {
    TRY(session.storage.set_fact(fact_name(Fact::Format), bytes_of(Int32(storage_format))));
    std::vector<ArchiveChange> changes;
    TRY(session.catalogue.compare(session.storage, changes));
    // Only the catalogue is written here; no records are converted and no keys built.
    for (const ArchiveChange& change : changes)
        TRY(Catalogue::record_change(session.storage, change));
    return ok;
}

} // namespace db
