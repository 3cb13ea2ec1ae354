/*
 * Keeps the sample books through prepared SQLite statements. The constructor creates the file,
 * prepares the statements and inserts the status record and the accounts that add_entry later
 * builds on, so nothing can run before it. Records lie under a number, and key entries are byte
 * strings that lead to them, so a range of entries yields records in key order. add_entry opens no
 * transaction: the caller sets begin and commit around it. The statements are shared by all
 * methods, so each use ends with a reset.
 */
#include "benchmarks/database/direct_books.h"

#include "database/core/names.h"
#include "records/core/lglg.h"
#include "records/core/syst.h"

#include <stdexcept>

using namespace sample;
using db::append_number;
using db::key_prefix;

namespace {

// Beyond the numbers of the archives that the database has given out.
constexpr db::StoreId status_store{101, 0};
constexpr db::StoreId journal_store{102, 0};
constexpr db::StoreId account_store{103, 0};
constexpr db::StoreId entry_store{104, 1};
constexpr db::StoreId row_store{105, 1};

// The parts stand in sorting order, and leaving out the last ones gives a prefix: a row's key 1
// holds the entry's id and the row's id, and scan finds all rows of an entry by the id alone.
std::string entry_for(db::StoreId store, int key, std::string_view text, std::initializer_list<int> numbers) {
    std::string entry = key_prefix(store, key);
    entry += text;
    for (const int number : numbers)
        append_number(entry, number, sizeof number);
    return entry;
}

// SQLite does not copy the bytes, so they must stay in place until the statement has run.
void bind_bytes(sqlite3_stmt* statement, int position, std::string_view bytes) {
    sqlite3_bind_blob(statement, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

// Copies the column over the whole record, as SQLite's pointer lasts only until the next step. The
// stored blob must be at least as long as the record.
template <class Record>
void read_column(sqlite3_stmt* statement, Record& record) {
    const void* data = sqlite3_column_blob(statement, 0);
    std::memcpy(writable_bytes_of(record).data(), data, sizeof record);
}

/// Every record whose entry begins with the prefix goes through `record`.
template <class Record, class Visit>
void read_filed(sqlite3_stmt* statement, const std::string& prefix, Record& record, const Visit& visit) {
    const db::NameRange range = db::NameRange::with_prefix(prefix);
    bind_bytes(statement, 1, range.from);
    bind_bytes(statement, 2, range.to);
    // Each row overwrites the same record, so the visitor must use it before it returns.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        read_column(statement, record);
        visit();
    }
    sqlite3_reset(statement);
}

} // namespace

DirectBooks::DirectBooks() {
    must(create_database(db::Location::file("direct.moxl"), {}, definition()));
    sqlite3_open("direct.moxl", &database_);
    // A negative cache size counts in KiB, so this is 64 MiB.
    sqlite3_exec(database_, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    begin_ = prepare("BEGIN IMMEDIATE");
    commit_ = prepare("COMMIT");
    insert_record_ = prepare("INSERT INTO records VALUES (?, ?)");
    update_record_ = prepare("UPDATE records SET data = ?2 WHERE ref = ?1");
    insert_key_ = prepare("INSERT INTO keys VALUES (?, ?)");
    read_fact_ = prepare("SELECT value FROM facts WHERE name = ?");
    put_fact_ = prepare("INSERT INTO facts VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    // Two statements from one text: scan steps through the heads while it reads each head's rows,
    // and one statement cannot be in two places at once.
    const char* filed = "SELECT data FROM keys JOIN records USING (ref) WHERE entry >= ? AND entry < ? ORDER BY entry";
    read_heads_ = prepare(filed);
    read_filed_ = prepare(filed);

    // add_entry only updates this record, and an update that finds no row does not fail in SQLite,
    // so it must be there from the start.
    insert_record(status_store.ref(1), bytes_of(SystemStatus()));
    // CASSA gets id 1 and BANCA id 2, the numbers that add_entry passes with these codes.
    for (RecordId id = 1; const Text<10> code : {Text<10>("CASSA"), Text<10>("BANCA")}) {
        insert_record(account_store.ref(id), bytes_of(Account{.code = code}));
        insert_key(entry_for(account_store, 1, code.view(), {id}), account_store.ref(id));
        ++id;
    }
}

DirectBooks::~DirectBooks() {
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(database_);
}

// Each statement is also kept in the list, from which the destructor finalizes them all before it
// closes the database.
sqlite3_stmt* DirectBooks::prepare(const char* sql) {
    sqlite3_prepare_v2(database_, sql, -1, &statements_.emplace_back(), nullptr);
    return statements_.back();
}

// For statements that return no rows: anything but SQLITE_DONE, a row included, throws.
void DirectBooks::run(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(database_));
    sqlite3_reset(statement);
}

void DirectBooks::insert_record(std::int64_t ref, ByteView data) {
    sqlite3_bind_int64(insert_record_, 1, ref);
    bind_bytes(insert_record_, 2, text_of(data));
    run(insert_record_);
}

void DirectBooks::insert_key(const std::string& entry, std::int64_t ref) {
    bind_bytes(insert_key_, 1, entry);
    sqlite3_bind_int64(insert_key_, 2, ref);
    run(insert_key_);
}

// The running balance is kept as a fact and the account record is never rewritten. While there is
// no fact yet, the sum starts from the balance in the record; afterwards the fact replaces it.
void DirectBooks::add_to_balance(RecordId id, const Text<10>& code, DecimalView amount) {
    Account account;
    read_filed(read_filed_, entry_for(account_store, 1, code.view(), {}), account, [] {});
    const std::string name = db::fact_name(db::Fact::Part, {account_store.number(), static_cast<unsigned>(id), 1});
    bind_bytes(read_fact_, 1, name);
    if (sqlite3_step(read_fact_) == SQLITE_ROW)
        read_column(read_fact_, account.balance);
    sqlite3_reset(read_fact_);
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, amount, account.balance));
    bind_bytes(put_fact_, 1, name);
    bind_bytes(put_fact_, 2, text_of(bytes_of(account.balance)));
    run(put_fact_);
}

