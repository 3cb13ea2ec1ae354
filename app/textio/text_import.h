// Imports an archive's records from a TAB-separated text file: one record per line through a field map, or the typed
// lines of the archive's import template. Every record goes through the archive's own checks and posting, as if it
// were typed; those that fail are logged, with the reason, in a file that can be corrected and imported again.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/text_records.h"
#include "framework/runtime/files/file_spec.h"

#include <optional>
#include <string>
#include <string_view>

/// What a run shows while it goes; unattended runs have none.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    /// The input's size in bytes.
    virtual void set_total(int bytes) = 0;
    /// The bytes read so far, and the counts as "OK/ERR: 3/1".
    virtual void show(int position, std::string_view counts) = 0;
    virtual bool cancelled() const = 0;
    /// The bar to its end, before the totals are told.
    virtual void finish(int position) = 0;
};

struct ImportFlags {
    bool commit = false;   ///< really write or delete; without it, a check run that only counts and logs
    bool deletion = false; ///< delete the records that the file names
    bool silent = false;   ///< unattended: no progress window, no cancel, no message, an entry in the server's journal
    /// Where the logs go when the input's folder may not be written (a shipped file); beside the input otherwise.
    std::optional<FileSpec> log_folder;
    /// Unless silent: where the run shows its progress. Without one, the run opens a progress window of its own.
    ImportProgress* progress = nullptr;
};

struct ImportTotals {
    int imported = 0;
    int errors = 0;
    int warnings = 0;
    friend bool operator==(const ImportTotals&, const ImportTotals&) = default;
};

/// The layout is typed for an archive with rows other than DBMG, flat otherwise; `field_map` serves the flat one.
ImportTotals import_archive_from_text(const FileSpec& input, ArchiveDesc& archive, const TextFieldProcedure& hook,
                                      const ItemSet& field_map, const ImportFlags& flags);

/// Asks for the file ("Scegli il file da importare:") under a progress window and imports it: the file of marked
/// changes when `change_file` is set (the archive is then null), else through the archive's layout.
void choose_and_import_file(ArchiveDesc* archive, const TextFieldProcedure& hook, const ItemSet& field_map,
                            const ImportFlags& flags, bool change_file);

/// "153012090117clienti.msg": the time and the date in six digits each, the input's name without its extension
/// (shortened so that the whole name keeps within 63 characters), the suffix.
std::string make_import_log_name(const DateTime& when, std::string_view input_stem, std::string_view suffix);
