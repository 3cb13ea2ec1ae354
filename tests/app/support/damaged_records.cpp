/*
 * Edits SQLite files directly through the sqlite3 library. cut_stored_records picks the files,
 * testing their first bytes when it walks a folder, and cut_in_file runs one UPDATE on each that
 * has a records table. Each edit opens and closes its own connection. A failed open or update is
 * recorded as a test failure and not thrown, so a folder walk goes on and its count leaves that
 * file out.
 */
#include "tests/app/support/damaged_records.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

namespace {

bool is_database(const std::filesystem::path& file) {
    constexpr std::string_view header = "SQLite format 3";
    // The read asks for exactly these 15 bytes, so an empty or shorter file fails it and is passed
    // over.
    std::string start(header.size(), '\0');
    std::ifstream in(file, std::ios::binary);
    return in.read(start.data(), static_cast<std::streamsize>(start.size())) && start == header;
}

bool has_records(sqlite3* file) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(file, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'records'", -1, &query,
                           nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(query) == SQLITE_ROW;
    sqlite3_finalize(query);
    return found;
}

int cut_in_file(const std::filesystem::path& path, int bytes, std::string_view condition) {
    sqlite3* file = nullptr;
    int cut = 0;
    if (sqlite3_open(path.c_str(), &file) != SQLITE_OK) {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(file);
    } else if (has_records(file)) {
        // A record already shorter keeps its bytes but still counts: with `bytes` 4, records of 10
        // and 3 bytes end as 4 and 3, and the result is 2.
        const std::string update =
            "UPDATE records SET data = substr(data, 1, " + std::to_string(bytes) + ") WHERE " + std::string(condition);
        if (sqlite3_exec(file, update.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            cut = sqlite3_changes(file);
        else
            ADD_FAILURE() << path << ": " << sqlite3_errmsg(file);
    }
    // sqlite3_open can leave a handle even when it fails, so the close is on every path, after the
    // message is read from it.
    sqlite3_close(file);
    return cut;
}

} // namespace

int cut_stored_records(const std::filesystem::path& where, int bytes, std::string_view condition) {
    if (!std::filesystem::is_directory(where))
        return cut_in_file(where, bytes, condition);
    int cut = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(where))
        if (entry.is_regular_file() && is_database(entry.path()))
            cut += cut_in_file(entry.path(), bytes, condition);
    return cut;
}

void run_sql_on_file(const std::filesystem::path& path, std::string_view statements) {
    sqlite3* file = nullptr;
    if (sqlite3_open(path.c_str(), &file) != SQLITE_OK ||
        sqlite3_exec(file, std::string(statements).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(file);
    sqlite3_close(file);
}
