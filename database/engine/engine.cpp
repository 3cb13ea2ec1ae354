/*
 * Turns the operations of an engine into SQL on three tables: records holds data by ref, keys
 * leads from a sorted entry to a ref, and facts holds values by name. SQLite and PostgreSQL share
 * these statements, which run through link(). A call through run has its rows when it returns; the
 * send_ calls leave theirs to a later wait(). Ranges of names are half open, from included and to
 * excluded.
 */
#include "database/engine/engine.h"

#include "database/engine/postgres_engine.h"
#include "database/engine/sqlite_engine.h"
#include "database/errors.h"

#include <algorithm>
#include <cassert>

namespace db {

// The end is the first string after those with the prefix: "ab" gives "ac". A last byte of FF
// cannot be raised, so it is dropped and the byte before it raised: "a" followed by FF ends at
// "b". An empty prefix, or one of FF bytes alone, has no such end and must not be passed.
NameRange NameRange::with_prefix(std::string prefix) {
    std::string after = prefix;
    while (after.ends_with('\xFF'))
        after.pop_back();
    assert(!after.empty());
    after.back() = static_cast<char>(after.back() + 1);
    return {std::move(prefix), std::move(after)};
}

ErrorCode Engine::open(const Location& location, std::unique_ptr<Engine>& engine) {
    const bool is_file = location.kind == Location::Kind::File;
    const ErrorCode result = is_file ? open_sqlite(location.address, engine) : open_postgres(location.address, engine);
    // Tested first, so that damage is told apart from a database that cannot be reached.
    if (result == ER_DATA_DAMAGED)
        return ER_DATABASE_CORRUPT;
    return is_engine_failure(result) ? ER_DATABASE_UNREACHABLE : result;
}

ErrorCode Engine::create(const Location& location, std::unique_ptr<Engine>& engine) {
    const bool is_file = location.kind == Location::Kind::File;
    return is_file ? create_sqlite(location.address, engine) : create_postgres(location.address, engine);
}

ErrorCode Engine::begin_savepoint() { return link().send("SAVEPOINT step"); }

ErrorCode Engine::release_savepoint() { return link().send("RELEASE step"); }

// ROLLBACK TO undoes the changes but keeps the savepoint, which the release then removes.
ErrorCode Engine::undo_savepoint() {
    TRY(link().send("ROLLBACK TO step"));
    return release_savepoint();
}

ErrorCode Engine::read_record(Ref ref, ByteVector& data) {
    // Tells a missing record from one with empty data; data stays as it was when no row is found.
    bool found = false;
    TRY(link().run("SELECT data FROM records WHERE ref = $1", {ref}, [&](const SqlRow& row) {
        const ByteView bytes = bytes_of(row.bytes(0));
        data.assign(bytes.begin(), bytes.end());
        found = true;
    }));
    return found ? ok : ER_NO_KEY;
}

ErrorCode Engine::list_records(Ref from, Ref to, int limit, const RecordReader& reader) {
    return link().run("SELECT ref, data FROM records WHERE ref >= $1 AND ref < $2 ORDER BY ref LIMIT $3",
                      {from, to, limit}, [&](const SqlRow& row) { reader(row.integer(0), row.bytes(1)); });
}

ErrorCode Engine::insert_record(Ref ref, ByteView data) {
    return link().send("INSERT INTO records (ref, data) VALUES ($1, $2)", {ref, text_of(data)});
}

ErrorCode Engine::update_record(Ref ref, ByteView data) {
    return link().send("UPDATE records SET data = $2 WHERE ref = $1", {ref, text_of(data)});
}

ErrorCode Engine::erase_record(Ref ref) { return link().send("DELETE FROM records WHERE ref = $1", {ref}); }

ErrorCode Engine::list_keys(const NameRange& range, Page page, const KeyReader& reader) {
    TRY(send_list_keys(range, page, reader));
    return wait();
}

ErrorCode Engine::list_filed_records(const NameRange& range, int limit, const FiledReader& reader) {
    TRY(send_list_filed_records(range, limit, reader));
    return wait();
}

// The reader is copied into the lambda because the rows may arrive after this call has returned,
// when a reference could dangle.
ErrorCode Engine::send_list_keys(const NameRange& range, Page page, const KeyReader& reader) {
    return link().send("SELECT entry, ref FROM keys WHERE entry >= $1 AND entry < $2 ORDER BY entry LIMIT $3 OFFSET $4",
                       {range.from, range.to, page.limit, page.skip},
                       [reader](const SqlRow& row) { reader(row.bytes(0), row.integer(1)); });
}

// The left join keeps an entry whose record is missing; its data is then NULL.
ErrorCode Engine::send_list_filed_records(const NameRange& range, int limit, const FiledReader& reader) {
    return link().send("SELECT entry, keys.ref, data FROM keys LEFT JOIN records ON records.ref = keys.ref"
                       " WHERE entry >= $1 AND entry < $2 ORDER BY entry LIMIT $3",
                       {range.from, range.to, limit},
                       [reader](const SqlRow& row) { reader(row.bytes(0), row.integer(1), row.bytes(2)); });
}

ErrorCode Engine::send_list_facts(const NameRange& range, const NamedReader& reader) {
    return link().send("SELECT name, value FROM facts WHERE name >= $1 AND name < $2 ORDER BY name",
                       {range.from, range.to}, [reader](const SqlRow& row) { reader(row.bytes(0), row.bytes(1)); });
}

// No row means no call of the reader, so a caller learns of a missing record by its silence.
ErrorCode Engine::send_read_record(Ref ref, const RecordReader& reader) {
    return link().send("SELECT data FROM records WHERE ref = $1", {ref},
                       [ref, reader](const SqlRow& row) { reader(ref, row.bytes(0)); });
}

ErrorCode Engine::wait() { return link().wait(); }

ErrorCode Engine::count_keys(const NameRange& range) {
    return link().number("SELECT count(*) FROM keys WHERE entry >= $1 AND entry < $2", {range.from, range.to});
}

ErrorCode Engine::insert_key(std::string_view entry, Ref ref) {
    return link().send("INSERT INTO keys (entry, ref) VALUES ($1, $2)", {entry, ref});
}

ErrorCode Engine::erase_key(std::string_view entry) {
    return link().send("DELETE FROM keys WHERE entry = $1", {entry});
}

ErrorCode Engine::erase_keys(const NameRange& range) {
    return link().send("DELETE FROM keys WHERE entry >= $1 AND entry < $2", {range.from, range.to});
}

namespace {

// The source's entries are its key's prefix (5 bytes), the encoded id (4), the record's id (4) and the filing. A record
// stores its id with the lowest byte first; the new records' ids come from the list of them, by their rank.
#define MOXAL_DERIVED_SOURCE(JOIN)                                                                                     \
    " FROM (SELECT k.entry AS entry, row_number() OVER (ORDER BY k.entry) AS n FROM keys k"                            \
    " WHERE k.entry >= $4 AND k.entry < $5 AND NOT EXISTS (SELECT 1 FROM keys d"                                       \
    " WHERE d.entry > " JOIN("$6 || substr(k.entry, 6, 4) || $7") " AND d.entry < " JOIN(                              \
        "$6 || substr(k.entry, 6, 4) || $7 || $8") ")) s"
// The new data is $2, the record's id and $3. The id is turned around byte by byte: 00 00 01 02 in
// the entry becomes 02 01 00 00. Refs start at $1 + 1, as the ranks start at 1.
#define MOXAL_DERIVED_RECORDS(JOIN)                                                                                    \
    "INSERT INTO records (ref, data) SELECT $1 + s.n, " JOIN(                                                          \
        "$2 || substr(s.entry, 13, 1) || substr(s.entry, 12, 1) || substr(s.entry, 11, 1) || substr(s.entry, 10, 1)"   \
        " || $3") MOXAL_DERIVED_SOURCE(JOIN)
// Rank n picks the nth group of four bytes from the ids in $9: rank 1 starts at byte 1, rank 2 at
// 4 * 2 - 3 = 5. The ref $1 + n matches the one in the records statement, since both rank the same
// source. PostgreSQL ranks in bigint, which its substr does not take, hence the cast.
#define MOXAL_DERIVED_KEYS(JOIN)                                                                                       \
    "INSERT INTO keys (entry, ref) SELECT " JOIN("$6 || substr(s.entry, 6, 4) || $7 || substr($9, CAST(4 * s.n - 3 "   \
                                                 "AS INTEGER), 4) || $10") ", $1 + s.n" MOXAL_DERIVED_SOURCE(JOIN)
// SQLite's || yields text, which does not equal a blob and sorts before it; the cast keeps entries
// and data as bytes.
#define MOXAL_AS_BYTES(bytes) "CAST(" bytes " AS BLOB)"
#define MOXAL_AS_THEY_ARE(bytes) "(" bytes ")"

constexpr Sql derived_records_as_text = MOXAL_DERIVED_RECORDS(MOXAL_AS_BYTES);
constexpr Sql derived_keys_as_text = MOXAL_DERIVED_KEYS(MOXAL_AS_BYTES);
constexpr Sql derived_records = MOXAL_DERIVED_RECORDS(MOXAL_AS_THEY_ARE);
constexpr Sql derived_keys = MOXAL_DERIVED_KEYS(MOXAL_AS_THEY_ARE);

#undef MOXAL_DERIVED_SOURCE
#undef MOXAL_DERIVED_RECORDS
#undef MOXAL_DERIVED_KEYS
#undef MOXAL_AS_BYTES
#undef MOXAL_AS_THEY_ARE

} // namespace

ErrorCode Engine::insert_derived_records(const DerivedRecords& records) {
    // Beyond the last possible id and filing of an entry.
    const std::string past_entries(5, '\xFF');
    const std::string first_filing(1, '\0');
    // The records first: the entries that they are left out for are those there before.
    const bool as_text = joins_bytes_as_text();
    TRY(link().send(as_text ? derived_records_as_text : derived_records,
                    {records.first_ref, records.record_before, records.record_after, records.source.from,
                     records.source.to, records.entry_before, records.entry_after, past_entries}));
    return link().send(as_text ? derived_keys_as_text : derived_keys,
                       {records.first_ref, records.record_before, records.record_after, records.source.from,
                        records.source.to, records.entry_before, records.entry_after, past_entries, records.ids,
                        first_filing});
}

ErrorCode Engine::erase_filed_records(const NameRange& range) {
    // The records go first, because their refs are found through the keys that are erased next.
    TRY(link().send("DELETE FROM records WHERE ref IN (SELECT ref FROM keys WHERE entry >= $1 AND entry < $2)",
                    {range.from, range.to}));
    return erase_keys(range);
}

ErrorCode Engine::read_facts(std::span<const std::string> names, const NamedReader& reader) {
    TRY(send_read_facts(names, reader));
    return link().wait();
}

/// Ten names a statement, which a server runs in about the time of one: a shorter list repeats its last name.
ErrorCode Engine::send_read_facts(std::span<const std::string> names, const NamedReader& reader) {
    constexpr std::size_t names_at_once = 10;
    for (std::size_t first = 0; first < names.size(); first += names_at_once) {
        // With 12 names, the second statement asks for the last two and repeats the 12th eight
        // more times; IN answers a repeated name once. An empty list sends nothing.
        const auto name = [&](std::size_t i) -> std::string_view {
            return names[std::min(first + i, names.size() - 1)];
        };
        // Without ORDER BY the facts come in no set order, and absent ones not at all, so the
        // reader has to go by the name.
        TRY(link().send("SELECT name, value FROM facts WHERE name IN ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                        {name(0), name(1), name(2), name(3), name(4), name(5), name(6), name(7), name(8), name(9)},
                        [reader](const SqlRow& row) { reader(row.bytes(0), row.bytes(1)); }));
    }
    return ok;
}

ErrorCode Engine::list_facts(const NameRange& range, int limit, const NamedReader& reader) {
    return link().run("SELECT name, value FROM facts WHERE name >= $1 AND name < $2 ORDER BY name LIMIT $3",
                      {range.from, range.to, limit}, [&](const SqlRow& row) { reader(row.bytes(0), row.bytes(1)); });
}

// Needs name to be unique in facts: a conflict on it turns the insert into an update, and excluded
// is the row that was to be inserted.
ErrorCode Engine::put_fact(std::string_view name, ByteView value) {
    return link().send(
        "INSERT INTO facts (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
        {name, text_of(value)});
}

ErrorCode Engine::erase_fact(std::string_view name) { return link().send("DELETE FROM facts WHERE name = $1", {name}); }

} // namespace db
