// The baseline: the sample books kept with SQLite's own calls, in the same tables and with the same durability.
#pragma once

#include "tests/database/support/sample_books.h"

#include <sqlite3.h>

/// It does only what no program could leave out: it keeps no counts or positions, and cannot undo a single entry.
class DirectBooks {
public:
    DirectBooks();
    ~DirectBooks();

    void begin() { run(begin_); }
    void commit() { run(commit_); }

    /// A head and three rows with their keys, the counter, a journal entry and two balances.
    void add_entry();

    /// Reads every head and its rows, and returns how many rows there were.
    int scan();

private:
    sqlite3_stmt* prepare(const char* sql);
    void run(sqlite3_stmt* statement);
    void insert_record(std::int64_t ref, ByteView data);
    void insert_key(const std::string& entry, std::int64_t ref);
    void add_to_balance(RecordId account, const Text<10>& code, DecimalView amount);

    sqlite3* database_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* begin_;
    sqlite3_stmt* commit_;
    sqlite3_stmt* insert_record_;
    sqlite3_stmt* update_record_;
    sqlite3_stmt* insert_key_;
    sqlite3_stmt* read_fact_;
    sqlite3_stmt* put_fact_;
    sqlite3_stmt* read_heads_;
    sqlite3_stmt* read_filed_;

    db::Request<sample::Entry> entry_ = sample::withdrawal(1_dec);
    RecordId last_entry_ = 0;
    RecordId last_row_ = 0;
};
