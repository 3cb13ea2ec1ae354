// The company's active price list: the article's price in it, and the window that chooses another list.
#pragma once

#include "app/shell/archive_desc.h"
#include "database/types.h"
#include "framework/ui/members/procedure_table.h"

#include <cstdint>

enum class ActiveListReference {
    Number,   ///< a list number, as a standard article is loaded
    RecordId, ///< a list's record id, as the window chooses it; that list becomes the company's active one
};

/// Shows in the standard form the price of the article shown in that list; a list or row that cannot be read shows
/// a blank description and currency and a zero price.
void show_active_list_price(ArchiveDesc& articles, std::int32_t list, ActiveListReference reference);

/// "Listino Attivo", over the article window of that descriptor.
void open_active_list_window(ArchiveDesc& articles);

/// After the article was saved: the price typed over in the form into the saved article's row of the list. An article
/// with no row there gets none.
ErrorCode store_active_list_price(ArchiveDesc& articles);

void add_active_list_procedures(ProcedureTable& procedures);
