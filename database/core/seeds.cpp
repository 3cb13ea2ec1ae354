/*
 * Fills a company's stores from the seed rows of the archives' schemas or from the lines of a
 * template text. Both ways switch the session to that company, build each record from the
 * archive's cleared bytes, set its fields from text and store it by a raw write. A template line
 * first looks for the record it matches, which it rewrites or, in a store left to others, keeps as
 * it is. A map of last masters ties the lines of rows to the line of their master.
 */
#include "database/core/seeds.h"

#include "database/core/template_text.h"
#include "database/core/writes.h"
#include "framework/runtime/text_format.h"
#include "records/core/tbut.h"

#include <utility>

namespace db {
namespace {

/// While it lives, the session works on another company.
class CompanyScope {
public:
    // The reference warehouse is put aside as well, because open_store falls back on it when no
    // warehouse is named, and the caller's belongs to the work on the former company.
    CompanyScope(Session& session, int company)
        : session_(session), company_(std::exchange(session.company, company)),
          warehouse_(std::exchange(session.reference_warehouse, Warehouse::Reference)) {}

    ~CompanyScope() {
        session_.company = company_;
        session_.reference_warehouse = warehouse_;
    }

private:
    Session& session_;
    int company_;
    Warehouse warehouse_;
};

ErrorCode set_field(const Archive& archive, ByteSpan record, std::string_view name, std::string_view text) {
    const ArchiveField* field = archive.schema.find_field(name);
    return field ? set_field_from_text(*field, record, text, calendar_date(current_moment().day).year) : ER_NOT_FOUND;
}

// Such an archive holds one record for each company, or one in all, so the id follows from the
// session and no number has to be found.
bool is_block(const Archive& archive) {
    return archive.schema.numbering == Numbering::Company || archive.schema.numbering == Numbering::Single;
}

/// A record that names its number keeps it.
ErrorCode add_record(Session& session, const Store& store, ByteSpan record) {
    if (!is_block(store.archive())) {
        const RecordId number = store.archive().has_record_head() ? head_of(record).number.get() : 0;
        return append_raw(session, store, record, Parts::Write, number);
    }
    const RecordId id = session.block_id(store);
    set_new_head(session, store, id, record);
    // The code is the id padded to ten digits: company 3 gets 0000000003.
    if (store.schema().code == TBUTRecord::archive_code)
        view_as<TBUTRecord>(record).code = TXFormat("%010d", id);
    return insert_record(store, id, record, Parts::Write);
}

ErrorCode plant_seeds_in(Session& session, const Store& store) {
    const Archive& archive = store.archive();
    // A block without seeds is still stored, as a cleared record, so that later reads by its id
    // find one.
    if (is_block(archive) && archive.schema.seeds.empty()) {
        ByteVector record = archive.cleared;
        return add_record(session, store, record);
    }
    for (const SeedRow& seed : archive.schema.seeds) {
        ByteVector record = archive.cleared;
        for (const SeedValue& value : seed)
            TRY(set_field(archive, record, value.field, value.text));
        TRY(add_record(session, store, record));
    }
    return ok;
}

// For company 2 this holds for its own stores and for shared ones that keep a record per company.
// Any other shared store is left to company 1, and a template then only adds what is lacking
// there.
bool is_filled_by(const Store& store, int company) {
    return company == 1 || store.id().owner == company || store.schema().numbering == Numbering::Company;
}

ErrorCode apply_values(const Archive& archive, const TemplateRow& row, ByteSpan record) {
    for (const TemplateValue& value : row.values)
        if (const ErrorCode result = set_field(archive, record, value.field, value.text); result.failed())
            return template_failure(result, row.line,
                                    value.field + (result == ER_NOT_FOUND ? " non è un campo" : ": valore errato"));
    return ok;
}

/// The id of the record that has the first key, or a unique one, of this record; or 0.
ErrorCode find_existing(const Session& session, const Store& store, ByteView record) {
    // The id is given without a look at the store. load_row goes on to read the block under it, so
    // the block must have been planted before, and add_missing_row takes it as present.
    if (is_block(store.archive()))
        return session.block_id(store);
    for (const ArchiveKey& key : store.schema().keys) {
        // Other keys may repeat, so a match on one of them would not tell which record is meant.
        if (key.number != 1 && !key.unique)
            continue;
        std::array<std::uint8_t, max_key_size> value{};
        key.build(record, 0, std::span(value).first(key.size));
        const Index index(store, key);
        std::string entry;
        // Only a missing key leads on to the next one. An id ends the search, and so does a
        // failure.
        if (const ErrorCode id = index.find_first(index.matching(value), entry); id != ER_NO_KEY)
            return id;
    }
    return 0;
}

/// `last_masters` has, for each archive, the record of its last line: rows that follow belong to it.
ErrorCode load_row(Session& session, const Store& store, const TemplateRow& row,
                   std::map<const Archive*, RecordId>& last_masters) {
    const Archive& archive = store.archive();
    ByteVector record = archive.cleared;
    // Set before the search for an existing record, since a row's keys can include its master. It
    // is 0 when no line of the master's archive came before.
    if (archive.master)
        row_head_of(record).master = last_masters[archive.master];
    TRY(apply_values(archive, row, record));
    ErrorCode id = TRY_VALUE(find_existing(session, store, record));
    if (id == 0) {
        id = add_record(session, store, record);
    } else {
        // The stored record replaces the one built for the search, and the values are applied once
        // more on top. Fields that the line does not name thus keep what was stored.
        TRY(store.read(id.value(), record));
        TRY(apply_values(archive, row, record));
        id = rewrite_raw(store, id.value(), record, Parts::Write);
    }
    // An engine failure goes up as it is; a refusal of the record is reported with the template
    // line that caused it.
    if (id.failed())
        return is_engine_failure(id) ? id : template_failure(id, row.line, "il record non può essere registrato");
    last_masters[&archive] = id.value();
    return ok;
}

/// For a later company, in an archive that it shares with the others: a record that the others lack is added, so
/// that what the company's own records name exists; one that they have stays theirs, and so do its rows.
ErrorCode add_missing_row(Session& session, const Store& store, const TemplateRow& row,
                          std::map<const Archive*, RecordId>& last_masters) {
    const Archive& archive = store.archive();
    ByteVector record = archive.cleared;
    if (archive.master) {
        const RecordId master = last_masters[archive.master];
        // The master was there already, or had no line, so its row is passed over without an
        // error.
        if (master == 0)
            return ok;
        row_head_of(record).master = master;
    }
    TRY(apply_values(archive, row, record));
    if (TRY_VALUE(find_existing(session, store, record)) != 0) {
        // Marks the record as belonging to the others, which makes the lines of its rows return
        // early above.
        last_masters[&archive] = 0;
        return ok;
    }
    const ErrorCode id = add_record(session, store, record);
    if (id.failed())
        return is_engine_failure(id) ? id : template_failure(id, row.line, "il record non può essere registrato");
    last_masters[&archive] = id.value();
    return ok;
}

} // namespace

ErrorCode plant_seeds(Session& session, std::vector<const Archive*> archives, int company) {
    const CompanyScope scope(session, company);
    // The blocks hold the others' counters, and rows need their masters.
    std::ranges::stable_sort(archives, {}, [](const Archive* archive) {
        // False sorts before true: blocks come first, then masters, then rows. The sort is stable,
        // so archives of one sort keep the order in which they were given.
        return std::pair(!is_block(*archive), archive->master != nullptr);
    });
    for (const Archive* archive : archives)
        for (const int owner : archive->owners(company))
            if (const Store store(session.storage, *archive, owner, company);
                (owner == shared_owner || owner == company) && is_filled_by(store, company))
                TRY(plant_seeds_in(session, store));
    return ok;
}

ErrorCode load_template(Session& session, std::string_view text, int company) {
    std::vector<TemplateRow> rows;
    TRY(parse_template(text, rows));
    const CompanyScope scope(session, company);
    std::map<const Archive*, RecordId> last_masters;
    // The user sees the work go on, row by row.
    struct WorkBox {
        const Session& session;
        // Runs on every way out of the function, so the box is closed after a bad line too.
        ~WorkBox() { session.notify(ClientNotice::CloseWorkBox); }
    } const box{session};
    session.notify(ClientNotice::OpenWorkBox, 0, 0, static_cast<std::int32_t>(rows.size()));
    std::int32_t done = 0;
    for (const TemplateRow& row : rows) {
        // Tells how many rows are done before this one: three rows report 0, 1 and 2.
        session.notify(ClientNotice::StepWorkBox, 0, 0, done++);
        // Looked up ahead of open_store so that the failure can name the template line.
        if (!session.catalogue.find(row.archive))
            return template_failure(ER_UNKNOWN_ARCHIVE, row.line, "archivio sconosciuto");
        Store store;
        TRY(session.open_store(row.archive, store));
        if (is_filled_by(store, company))
            TRY(load_row(session, store, row, last_masters));
        else
            TRY(add_missing_row(session, store, row, last_masters));
    }
    return ok;
}

} // namespace db
