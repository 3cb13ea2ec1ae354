// The groupings of the EEC balance sheet (TBXE), shipped as a text file and loaded into a database once.
#pragma once

#include "app/textio/text_import.h"

inline constexpr std::string_view cee_groupings_file = "RaggruppamentiCEExbrl.txt";

/// Every field of the table from the file, new groupings stored and existing ones updated. The logs go to the program
/// folder, since the shipped file's folder may be read-only. Under a progress window that asks to start, and with the
/// totals told at the end; `silent`, as a procedure that nobody watches, with neither.
ImportTotals import_cee_groupings(const FileSpec& file, bool silent = false);

/// At login: asks CE76 once per database, when the shipped file is there, and loads it on yes. Either answer marks
/// the database, so that it is not asked again; a login that nobody attends asks nothing and marks nothing.
ErrorCode import_cee_groupings_once();

/// For the wizard, once it has opened the database that it made from the preset template: the shipped file, silently.
ErrorCode load_preset_cee_groupings();
