// The customers of the import and export benchmarks: ten columns of each, as a file that another program wrote, as
// the records that the same inserts store directly, and as the line that the export writes of them.
#pragma once

#include "app/shell/text_exchange.h"
#include "records/ledger/dbcf.h"

#include <filesystem>
#include <string>
#include <vector>

namespace customer_data {

/// The n-th customer from 0, with the ten columns filled: code CA0000 onwards (CB0000 after CA9999), names, addresses
/// and towns with accents, a VAT number with its check digit, the tax code, a telephone and the control account.
DBCFRecord customer(int n);

/// The ten fields in the order of the file's columns, as the window hands them over.
std::vector<ExchangeField> columns();

/// Customers 0 to count - 1, one a line: the ten columns, TAB-separated and unpadded, Windows-1252, CR LF.
void write_customer_file(const std::filesystem::path& path, int count);

/// The ten columns of a stored customer as the export pads them, TAB-separated, with CR LF.
void append_export_line(std::string& line, const DBCFRecord& customer);

} // namespace customer_data
