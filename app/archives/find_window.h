// The find window of the archive lists; its searches and search keys are declared with the archive windows' calls.
#pragma once

#include "app/archives/archive_windows.h"
#include "framework/ui/members/procedure_table.h"

/// An item of an archive's index list: "!" with the allowed modes, the letter of the edit format and the flags, each
/// one character, may stand before the index's name.
SearchKeyDesc search_key_from_item(std::string_view text);

/// An article's code typed as digits in a search field becomes the EAN-13 code that the company's bar codes carry,
/// when the search is by the articles' first index and the company wants it; true when the value was completed.
bool completes_article_code(FourCharCode archive, int key, ByteSpan value);

void add_find_window_procedures(ProcedureTable& procedures);
