/*
 * Connects the import and export window to this module's functions by adapting the window's
 * options to their request structures, and hangs the loading of the balance-sheet groupings on two
 * session steps.
 */
#include "app/textio/textio.h"

#include "app/shell/session_steps.h"
#include "app/shell/text_exchange.h"
#include "app/textio/cee_groupings.h"
#include "app/textio/field_lists.h"
#include "app/textio/text_export.h"
#include "app/textio/text_import.h"
#include "framework/runtime/program_registry.h"

void register_textio(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    // The export request names no file, so the user is asked for one, and `new_file` keeps its
    // default of true: create or replace, never append.
    set_text_exchange(
        {.archive_fields = archive_field_list,
         .field_map = [](std::span<const ExchangeField> chosen) { return build_import_field_map(chosen); },
         .export_archive =
             [](ArchiveDesc& archive, const ItemSet& map, ByteView conditions, ExportOptions options) {
                 (void)export_archive_to_text(archive,
                                              {.field_map = &map, .conditions = conditions, .options = options});
             },
         .import_archive =
             [](ArchiveDesc* archive, const ItemSet& map, ImportOptions options) {
                 // With `check_only` set, `commit` is false and records are checked, counted and
                 // logged but not stored. A null archive is accepted only together with
                 // `change_file`; otherwise the call returns before asking for a file.
                 choose_and_import_file(archive, {}, map,
                                        {.commit = !options.check_only, .deletion = options.multiple_deletion},
                                        options.change_file);
             }});
    register_session_step(SessionStep::BalanceGroupings, import_cee_groupings_once);
    register_session_step(SessionStep::PresetGroupings, load_preset_cee_groupings);
}
