#include "app/ledger/linked_rows.h"

#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/ledger/journal.h"

void show_journal_link(DialogObject& dialog, std::int32_t link) { Item(dialog, "AUTO"_cc).set(link != 0 ? 1U : 0U); }

void protect_row(FormView& view, bool made_by_journal) {
    (void)FMSetReadOnly(view, static_cast<std::int16_t>(made_by_journal ? msg::row_made_by_journal.value() : 0));
}
