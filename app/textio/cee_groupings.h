// The groupings of the EEC balance sheet (TBXE), shipped as a text file and loaded into a database once.
#pragma once

#include "app/textio/text_import.h"

inline constexpr std::string_view cee_groupings_file = "RaggruppamentiCEExbrl.txt";

/// Every field of the table from the file, new groupings stored and existing ones updated. The logs go to the program
/// folder, since the shipped file's folder may be read-only.
ImportTotals import_cee_groupings(const FileSpec& file);

/// At login: asks CE76 once per database, when the shipped file is there, and loads it on yes.
ErrorCode import_cee_groupings_once();
