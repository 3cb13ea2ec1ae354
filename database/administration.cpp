/*
 * Makes a database from nothing, adds a company to one, copies one into another and checks one
 * against its own records. Creating and checking open an engine of their own and wrap it in a
 * Session, while adding a company works in the current connection's transaction; the first two
 * ways of writing meet in found_company, which needs the archives installed already. Copying stays
 * below sessions: it moves records, keys and facts from engine to engine, from a snapshot of the
 * source into a single write of the target.
 */
#include "database/administration.h"

#include "database/core/client.h"
#include "database/core/consistency.h"
#include "database/core/migration.h"
#include "database/core/seeds.h"
#include "database/core/writes.h"
#include "database/engine/lock_file.h"
#include "records/core/cmmn.h"

#include <unistd.h>

using namespace db;

namespace {

constexpr int copy_page_size = 1000;

// Companies are numbered by count: with two present the new one is 3, and that number is both
// stored as the new count and returned. Its callers run it inside a write, since it makes several
// changes that belong together.
ErrorCode found_company(Session& session, std::string_view template_text) {
    const int company = TRY_VALUE(session.count_companies()) + 1;
    // Checked before the first row is planted, so a full database gets no writes.
    if (company > last_company)
        return ER_FULL;
    std::vector<const Archive*> archives;
    for (const Archive& archive : session.catalogue.archives())
        archives.push_back(&archive);
    TRY(plant_seeds(session, archives, company));
    TRY(load_template(session, template_text, company));
    TRY(edit_block(session, CommonData::archive_code, [&](ByteSpan common) {
        view_as<CommonData>(common).company_count = static_cast<std::int16_t>(company);
    }));
    return company;
}

/// `read_page` lists the next page of a table, and for each row passes on a function that writes it.
template <class ReadPage>
ErrorCode copy_table(const ReadPage& read_page) {
    // The count starts at a full page only to enter the loop, and a short page ends it: 2,500 rows
    // take pages of 1,000, 1,000 and 500, while 2,000 rows take a third, empty one.
    for (int count = copy_page_size; count == copy_page_size;) {
        count = 0;
        ErrorCode written = ok;
        TRY(read_page([&](const auto& write_row) {
            ++count;
            // The row callback has no way to stop the listing, so after a failure the rest of the
            // page is counted but not written, and the first error is the one kept.
            written = written.failed() ? written : write_row();
        }));
        TRY(written);
    }
    return ok;
}

// Each of the three listings resumes just past the last row it saw, so pages neither overlap nor
// leave gaps. The caller must have begun the write on the target.
ErrorCode copy_tables(Engine& source, Engine& target) {
    Ref next_ref = 0;
    TRY(copy_table([&](const auto& copy_row) {
        return source.list_records(next_ref, INT64_MAX, copy_page_size, [&](Ref ref, std::string_view data) {
            next_ref = ref + 1;
            copy_row([&] { return target.insert_record(ref, bytes_of(data)); });
        });
    }));

    // No name begins with this byte.
    const std::string after_all = "\xFF";
    std::string next_entry;
    TRY(copy_table([&](const auto& copy_row) {
        return source.list_keys({next_entry, after_all}, {copy_page_size}, [&](std::string_view entry, Ref ref) {
            // An entry with a zero byte added is the smallest string after it: past "AB" the next
            // page starts at "AB\0", which still comes before "ABA".
            next_entry = std::string(entry) + '\0';
            copy_row([&] { return target.insert_key(entry, ref); });
        });
    }));

    std::string next_name;
    return copy_table([&](const auto& copy_row) {
        return source.list_facts({next_name, after_all}, copy_page_size, [&](auto name, std::string_view value) {
            next_name = std::string(name) + '\0';
            copy_row([&] { return target.put_fact(name, bytes_of(value)); });
        });
    });
}

/// The new database's session tells the workstation only how the template's work goes on: its failures come back as
/// the result.
ClientSettings creation_settings() {
    ClientSettings settings;
    const Client* client = current_client();
    if (!client || !client->settings.callback)
        return settings;
    // The callback is captured by copy. Other notices are answered with 0 and never reach the
    // workstation.
    settings.callback = [forward = client->settings.callback](ClientNotice notice, int sub_code, std::int32_t a,
                                                              std::int32_t b, std::int32_t c) -> std::int32_t {
        const bool shows_work = notice == ClientNotice::OpenWorkBox || notice == ClientNotice::StepWorkBox ||
                                notice == ClientNotice::CloseWorkBox;
        return shows_work ? forward(notice, sub_code, a, b, c) : 0;
    };
    return settings;
}

} // namespace

ErrorCode create_database(const Location& location, std::string_view template_text, const Definition& definition) {
    std::unique_ptr<Engine> engine;
    TRY(Engine::create(location, engine));
    // Declared before the session, and so destroyed after it.
    const ClientSettings settings = creation_settings();
    Session session(std::move(engine), definition, settings);
    return session.write([&] {
        TRY(install_archives(session));
        // The company's number is dropped here, so that success is plain ok.
        TRY(found_company(session, template_text));
        return ok;
    });
}

ErrorCode add_company(std::string_view template_text) {
    return with_transaction([&](Session& session) { return found_company(session, template_text); });
}

ErrorCode copy_database(const Location& source, const Location& target) {
    std::unique_ptr<Engine> from;
    TRY(Engine::open(source, from));
    // The snapshot comes before the format is read, so the format checked is that of the very rows
    // copied.
    TRY(from->begin_snapshot());
    // The tables of a later format may hold more than this program would copy.
    ByteVector format;
    const std::string format_name = fact_name(Fact::Format);
    TRY(from->read_facts({&format_name, 1}, [&](auto, std::string_view value) { format = copy_of(bytes_of(value)); }));
    TRY(check_format(format));
    // Between two files the pages of the snapshot are copied as they are, which takes a fraction of the time.
    if (target.kind == Location::Kind::File)
        if (const ErrorCode paged = from->copy_pages_into(target.address); paged != ER_UNSUPPORTED)
            return paged;
    // Reached when the target is not a file or the engine cannot copy pages; any other outcome of
    // the page copy, success or failure, has already been returned.
    std::unique_ptr<Engine> to;
    TRY(Engine::create(target, to));
    TRY(to->begin_write({}));
    TRY(copy_tables(*from, *to));
    return to->commit();
}

bool is_database_file_in_use(const std::string& path) { return LockFile::is_open_anywhere(path); }

// SQLite adds the suffix to the whole name, as in "books.moxl-wal". A file that is not there is no
// error. The database must not be in use, as its log can hold committed pages that the main file
// lacks.
void remove_database_logs(const std::string& path) {
    for (const char* side : {"-wal", "-shm"})
        unlink((path + side).c_str());
}

std::optional<Location> logged_in_location() {
    const Client* client = current_client();
    if (!client || !client->session || !client->target)
        return std::nullopt;
    return client->target->location;
}

ErrorCode check_database(const Location& location, std::vector<std::string>& faults, const Definition& definition) {
    std::unique_ptr<Engine> engine;
    TRY(Engine::open(location, engine));
    const ClientSettings settings;
    Session session(std::move(engine), definition, settings);
    // One snapshot covers both the comparison and the check, so writes by others in between cannot
    // look like faults.
    const Storage::Snapshot snapshot(session.storage);
    std::vector<ArchiveChange> changes;
    TRY(session.catalogue.compare(session.storage, changes));
    if (!changes.empty())
        return failure(ER_NO_MIGRATION_STEP, "l'archivio è di una versione precedente: va prima aperto col programma");
    return check_consistency(session, faults);
}
