// Records of a company's database file cut short, as a damaged file leaves them, and other changes made behind the
// program's back.
#pragma once

#include <filesystem>
#include <string_view>

/// Cuts the stored bytes of the records that `condition` (an SQL condition on their `data`) picks to their first
/// `bytes`, in the database file `where`, or in every database file under it when it is a folder; a file without
/// records is passed over. The number of records cut.
int cut_stored_records(const std::filesystem::path& where, int bytes, std::string_view condition);

/// Runs SQL statements on a database file, as whoever may write the file could: a trigger that fails some writes.
void run_sql_on_file(const std::filesystem::path& path, std::string_view statements);