void DirectBooks::add_entry() {
    const RecordId id = ++last_entry_;
    const int day = entry_.record.date.value();
    SystemStatus status;
    status.last_journal_entry = id;
    sqlite3_bind_int64(update_record_, 1, status_store.ref(1));
    bind_bytes(update_record_, 2, text_of(bytes_of(status)));
    run(update_record_);

    // The number must be set before the record is stored, as scan reads it back from the head to
    // find the rows.
    entry_.record.head.number = id;
    insert_record(entry_store.ref(id), bytes_of(entry_.record));
    insert_key(entry_for(entry_store, 1, {}, {id, id}), entry_store.ref(id));
    insert_key(entry_for(entry_store, 2, {}, {day, id}), entry_store.ref(id));
    for (const EntryRow& row : entry_.rows) {
        // Row numbers run on from entry to entry, so no two rows share a reference.
        const std::int64_t ref = row_store.ref(++last_row_);
        insert_record(ref, bytes_of(row));
        insert_key(entry_for(row_store, 1, {}, {id, last_row_}), ref);
        // Key 2 files the row twice, under its debit and under its credit account, both leading to
        // the same record.
        insert_key(entry_for(row_store, 2, row.debit.view(), {day, id, last_row_}), ref);
        insert_key(entry_for(row_store, 2, row.credit.view(), {day, id, last_row_}), ref);
    }
    insert_record(journal_store.ref(id), bytes_of(LGLGRecord()));
    add_to_balance(1, "CASSA", 3_dec);
    add_to_balance(2, "BANCA", -3_dec);
}

int DirectBooks::scan() {
    int count = 0;
    Entry head;
    EntryRow row;
    // For each head the inner read goes through its rows on the second statement and is reset
    // before the next head is fetched.
    read_filed(read_heads_, key_prefix(entry_store, 1), head, [&] {
        read_filed(read_filed_, entry_for(row_store, 1, {}, {head.head.number}), row, [&] { ++count; });
    });
    return count;
}
