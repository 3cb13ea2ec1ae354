/*
 * Shows and protects what a journal entry made in a linked record, and completes the descriptor
 * that such archives share.
 */
#include "app/ledger/linked_rows.h"

#include "database/qrm.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/ledger/journal.h"

void show_journal_link(DialogObject& dialog, std::int32_t link) { Item(dialog, "AUTO"_cc).set(link != 0 ? 1U : 0U); }

void protect_row(FormView& view, bool made_by_journal) {
    (void)FMSetReadOnly(view, static_cast<std::int16_t>(made_by_journal ? msg::row_made_by_journal.value() : 0));
}

ErrorCode LinkedRowsSelectors::describe(ArchiveDesc& archive) {
    // Runs first, so the values below replace any it set; its failure returns before they are
    // assigned.
    TRY(ArchiveSelectors::describe(archive));
    archive.copy_window = copy_window_;
    archive.detail_archive = rows_archive_;
    archive.key_length = 0;
    archive.record_type = 1;
    return ok;
}
